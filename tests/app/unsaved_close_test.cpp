/*
 * Drives the close of a window, and the autosave, for a project whose file cannot be written, and
 * checks that the typed words are neither lost nor dropped in silence. The fixture opens a
 * project, puts a folder at the path of its file and moves the store into an AppState, so saves
 * fail in the real file system. Tests send requests through apply_close_request, answer through
 * choose_on_unsaved_close, then look at the state, the shell and the disk. make_room lifts the
 * obstacle in mid-test, which turns failing saves into working ones. Other tests call
 * write_unsaved_copy and run_autosaves directly on the same state.
 */
#include "../support/file_dialog_answer.hpp"
#include "../store/session_fixture.hpp"
#include "store/autosave.hpp"
#include "support/headless_gui.hpp"

#include "app/frame.hpp"
#include "app/unsaved_close.hpp"
#include "core/backup.hpp"
#include "platform/fs.hpp"
#include "platform/random.hpp"

#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <cstdlib>

using namespace mirefold;
using namespace mirefold::app;

namespace {

constexpr const char* UNSAVED_WORDS = "The heron lifted off the black water.";

// An open project whose typed words no save can write: a folder stands where its file is.
class UnsavedClose : public test::SessionTest {
protected:
    // The order counts: the project id is read while the fixture still owns the store, the good
    // bytes are kept before the file goes, and the words are typed only once the obstacle stands.
    void SetUp() override
    {
        SessionTest::SetUp();
        stored = root / "projects" / (store.project->id + ".json");
        saved_bytes = test::read_bytes(stored);
        ASSERT_TRUE(platform::remove_file(stored));
        // The inner folder keeps the outer one from being empty, so make_room has to use
        // remove_all.
        ASSERT_TRUE(platform::create_directories(stored / "in-the-way"));
        type(UNSAVED_WORDS);
        state.data_dir = tmp.path();
        // The fixture's own store is moved from here on; tests reach the session through
        // state.store.
        state.store = std::move(store);
    }

    // A termination request comes with close_requested set as well, so both kinds go through the
    // same rule.
    ui::FrameInput close_request(bool termination = false) const
    {
        ui::FrameInput input;
        input.close_requested = true;
        input.termination_requested = termination;
        return input;
    }

    // The close rule in the frame of a close request; whether the window goes at its end.
    bool frame_closes(ui::FrameInput input)
    {
        // The input is this function's own copy, and the rule may clear its close_requested. As
        // close_request sets that flag, a false result proves that the rule held the close back.
        apply_close_request(state, shell, input);
        return input.close_requested || shell.closed();
    }

    // Room again on the disk: the project file as the last good save left it.
    void make_room()
    {
        // saved_bytes were read before the words were typed, so finding the words in the file
        // afterwards proves that a later save wrote them.
        ASSERT_TRUE(platform::remove_all(stored));
        ASSERT_TRUE(platform::write_file_synced(stored, saved_bytes));
    }

    // Another kind of dialog counts as not asking.
    bool asking() const { return state.dialog && std::holds_alternative<dialog::UnsavedClose>(*state.dialog); }

