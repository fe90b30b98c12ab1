/*
 * Tests how the data folder is chosen, and how an earlier folder's contents are carried into the
 * new one, using real files under a temporary folder. The tests pass one `PinnedDataDir` first to
 * `resolve_data_dir`, which may copy, and then to the path lookups, so a fallback decided at start
 * shows up in later answers. The cases cover an explicit override, environment variables, a first
 * and second start, an absent library, a copy that fails midway and is repeated, and no known
 * folder at all.
 */
#include "store/data_folder.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mirefold;
using namespace mirefold::store;
using mirefold::test::TempFolder;
namespace fs = std::filesystem;

namespace {

struct Installation {
    TempFolder tmp;
    // Members initialise in declaration order, so `tmp` has to stay above the members whose paths
    // are built from it.
    DataFolderPlaces places { std::nullopt, tmp.path() / "share" };
    PinnedDataDir pinned;
    fs::path old_dir = tmp.path() / "share" / "com.tallowmere.mirefold.quillstead";
    fs::path new_dir = tmp.path() / "share" / "Mirefold";

    // Mixes files the copy must carry over with ones it must leave behind: lock files, a second
    // model folder and two symlinks, one pointing outside the tree. The expected listings in the
    // tests depend on this exact set.
    void fill_old_folder()
    {
        test::put_bytes(old_dir / "app-settings.json", "{\"theme\":\"dark\"}");
        test::put_bytes(old_dir / "models" / "checkers" / "model.onnx", "weights");
        test::put_bytes(old_dir / "models" / "search" / "other.onnx", "other");
        test::put_bytes(old_dir / "exports" / "draft.txt", "draft");
        test::put_bytes(old_dir / "library" / "library.lock", "");
        test::put_bytes(old_dir / "library" / "settings.json", "{}");
        test::put_bytes(old_dir / "library" / "projects" / "library.lock", "");
        test::put_bytes(old_dir / "library" / "projects" / "p.json", "{\"id\":\"p\"}");
        ASSERT_EQ(::symlink("/etc", (old_dir / "library" / "link-to-etc").c_str()), 0);
        ASSERT_EQ(::symlink("p.json", (old_dir / "library" / "projects" / "link.json").c_str()), 0);
    }
};

// Lists everything below `root`, which must exist or the iterator throws. Directory symlinks are
// not descended into, but `fs::relative` resolves links, so a link appears under its target's
// path: `link.json` would add a second `library/projects/p.json`. Sorting is needed because
// directory iteration order is unspecified.
std::vector<std::string> tree(const fs::path& root)
{
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        paths.push_back(fs::relative(it->path(), root).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

}

TEST(DataFolder, OverrideIsTheDataFolderAndNothingIsCopied)
{
    Installation inst;
    inst.fill_old_folder();
    inst.places.override_dir = inst.tmp / "custom";
    auto choice = resolve_data_dir(inst.places, inst.pinned);
    EXPECT_FALSE(choice.message);
    EXPECT_FALSE(choice.copied);
    EXPECT_EQ(default_data_dir(inst.places, inst.pinned), inst.tmp / "custom");
    EXPECT_EQ(window_state_path(inst.places, inst.pinned), inst.tmp / "custom" / "window.ron");
    EXPECT_EQ(legacy_webview_profile_dir(inst.places), inst.tmp / "custom" / "EBWebView" / "Default");
    // Resolving with an override creates neither folder, even though an earlier library is there
    // to copy.
    EXPECT_FALSE(fs::exists(inst.new_dir));
    EXPECT_FALSE(fs::exists(inst.tmp / "custom"));
}

TEST(DataFolder, PlacesFromTheEnvironment)
{
    TempFolder tmp;
    struct Case {
        const char* data_dir;
        const char* xdg;
        const char* home;
        // Expected result, or no folder. An empty override counts as unset, so row two falls
        // through to `/xdg`; a relative XDG path is ignored, so row three uses the home folder.
        std::optional<fs::path> folder;
    } cases[] = {
        { "/data/here", "/xdg", "/home/u", fs::path("/data/here") },
        { "", "/xdg", "/home/u", fs::path("/xdg/Mirefold") },
        { nullptr, "relative/xdg", "/home/u", fs::path("/home/u/.local/share/Mirefold") },
        { nullptr, nullptr, nullptr, std::nullopt },
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    // Copied into a string because later `setenv` calls may invalidate the pointer `getenv`
    // returned.
    std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data_dir ? c.data_dir : "(unset)");
        set("MIREFOLD_DATA_DIR", c.data_dir);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        // A fresh pin per case keeps one row's outcome from reaching the next.
        PinnedDataDir pinned;
        EXPECT_EQ(default_data_dir(data_folder_places_from_environment(), pinned), c.folder);
    }
    unsetenv("MIREFOLD_DATA_DIR");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", saved_home.c_str(), 1);
}

TEST(DataFolder, FirstStartCopiesTheEarlierFolderOnce)
{
    Installation inst;
    inst.fill_old_folder();
    // This file arrives in the new folder as top-level `window.ron`, and no `data` folder is
    // created there.
    test::put_bytes(inst.old_dir / "data" / "app.ron", "(window)");
    auto before = tree(inst.old_dir);

    auto choice = resolve_data_dir(inst.places, inst.pinned);
    EXPECT_FALSE(choice.message);
    EXPECT_TRUE(choice.copied);
    EXPECT_EQ(tree(inst.new_dir), (std::vector<std::string> { "app-settings.json", "exports", "exports/draft.txt",
                                      "library", "library/projects", "library/projects/p.json", "library/settings.json",
                                      "models", "models/checkers", "models/checkers/model.onnx", "window.ron" }));
    EXPECT_EQ(test::read_bytes(inst.new_dir / "window.ron"), "(window)");
    EXPECT_EQ(test::read_bytes(inst.new_dir / "library" / "projects" / "p.json"), "{\"id\":\"p\"}");
    // The earlier folder keeps the same entries, so this is a copy and not a move.
    EXPECT_EQ(tree(inst.old_dir), before);
    EXPECT_EQ(default_data_dir(inst.places, inst.pinned), inst.new_dir);

    // Different contents reveal a second copy, which would bring back `(window)`.
    test::put_bytes(inst.new_dir / "window.ron", "(mine)");
    auto again = resolve_data_dir(inst.places, inst.pinned);
    EXPECT_FALSE(again.copied);
    EXPECT_FALSE(again.message);
    EXPECT_EQ(test::read_bytes(inst.new_dir / "window.ron"), "(mine)");
}

TEST(DataFolder, NoEarlierLibraryMeansNoCopy)
{
    // A plain file named `library` must count as no library, just like a missing one.
    for (bool library_is_file : { false, true }) {
        SCOPED_TRACE(library_is_file);
        Installation inst;
        test::put_bytes(inst.old_dir / "app-settings.json", "{}");
        if (library_is_file)
            test::put_bytes(inst.old_dir / "library", "");
        auto choice = resolve_data_dir(inst.places, inst.pinned);
        EXPECT_FALSE(choice.copied);
        EXPECT_FALSE(choice.message);
        EXPECT_FALSE(fs::exists(inst.new_dir / "app-settings.json"));
    }
}

TEST(DataFolder, FailedCopyPinsTheEarlierFolderAndIsTakenUpNextStart)
{
    Installation inst;
    inst.fill_old_folder();
    // Fails only for files directly inside `exports`; everything else is really copied, so the
    // failure lands partway through.
    FileCopier failing_exports = [](const fs::path& from, const fs::path& to) -> platform::IoStatus {
        if (from.parent_path().filename() == "exports")
            return std::unexpected(platform::io_error(EIO));
        return platform::copy_file(from, to);
    };
    auto copied = copy_data_from_previous_folder(inst.old_dir, inst.new_dir, failing_exports);
    ASSERT_FALSE(copied);
    // The interrupted folder keeps its `.copying` name and `library` is not there yet, so a
    // partial copy cannot pass for a finished one.
    EXPECT_EQ(tree(inst.new_dir), (std::vector<std::string> { "app-settings.json", "exports.copying", "models",
                                      "models/checkers", "models/checkers/model.onnx" }));

    // resolve_data_dir meets the same failure through a real error: a file where the data folder goes.
    Installation blocked;
    blocked.fill_old_folder();
    test::put_bytes(blocked.new_dir, "not a folder");
    auto choice = resolve_data_dir(blocked.places, blocked.pinned);
    ASSERT_TRUE(choice.message);
    EXPECT_TRUE(choice.message->starts_with("Mirefold could not copy your projects into its new folder ("));
    EXPECT_TRUE(choice.message->ends_with("), so it is still using the previous one. It will try again the next time it starts."));
    EXPECT_FALSE(choice.copied);
    // The failed copy pinned the earlier folder, so later lookups with the same pin keep using it.
    EXPECT_EQ(default_data_dir(blocked.places, blocked.pinned), blocked.old_dir);
    EXPECT_EQ(window_state_path(blocked.places, blocked.pinned), blocked.old_dir / "window.ron");

    // Repeats the interrupted copy with the default copier. The entries already in place don't
    // make it count as done, and the leftover `exports.copying` gives way to a complete `exports`.
    auto next = copy_data_from_previous_folder(inst.old_dir, inst.new_dir);
    ASSERT_TRUE(next);
    EXPECT_TRUE(*next);
    EXPECT_FALSE(fs::exists(inst.new_dir / "exports.copying"));
    EXPECT_EQ(test::read_bytes(inst.new_dir / "exports" / "draft.txt"), "draft");
    EXPECT_TRUE(fs::is_directory(inst.new_dir / "library"));
}

TEST(DataFolder, NoUserFolderMeansNoPlaces)
{
    // With neither an override nor a user folder, each lookup returns empty and resolving stays
    // silent instead of reporting an error.
    DataFolderPlaces places;
    PinnedDataDir pinned;
    EXPECT_FALSE(default_data_dir(places, pinned));
    EXPECT_FALSE(window_state_path(places, pinned));
    EXPECT_FALSE(legacy_webview_profile_dir(places));
    auto choice = resolve_data_dir(places, pinned);
    EXPECT_FALSE(choice.message);
    EXPECT_FALSE(choice.copied);
}
