#include "../store/session_fixture.hpp"
#include "../support/headless_gui.hpp"

#include "app/frame.hpp"
#include "app/startup.hpp"
#include "models/pack_manifest.hpp"
#include "store/atomic_write.hpp"
#include "store/autosave.hpp"
#include "store/legacy_import.hpp"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <imgui.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mirefold;
using namespace mirefold::app;

namespace {

class EarlierEditionTest : public test::SessionTest {
protected:
    std::filesystem::path marker(std::string_view name) const { return root / name; }
    bool all_markers() const
    {
        for (auto name : { store::PREVIOUS_VERSION_MARKER, store::PREVIOUS_RESEARCH_MARKER, store::PREVIOUS_REVIEWS_MARKER })
            if (!std::filesystem::is_regular_file(marker(name)))
                return false;
        return true;
    }
    // A profile whose one database cannot be read: its log file is a folder.
    std::filesystem::path broken_profile() const
    {
        auto profile = tmp.path() / "EBWebView" / "Default";
        std::filesystem::create_directories(profile / "IndexedDB" / "https_mirefold.localhost_0.indexeddb.leveldb" / "000003.log");
        return profile;
    }
};

}

TEST_F(EarlierEditionTest, NothingFoundStillWritesTheMarkersAndShowsNothing)
{
    auto outcome = bring_over_earlier_edition(store, std::nullopt);
    EXPECT_FALSE(outcome.notice);
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(outcome.settings);
    ASSERT_TRUE(all_markers());
    std::string stamp = test::read_bytes(marker(store::PREVIOUS_VERSION_MARKER));
    EXPECT_EQ(stamp.size(), 24u);
    EXPECT_EQ(stamp.back(), 'Z');
}

TEST_F(EarlierEditionTest, UnreadableDataIsReportedOnceAndNotRetried)
{
    auto profile = broken_profile();
    auto outcome = bring_over_earlier_edition(store, profile);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->starts_with("Projects from the previous version could not be read: ")) << *outcome.error;
    EXPECT_TRUE(all_markers());

    auto again = bring_over_earlier_edition(store, profile);
    EXPECT_FALSE(again.error) << "with every marker present the earlier data is not read again";
}

namespace {

const auto TEST_PROGRAM_LOADED = std::chrono::steady_clock::now();

}

// The process's age counts from the kernel's start of it, so it is at least the time since this
// program's own statics were set up, and at most that plus the loading before them and a tick.
TEST(ProcessAge, CountsFromTheProcessStart)
{
    auto age = seconds_since_process_start();
    double since_loaded = std::chrono::duration<double>(std::chrono::steady_clock::now() - TEST_PROGRAM_LOADED).count();
    ASSERT_TRUE(age);
    EXPECT_GE(*age + 0.001, since_loaded);
    EXPECT_LT(*age, since_loaded + 30.0);
    EXPECT_EQ(first_frame_line(0.1834, 0.15), "first frame shown at 0.183s, 0.150s of processor time\n");
}

namespace {

// Stops the writing child for good once a temporary file holds bytes, after telling the parent.
class StopInsideTemporaryFile final : public platform::FsTestHook {
public:
    explicit StopInsideTemporaryFile(int report_fd) : m_report_fd(report_fd) {}
    void changed(const platform::FsChange& change) override
    {
        if (change.kind != platform::FsChange::Kind::Write || !store::is_temporary_file_name(change.path.filename().string()))
            return;
        char reached = 1;
        if (::write(m_report_fd, &reached, 1) != 1)
            ::_exit(3);
        for (;;)
            ::pause();
    }

private:
    int m_report_fd;
};

// A real writer, killed with SIGKILL between creating its temporary file and renaming it.
void kill_writer_inside_its_temporary_file(const std::filesystem::path& target)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        StopInsideTemporaryFile hook(fds[1]);
        platform::set_fs_test_hook(&hook);
        (void)store::write_file_atomic(target, std::string(64 * 1024, 'w'));
        ::_exit(2);
    }
    ::close(fds[1]);
    char reached = 0;
    EXPECT_EQ(::read(fds[0], &reached, 1), 1) << target;
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << target;
}

// The files of a folder that bear a temporary name.
std::vector<std::string> temporary_names_in(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    auto listed = platform::list_directory(folder);
    if (listed)
        for (const auto& entry : *listed)
            if (entry && entry->kind == platform::EntryKind::File && store::is_temporary_file_name(entry->name))
                names.push_back(entry->name);
    return names;
}

}