    std::filesystem::path stored;
    std::string saved_bytes;
    AppState state;
    test_support::HeadlessShell shell { 800, 600 };
};

// The copy holds the typed words and reads as a project "Import project as a separate copy" takes.
void expect_importable_with_words(const std::filesystem::path& copy)
{
    // The search shows that the words are in the bytes; only reading them as a backup shows that
    // they form a whole project.
    std::string bytes = test::read_bytes(copy);
    EXPECT_NE(bytes.find(UNSAVED_WORDS), std::string::npos) << bytes;
    auto imported = core::read_backup(bytes, [] { return platform::uuid_v4(); });
    // A failed ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ(imported->project.project_name, "Marsh Book");
}

// Points XDG_CACHE_HOME at a test folder for the life of the object, so copies do not land in the
// user's cache. The variable belongs to the whole process, so objects that overlap must end in
// reverse order of their making.
class CacheHome {
public:
    explicit CacheHome(const std::filesystem::path& folder)
    {
        // The value is copied because setenv may make the pointer from getenv invalid.
        if (const char* was = std::getenv("XDG_CACHE_HOME"))
            m_was = was;
        ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    }
    ~CacheHome()
    {
        // Unset and empty are told apart: a variable that was not there is removed again, one that
        // was empty becomes empty again.
        if (m_was)
            ::setenv("XDG_CACHE_HOME", m_was->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    // A copy would restore the variable a second time, at the wrong moment.
    CacheHome(const CacheHome&) = delete;
    CacheHome& operator=(const CacheHome&) = delete;

private:
    std::optional<std::string> m_was;
};

// A folder that cannot be opened gives an empty list instead of an exception, so a caller's size
// check fails with its own message. The order of the paths is not defined.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        found.push_back(entry.path());
    return found;
}

}

TEST_F(UnsavedClose, ACloseRequestKeepsTheWindowAndAsksWithTheStoresSentence)
{
    EXPECT_FALSE(frame_closes(close_request()));
    ASSERT_TRUE(asking());
    ASSERT_TRUE(state.store->error);
    EXPECT_FALSE(state.store->error->empty());
    // Two empty optionals would be equal too, which is why the error is asserted first.
    EXPECT_EQ(state.action_error, state.store->error) << "the banner says it too";
    EXPECT_FALSE(state.close_handled) << "the next close request saves and asks again";
}

TEST_F(UnsavedClose, EachChoiceDoesWhatItSays)
{
    // The parent folder is removed before each case. The saving case therefore has to create it,
    // and its copy cannot be mistaken for one written by a later case.
    const std::filesystem::path elsewhere = tmp.path() / "elsewhere" / "copy.json";
    const struct {
        UnsavedCloseChoice choice;
        std::optional<std::filesystem::path> answer;
        bool closes;
        // Also true for the choices that close: the dialog stays set when the window goes, and
        // only KeepWriting clears it.
        bool still_asking;
        bool copy_written;
    } cases[] = {
        { UnsavedCloseChoice::SaveCopyElsewhere, elsewhere, true, true, true },
        // Cancelling the save dialog leaves the choice open.
        { UnsavedCloseChoice::SaveCopyElsewhere, std::nullopt, false, true, false },
        { UnsavedCloseChoice::KeepWriting, std::nullopt, false, false, false },
        { UnsavedCloseChoice::CloseWithoutSaving, std::nullopt, true, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        (void)platform::remove_all(elsewhere.parent_path());
        // A new shell for each case, so that a window closed by one choice does not look closed in
        // the next.
        test_support::HeadlessShell window(800, 600);
        state.dialog = dialog::UnsavedClose {};
        test::DialogAnswer answer(c.answer);
        choose_on_unsaved_close(state, window, c.choice);
        EXPECT_EQ(window.closed(), c.closes);
        EXPECT_EQ(asking(), c.still_asking);
        EXPECT_EQ(std::filesystem::exists(elsewhere), c.copy_written);
        if (c.copy_written)
            expect_importable_with_words(elsewhere);
    }
}

TEST_F(UnsavedClose, ACopyThatCannotBeWrittenElsewhereSaysWhyAndKeepsAsking)
{
    // A plain file in the place of the copy's folder makes the write fail for every user, which a
    // folder without write permission would not do for root.
    ASSERT_TRUE(platform::write_file_synced(tmp.path() / "a-file", "x"));
    test::DialogAnswer answer(tmp.path() / "a-file" / "copy.json");
    state.dialog = dialog::UnsavedClose {};
    choose_on_unsaved_close(state, shell, UnsavedCloseChoice::SaveCopyElsewhere);
    EXPECT_FALSE(shell.closed());
    ASSERT_TRUE(asking());
    // asking() must hold first: std::get throws when the dialog is of another kind.
    const auto& error = std::get<dialog::UnsavedClose>(*state.dialog).copy_error;
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->starts_with("Could not save " + (tmp.path() / "a-file" / "copy.json").string())) << *error;
}

TEST_F(UnsavedClose, KeepingOnWritingAsksAgainAtTheNextCloseAndClosesOnceTheWorkIsSaved)
{
    ASSERT_FALSE(frame_closes(close_request()));
    choose_on_unsaved_close(state, shell, UnsavedCloseChoice::KeepWriting);
    ASSERT_FALSE(state.dialog);
    // The request needs no reset of close_handled, because a close that was held back leaves it
    // false.
    EXPECT_FALSE(frame_closes(close_request()));
    EXPECT_TRUE(asking());

    // Room again on the disk: the save of the close request writes the words and the window goes.
    make_room();
    // The dialog of the second request is still open here, and the successful save closes the
    // window all the same.
    EXPECT_TRUE(frame_closes(close_request()));
    EXPECT_NE(test::read_bytes(stored).find(UNSAVED_WORDS), std::string::npos);
}

TEST_F(UnsavedClose, SavedWorkClosesAtOnce)
{
    make_room();
    ASSERT_TRUE(store::save_project_checked(*state.store));
    const bool terminations[] = { false, true };
    for (bool termination : terminations) {
        SCOPED_TRACE(termination);
        // Cleared by hand, so that the second pass is judged as a new request and not as one
        // already dealt with.
        state.close_handled = false;
        EXPECT_TRUE(frame_closes(close_request(termination)));
        EXPECT_FALSE(state.dialog);
        EXPECT_FALSE(state.action_error);
    }
}

TEST_F(UnsavedClose, ATerminationRequestKeepsACopyInTheCacheFolderFirst)
{
    CacheHome cache(tmp.path() / "cache");
    const std::filesystem::path copies = tmp.path() / "cache" / "mirefold" / "unsaved";
    // The path of the copy is looked for on stderr. Each capture has to be ended by
    // GetCapturedStderr before the next begins, since googletest allows one at a time.
    testing::internal::CaptureStderr();
    bool closed = frame_closes(close_request(true));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(closed) << "a window that can ask does";
    EXPECT_TRUE(asking());
    auto kept = files_in(copies);
    ASSERT_EQ(kept.size(), 1u) << said;
    EXPECT_NE(said.find(kept[0].string()), std::string::npos) << said;
    EXPECT_NE(said.find("(" + *state.store->error + ")"), std::string::npos) << said;
    expect_importable_with_words(kept[0]);

    // Asked and not answered: a second termination request ends the program, its copy kept.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(frame_closes(close_request(true)));
    said = testing::internal::GetCapturedStderr();
    // The folder is matched and not kept[0], so the check does not depend on whether the second
    // request uses the first copy's name again.
    EXPECT_NE(said.find(copies.string()), std::string::npos) << said;
}

namespace {

// lstat describes a link itself and not its target. The mask keeps the setuid, setgid and sticky
// bits, so a comparison with 0600 fails if one of those is set.
mode_t mode_of(const std::filesystem::path& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

}

// A manuscript's copy is for its owner's eyes only, whatever was there before it; the cache folder
// itself is the user's and keeps its mode.
TEST_F(UnsavedClose, TheCopyAndItsFoldersAreReadableByTheOwnerAlone)
{
    // A fixed time gives a known file name, which lets a case put an earlier copy at the very path
    // that will be written.
    constexpr std::string_view STAMP = "2026-12-17T18:04:05.123Z";
    struct Case {
        const char* name;
        // An empty value means that the folders are not made beforehand, and write_unsaved_copy
        // has to create them.
        std::optional<mode_t> folders;
        std::optional<mode_t> earlier_copy;
    };
    const Case cases[] = {
        { "nothing there yet", std::nullopt, std::nullopt },
        { "folders open to everyone", 0755, std::nullopt },
        { "an earlier copy open to everyone", 0755, 0644 },
        { "an earlier private copy", 0700, 0600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path cache = tmp.path() / "cache" / c.name;
        const std::filesystem::path mirefold = cache / "mirefold";
        const std::filesystem::path copies = mirefold / "unsaved";
        const std::filesystem::path copy = copies / unsaved_copy_file_name(state.store->project->project_name, STAMP);
        ASSERT_TRUE(platform::create_directories(cache));
        // chmod sets the exact mode, whereas the mode given when a folder is created is cut down
        // by the umask.
        ASSERT_EQ(::chmod(cache.c_str(), 0755), 0);
        if (c.folders) {
            ASSERT_TRUE(platform::create_directories(copies));
            ASSERT_EQ(::chmod(mirefold.c_str(), *c.folders), 0);
            ASSERT_EQ(::chmod(copies.c_str(), *c.folders), 0);
        }
        if (c.earlier_copy) {
            ASSERT_TRUE(platform::write_file_synced(copy, "earlier"));
            ASSERT_EQ(::chmod(copy.c_str(), *c.earlier_copy), 0);
        }
        // In the third case the folders stand at 0755 and the copy, holding "earlier", at 0644;
        // afterwards they must be 0700 and 0600, with the project in the copy.
        auto written = write_unsaved_copy(*state.store, cache, STAMP);
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(*written, copy);
        expect_importable_with_words(copy);
        EXPECT_EQ(mode_of(copy), 0600u);
        EXPECT_EQ(mode_of(copies), 0700u);
        EXPECT_EQ(mode_of(mirefold), 0700u);
        EXPECT_EQ(mode_of(cache), 0755u);
        // One file means that an earlier copy was replaced and no temporary file stayed behind.
        EXPECT_EQ(files_in(copies).size(), 1u);
    }
}

TEST_F(UnsavedClose, ATerminationRequestSaysSoWhenNoCopyCanBeKept)
{
    // With a file at the cache path, no folder can be created below it.
    ASSERT_TRUE(platform::write_file_synced(tmp.path() / "cache", "not a folder"));
    CacheHome cache(tmp.path() / "cache");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(frame_closes(close_request(true)));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no copy could be kept either"), std::string::npos) << said;
}

// The frame that starts an autosave does not wait for its thread; a later frame takes the outcome.
void wait_for_autosave_thread(const AppState& state)
{
    ASSERT_TRUE(state.store->background_save);
    // This only ends the race with the thread; the outcome stays untaken until the next
    // run_autosaves.
    state.store->background_save->wait();
    ASSERT_TRUE(state.store->background_save->done());
}

TEST_F(UnsavedClose, AFailedAutosavePutsItsSentenceInTheBanner)
{
    state.store->save_state = store::SaveState::Edited;
    // The fixture's clock is moved, so the autosave falls due without real waiting.
    clock.advance(std::chrono::seconds(5));
    (void)run_autosaves(state);
    // The save is bound to fail, but the frame that starts it cannot know yet: no error is shown
    // until a later call takes the outcome.
    EXPECT_EQ(state.store->save_state, store::SaveState::Saving);
    EXPECT_FALSE(state.action_error);
    wait_for_autosave_thread(state);
    (void)run_autosaves(state);
    EXPECT_EQ(state.store->save_state, store::SaveState::SaveFailed);
    ASSERT_TRUE(state.action_error);
    EXPECT_EQ(state.action_error, state.store->error);

    // Once shown and dismissed it does not come back by itself every frame.
    state.action_error.reset();
    (void)run_autosaves(state);
    EXPECT_FALSE(state.action_error);
}

TEST_F(UnsavedClose, ACloseWhileAnAutosaveIsUnderWayWaitsForItAndSavesWhatIsLeft)
{
    make_room();
    state.store->save_state = store::SaveState::Edited;
    clock.advance(std::chrono::seconds(5));
    (void)run_autosaves(state);
    ASSERT_TRUE(state.store->background_save);
    // Typed after the autosave took the project's text.
    ASSERT_TRUE(store::apply_project_command(*state.store, write_text("Typed while saving."), "doc:" + file_id));

    // Nothing waits for the thread here, so the close has to do it. The later words were not in
    // the autosave's text and can reach the disk only by a further save.
    EXPECT_TRUE(frame_closes(close_request()));
    EXPECT_FALSE(state.store->background_save);
    EXPECT_FALSE(state.store->dirty);
    EXPECT_NE(test::read_bytes(stored).find("Typed while saving."), std::string::npos);
}

TEST(UnsavedCopyName, NamesTheProjectAndTheTimeInCharactersEveryFileSystemTakes)
{
    // The colon in the name becomes an underscore, those in the time become dots, the T becomes a
    // space, and the fraction and Z are dropped: 18:04:05.123Z gives 18.04.05.
    EXPECT_EQ(unsaved_copy_file_name("Marsh: Book", "2026-12-17T18:04:05.123Z"), "Marsh_ Book unsaved 2026-12-17 18.04.05.recovery.mirefold.json");
}
