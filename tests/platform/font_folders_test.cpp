/*
 * Checks that a kept record of a font folder scan is taken back while its sources stand as
 * recorded and is refused otherwise. A FontFolderScan, built by hand or by scan_font_folders,
 * becomes text through kept_font_folders_text, then something on disk or in the environment
 * changes, and kept_font_folders must return the same folders or nothing. The text has to be made
 * before the change, since it carries the state that later checks compare with. The tests work in
 * temporary folders but share the process environment, so a guard restores the variables they set.
 */
#include "platform/font_folders.hpp"
#include "../store/temp_folder.hpp"
#include "platform/fs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace mirefold::platform;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope and puts back what was there.
class ScopedFontEnv {
public:
    // The old value is copied into m_old before set runs, because the pointer getenv returns may
    // no longer hold once setenv or unsetenv has changed the variable.
    ScopedFontEnv(const char* name, const std::optional<std::string>& value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        set(value);
    }
    ~ScopedFontEnv() { set(m_old); }
    ScopedFontEnv(const ScopedFontEnv&) = delete;
    ScopedFontEnv& operator=(const ScopedFontEnv&) = delete;

private:
    // No value removes the variable, which programs can tell apart from one set to an empty text.
    // The destructor relies on this to make a variable that was unset before unset again.
    void set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(m_name, value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // Kept as a bare pointer, so the name must outlive the guard; the string literals passed here
    // do.
    const char* m_name;
    std::optional<std::string> m_old;
};

// An ASSERT in a helper returns from the helper alone: a failed write is recorded as a failure,
// but the calling test goes on.
void write_font_file(const fs::path& path, const std::string& text)
{
    ASSERT_TRUE(write_file_synced(path, text));
}

// Moves a file's (or folder's) time of change back a day, its size and bytes unchanged.
void backdate_file(const fs::path& path)
{
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // utimensat sets both times at once, so the access time is passed back as it was and the
    // modification time alone loses 86400 seconds, one day.
    timespec times[2] = { info.st_atim, info.st_mtim };
    times[1].tv_sec -= 86400;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}

TEST(KeptFontFolders, TakenBackOnlyWhileEverySourceIsAsRecorded)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    // Each change runs between writing the text and reading it back. The rewritten file is longer
    // than the 13 bytes of "<fontconfig/>", while the case that moves the time leaves the size
    // alone, so the two kinds of change are tried apart.
    const Case cases[] = {
        { "nothing changed", [](const fs::path&) {} },
        { "a file rewritten", [](const fs::path& root) { write_font_file(root / "fonts.conf", "<fontconfig><dir>/elsewhere</dir></fontconfig>"); } },
        { "a file's time changed", [](const fs::path& root) { backdate_file(root / "fonts.conf"); } },
        { "a file removed", [](const fs::path& root) { ASSERT_TRUE(fs::remove(root / "fonts.conf")); } },
        { "a file added to a folder read", [](const fs::path& root) { write_font_file(root / "conf.d" / "99-new.conf", "<fontconfig/>"); } },
        { "a missing place made", [](const fs::path& root) { write_font_file(root / "user.conf", "<fontconfig/>"); } },
        { "the environment changed", [](const fs::path&) { ::setenv("XDG_DATA_DIRS", "/somewhere/else", 1); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mirefold::test::TempFolder tmp;
        // Starts each case with the variable unset, and on leaving the loop body also undoes the
        // setenv that the last case makes directly.
        ScopedFontEnv data_dirs("XDG_DATA_DIRS", std::nullopt);
        write_font_file(tmp.path() / "fonts.conf", "<fontconfig/>");
        ASSERT_TRUE(fs::create_directory(tmp.path() / "conf.d"));
        write_font_file(tmp.path() / "conf.d" / "10-a.conf", "<fontconfig/>");
        // A file system may keep times coarser than the moments between these steps: the folder's
        // time is moved back first, so adding a file to it changes its time on any of them.
        backdate_file(tmp.path() / "conf.d");
        // user.conf is listed as a source although it does not exist yet: its absence is part of
        // what is recorded, which is why creating it later must spoil the text.
        FontFolderScan scan { { { "/usr/share/fonts", "/opt/fonts" }, { tmp.path() / "own fonts" } },
            { tmp.path() / "fonts.conf", tmp.path() / "conf.d", tmp.path() / "conf.d" / "10-a.conf", tmp.path() / "user.conf" } };
        std::string text = kept_font_folders_text(scan);
        ASSERT_FALSE(text.empty());
        c.change(tmp.path());
        auto kept = kept_font_folders(text);
        // The case's description picks the branch, so rewording "nothing changed" in the table
        // means changing it here as well.
        if (std::string_view(c.what) == "nothing changed") {
            ASSERT_TRUE(kept);
            EXPECT_EQ(*kept, scan.folders);
        } else {
            EXPECT_FALSE(kept);
        }
    }
}

TEST(KeptFontFolders, TextsNotWhollyOursAreNotTaken)
{
    mirefold::test::TempFolder tmp;
    write_font_file(tmp.path() / "fonts.conf", "<fontconfig/>");
    FontFolderScan scan { { { "/usr/share/fonts" }, {} }, { tmp.path() / "fonts.conf" } };
    std::string text = kept_font_folders_text(scan);
    // The untouched text must be accepted first; otherwise the refusals below would prove nothing
    // about the damage done to it.
    ASSERT_TRUE(kept_font_folders(text));
    struct Case {
        const char* what;
        std::string text;
    };
    // Each damaged text is made from the good one. The third swaps the first line and keeps
    // everything from its line break on; the last puts a stray line before the closing "end".
    const Case cases[] = {
        { "empty", "" },
        { "cut short", text.substr(0, text.size() - 4) },
        { "another version", "font folders 2" + text.substr(text.find('\n')) },
        { "a line of no kind", text.substr(0, text.find("end")) + "stray\nend\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(kept_font_folders(c.text));
    }
    // A path that would break the one-per-line form is not kept at all.
    scan.folders.user.push_back(tmp.path() / "two\nlines");
    EXPECT_EQ(kept_font_folders_text(scan), "");
}

// The sources are those the configuration itself read: a change to the file that named the
// folders is seen at the next start.
TEST(KeptFontFolders, ScanRecordsTheConfigurationItRead)
{
    mirefold::test::TempFolder tmp;
    fs::path config = tmp.path() / "fonts.conf";
    fs::path folder = tmp.path() / "my fonts";
    write_font_file(config, "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + folder.string() + "</dir></fontconfig>\n");
    // Fontconfig reads the file this variable names in place of its default one, so it must be set
    // before the scan and stay set for the font_folders call below.
    ScopedFontEnv file("FONTCONFIG_FILE", config.string());
    FontFolderScan scan = scan_font_folders();
    EXPECT_NE(std::find(scan.folders.system.begin(), scan.folders.system.end(), folder), scan.folders.system.end());
    EXPECT_NE(std::find(scan.sources.begin(), scan.sources.end(), config), scan.sources.end());
    std::string text = kept_font_folders_text(scan);
    auto kept = kept_font_folders(text);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, scan.folders);
    EXPECT_EQ(kept->system, font_folders().system);
    // "other" is three characters shorter than "my fonts", so the file's size changes even where
    // the file system's times are too coarse to show a second write.
    write_font_file(config, "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (tmp.path() / "other").string() + "</dir></fontconfig>\n");
    EXPECT_FALSE(kept_font_folders(text));
}