TEST(StartupSweep, TemporaryFilesOfKilledWritersAreGoneAfterTheNextStart)
{
    test::TempFolder tmp;
    const auto data = tmp.path();
    ASSERT_TRUE(open_library(data));
    const auto library = data / "library";
    const std::filesystem::path targets[] = { library / "settings.json", library / "projects" / "p.json",
        library / "recovery" / "c.json", library / "layouts" / "p.json", library / "research" / "p.json",
        library / "meaning" / "p.bin", data / "app-settings.json",
        models::pack_folder(models::CONTINUITY_PACK, data).folder / "checksums.txt",
        models::pack_folder(models::PASSAGE_FINDER_PACK, data).folder / "checksums.txt" };
    for (const auto& target : targets) {
        kill_writer_inside_its_temporary_file(target);
        EXPECT_EQ(temporary_names_in(target.parent_path()).size(), 1u) << target;
    }
    // Names that are not exactly ours stay, and so does a folder of our shape.
    const std::string hex32(32, 'a');
    const std::string kept[] = { "tmp-" + hex32 + ".json", "tmp-" + std::string(31, 'a'), "tmp-" + std::string(33, 'a'),
        "tmp-" + std::string(32, 'A'), "xtmp-" + hex32, "tmp-" + hex32.substr(0, 31) + "g" };
    for (const auto& name : kept)
        test::put_bytes(library / "projects" / name, "x");
    ASSERT_TRUE(platform::create_directories(library / "recovery" / ("tmp-" + hex32)));

    {
        // Another instance that finds the library locked removes nothing.
        auto first = open_library(data);
        ASSERT_TRUE(first);
        kill_writer_inside_its_temporary_file(library / "projects" / "q.json");
        EXPECT_FALSE(open_library(data));
        EXPECT_EQ(temporary_names_in(library / "projects").size(), 1u);
    }

    ASSERT_TRUE(open_library(data));
    for (const auto& target : targets)
        EXPECT_EQ(temporary_names_in(target.parent_path()), std::vector<std::string> {}) << target;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(library / "projects" / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(library / "recovery" / ("tmp-" + hex32)));
}

namespace {

// Points the data folder of create_app at a folder of the test's while it lives.
class DataFolderOverride {
public:
    explicit DataFolderOverride(const std::filesystem::path& folder)
    {
        if (const char* was = std::getenv("MIREFOLD_DATA_DIR"))
            m_was = was;
        ::setenv("MIREFOLD_DATA_DIR", folder.c_str(), 1);
    }
    ~DataFolderOverride()
    {
        if (m_was)
            ::setenv("MIREFOLD_DATA_DIR", m_was->c_str(), 1);
        else
            ::unsetenv("MIREFOLD_DATA_DIR");
    }
    DataFolderOverride(const DataFolderOverride&) = delete;
    DataFolderOverride& operator=(const DataFolderOverride&) = delete;

private:
    std::optional<std::string> m_was;
};

}

// The first frame shows neither underlines nor a word count, and needs not know whether the first
// edit of the book can run in place: the spell checker's dictionary, the manuscript's count and
// that look over the book all start in the frame after it, once it is on screen.
TEST(StartUp, WhatTheFirstFrameDoesNotShowStartsOnceItIsOnScreen)
{
    test::TempFolder tmp;
    const auto data = tmp.path() / "data";
    {
        auto library = open_library(data);
        ASSERT_TRUE(library);
        ASSERT_TRUE(store::create_and_open_project(*library, "Marsh Book"));
        auto chapter = core::new_file_node("One");
        chapter.blocks = { core::new_block("p", "Fog over the marsh.") };
        ASSERT_TRUE(store::apply_project_command(*library,
            core::InsertItem { library->project->tree.id, std::nullopt, core::ManuscriptNode(std::move(chapter)) }));
        ASSERT_TRUE(store::save_project_checked(*library));
    }
    DataFolderOverride folder(data);
    AppState state = create_app({});
    ASSERT_TRUE(has_open_project(state));
    state.settings.spellcheck = true;
    struct Started {
        bool dictionary = false;
        bool count = false;
        bool settled = false;
        bool operator==(const Started&) const = default;
    };
    // The look over the book runs on a worker of its own: started once it is under way or done.
    auto started = [&] {
        return Started { state.spelling != nullptr, state.word_counter.running || state.word_counter.latest,
            state.store->settle_look || state.store->project_state == core::ProjectState::Settled };
    };
    test_support::HeadlessGui gui { 1320, 860 };
    test_support::HeadlessShell shell { 1320, 860 };
    auto frame = [&] {
        ImGui::NewFrame();
        ui::FrameInput input;
        update_app(state, shell, input);
        ImGui::Render();
    };
    EXPECT_EQ(started(), Started {}) << "at start-up";
    frame();
    EXPECT_EQ(started(), Started {}) << "in the first frame";
    shell.count_frame();
    frame();
    EXPECT_EQ(started(), (Started { true, true, true })) << "in the frame after the first is on screen";
    // A later frame takes the look's outcome: the first edit may run in place.
    while (state.store->settle_look)
        frame();
    EXPECT_EQ(state.store->project_state, core::ProjectState::Settled);
}
