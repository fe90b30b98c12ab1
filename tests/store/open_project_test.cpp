/*
 * Follows a project through opening, switching, importing and the look that settles it after
 * opening. A switch saves the draft, keeps a recovery copy and records the new active project in
 * the settings; when the draft cannot be saved or copied, the old project stays open. An opened
 * project starts as Unchecked, settle_open_project hands a copy of it to a worker, and
 * collect_settled_state brings the outcome back to the store. A library can be held by one store
 * at a time, so a test that restarts must let go of the old store before it makes the next. The
 * last tests reach the same library from a second process.
 */
#include "session_fixture.hpp"

#include "core/backup.hpp"
#include "store/autosave.hpp"
#include "store/library_settings.hpp"
#include "store/project_files.hpp"
#include "store/recovery.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mirefold::store {
namespace {

using test::SessionTest;
using namespace std::chrono_literals;

// A fresh library names no active project. That is a normal start and not a failure, so no error
// is set.
TEST(OpenActiveProject, NoActiveProjectOpensNothing)
{
    test::TempFolder tmp;
    auto lock = lock_library(tmp.path());
    ASSERT_TRUE(lock);
    LibraryStore store = new_library_store(std::move(*lock), tmp.path(), 20, 104'857'600);
    open_active_project(store);
    EXPECT_FALSE(store.project);
    EXPECT_EQ(store.save_state, SaveState::NoProject);
    EXPECT_FALSE(store.error);
}

TEST(OpenActiveProject, MissingActiveFileKeepsTheReadFailure)
{
    test::TempFolder tmp;
    // The settings are written by hand before the store exists, naming a project for which there
    // is no file.
    test::put_bytes(tmp.path() / "settings.json", "{\n  \"active\": \"gone\",\n  \"progress\": {}\n}");
    auto lock = lock_library(tmp.path());
    ASSERT_TRUE(lock);
    LibraryStore store = new_library_store(std::move(*lock), tmp.path(), 20, 104'857'600);
    open_active_project(store);
    EXPECT_FALSE(store.project);
    EXPECT_EQ(store.save_state, SaveState::NoProject);
    // Opening returns nothing to the caller here, so the message kept in the store is how the
    // failure is found out.
    EXPECT_EQ(store.error, "Project not found.");
}

TEST_F(SessionTest, RestartOpensTheActiveProjectAsSaved)
{
    type("saved words");
    ASSERT_TRUE(save_project_checked(store));
    core::Project saved = *store.project;
    auto revision = store.revision;
    // Replacing the store with an empty one releases the library lock. Without this, make_store
    // could not take the lock for the same folder.
    store = LibraryStore {};
    LibraryStore next = make_store();
    open_active_project(next);
    ASSERT_TRUE(next.project);
    EXPECT_EQ(*next.project, saved);
    EXPECT_EQ(next.revision, revision);
    EXPECT_EQ(next.save_state, SaveState::Saved);
}

// Start-up opens the project the settings already name: they are read, not rewritten (an atomic
// replacement would give the file a new inode).
TEST_F(SessionTest, RestartLeavesTheSettingsFileAsItWas)
{
    auto settings = root / "settings.json";
    auto inode_of = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(settings.c_str(), &info), 0);
        return info.st_ino;
    };
    auto before = inode_of();
    std::string bytes = test::read_bytes(settings);
    // The old store has to give up its lock before the next one is made. The inode and the bytes
    // were read before this, while the first session was still open.
    store = LibraryStore {};
    LibraryStore next = make_store();
    open_active_project(next);
    ASSERT_TRUE(next.project);
    EXPECT_EQ(inode_of(), before);
    EXPECT_EQ(test::read_bytes(settings), bytes);

    // Switching to another project still records it.
    std::string first = next.project->id;
    // Creating a project makes it the active one, so opening the first again is a real change of
    // the setting and must be written.
    ASSERT_TRUE(create_and_open_project(next, "Second"));
    ASSERT_TRUE(open_project(next, first));
    EXPECT_EQ(read_library_settings(root).active, first);
}

// The switch leaves the draft in two places: in the first project's own file and in a recovery
// copy with the same JSON. The new project starts at revision 1 with empty history lists, no
// pending progress and no merge key, so an undo cannot reach back into the old project.
TEST_F(SessionTest, SwitchSavesTheDraftThenKeepsACopyOfIt)
{
    std::string first_id = store.project->id;
    type("unsaved words");
    ASSERT_TRUE(create_and_open_project(store, "Second"));
    EXPECT_EQ(store.project->project_name, "Second");
    EXPECT_EQ(store.revision, 1u);
    EXPECT_TRUE(store.undo.empty() && store.redo.empty() && store.pending_progress.empty());
    EXPECT_FALSE(store.merge_key);
    EXPECT_EQ(read_library_settings(root).active, store.project->id);

    auto first = read_stored_project(store, first_id);
    ASSERT_TRUE(first);
    std::string saved_json;
    // The stored project is turned back into JSON so that it can be compared with the recovery
    // copy's content as text.
    ASSERT_TRUE(write_project_json(first->project, saved_json));
    EXPECT_NE(saved_json.find("unsaved words"), std::string::npos);
    auto copies = list_recovery_copies(store);
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_EQ((*copies)[0].reason, "Before project switch");
    EXPECT_FALSE((*copies)[0].is_protected);
    EXPECT_EQ((*copies)[0].content, saved_json);

    ASSERT_TRUE(open_project(store, first_id));
    EXPECT_EQ(store.project->id, first_id);
    EXPECT_EQ(file_text(), "unsaved words");
    EXPECT_EQ(read_library_settings(root).active, first_id);
}

TEST_F(SessionTest, SwitchDuringAConflictFailsAndKeepsTheProject)
{
    std::string id = store.project->id;
    // Writes the file behind the store's back with a revision one ahead of the store's. The save
    // that a switch begins with then finds a newer revision on disk and reports a conflict.
    ASSERT_TRUE(write_project_file(root, *store.project, store.revision + 1));
    type("draft under conflict");
    // Both edits have the same key and no time passes between them, so they form the single undo
    // step checked below.
    type("draft under conflict, more");
    auto switched = create_and_open_project(store, "Elsewhere");
    ASSERT_FALSE(switched);
    EXPECT_EQ(switched.error(), LibraryError::conflict());
    EXPECT_EQ(store.project->id, id);
    EXPECT_EQ(store.undo.size(), 1u);
    EXPECT_EQ(store.save_state, SaveState::WindowConflict);
    auto copies = list_recovery_copies(store);
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 1u);
    // The draft could not go into its own file, so it is held in a protected copy.
    EXPECT_TRUE((*copies)[0].is_protected);
    auto listed = list_projects(store);
    ASSERT_TRUE(listed);
    // The switch stopped before the new project was added: the library still lists one project.
    EXPECT_EQ(listed->size(), 1u);
}

// One copy is allowed and a protected one already takes that place. The copy a switch has to make
// finds no room, so the switch is refused and the project stays open.
TEST_F(SessionTest, FullRecoveryStopsEverySwitch)
{
    store.max_recovery_copies = 1;
    core::Project other = *store.project;
    other.project_name = "Protected elsewhere";
    ASSERT_TRUE(create_recovery_copy(store, other, REASON_WINDOW_CONFLICT, true));
    std::string id = store.project->id;
    auto switched = create_and_open_project(store, "Blocked");
    ASSERT_FALSE(switched);
    EXPECT_EQ(switched.error(), LibraryError::recovery_full());
    EXPECT_EQ(store.project->id, id);
}

// The backup carries the id of a project the library already has. The import must get a new id, or
// it would overwrite that project's file, whose bytes are compared at the end.
TEST_F(SessionTest, ImportBecomesASeparateProject)
{
    std::string stored_id = store.project->id;
    std::string stored_bytes_before = stored_bytes();
    core::Project same = *store.project;
    same.project_name = "Imported twin";
    auto backup = core::write_backup(same);
    ASSERT_TRUE(backup);

    auto report = import_backup_and_open(store, *backup);
    ASSERT_TRUE(report) << report.error().to_string();
    EXPECT_TRUE(report->empty());
    EXPECT_NE(store.project->id, stored_id);
    EXPECT_EQ(store.project->project_name, "Imported twin");
    EXPECT_EQ(store.revision, 1u);
    EXPECT_EQ(read_library_settings(root).active, store.project->id);
    EXPECT_EQ(test::read_bytes(root / "projects" / (stored_id + ".json")), stored_bytes_before);
}

// A backup imported beside the project it was made from says it is a copy; a name the library
// does not hold stays as it was.
TEST_F(SessionTest, AnImportedCopyOfAProjectOfTheLibraryIsNamedAsACopy)
{
    auto backup = core::write_backup(*store.project);
    ASSERT_TRUE(backup);
    // The same backup is imported twice. The first time "Marsh Book" is taken, so it becomes
    // "Marsh Book (copy)"; the second time both names are taken and the number 2 is added.
    for (const char* expected : { "Marsh Book (copy)", "Marsh Book (copy 2)" }) {
        SCOPED_TRACE(expected);
        auto report = import_backup_and_open(store, *backup);
        ASSERT_TRUE(report) << report.error().to_string();
        EXPECT_EQ(store.project->project_name, expected);
    }
    // A free name is kept even though its "(copy)" form is in use. When the name is taken, the
    // first free form wins: with "(copy)" and "(copy 3)" in use, the gap at 2 is filled.
    EXPECT_EQ(imported_copy_name("Fen", { "Marsh Book", "Fen (copy)" }), "Fen");
    EXPECT_EQ(imported_copy_name("Fen", { "Fen", "Fen (copy)", "Fen (copy 3)" }), "Fen (copy 2)");
}

// Writing a backup does not refuse the image with its script handler; the import is where the HTML
// is cleaned. The removal is reported to the user, and the handler is gone from the opened file.
TEST_F(SessionTest, ImportReportsRemovedHtml)
{
    core::Project unsafe = *store.project;
    std::get<core::File>(unsafe.tree.children.back()).blocks
        = { core::new_block("p", "Hello<img src=x onerror=\"alert(1)\">") };
    auto backup = core::write_backup(unsafe);
    ASSERT_TRUE(backup);
    auto report = import_backup_and_open(store, *backup);
    ASSERT_TRUE(report) << report.error().to_string();
    ASSERT_FALSE(report->empty());
    EXPECT_EQ(report->back(), "Unsafe or unsupported HTML was removed from the imported copy.");
    EXPECT_EQ(file_text().find("onerror"), std::string::npos);
}

// The text is rejected before the switch begins, so the draft is still unsaved and no recovery
// copy has been made.
TEST_F(SessionTest, FailedImportLeavesEverythingAlone)
{
    type("open draft");
    auto count = store.change_count;
    auto report = import_backup_and_open(store, "not json");
    ASSERT_FALSE(report);
    EXPECT_EQ(store.change_count, count);
    EXPECT_TRUE(store.dirty);
    EXPECT_EQ(file_text(), "open draft");
    auto copies = list_recovery_copies(store);
    ASSERT_TRUE(copies);
    EXPECT_TRUE(copies->empty());
}

// A spawner that keeps each worker's body instead of starting it: the test runs it when it likes.
struct HeldWorkers {
    // Filled in step, one entry for each worker asked for, but run_the_one clears the bodies and
    // leaves the names.
    std::vector<std::string> names;
    std::vector<std::function<void()>> bodies;

    SettleSpawner spawner()
    {
        // The returned function holds a pointer to this object, so the object must outlive it. It
        // reports success, which makes the caller believe that a thread has started.
        return [this](std::string name, std::function<void()> body) -> Status {
            names.push_back(std::move(name));
            bodies.push_back(std::move(body));
            return {};
        };
    }

    // Runs the one held body and lets it go, as its thread would end.
    void run_the_one()
    {
        ASSERT_EQ(bodies.size(), 1u);
        // The body is moved out and the list emptied before it runs, so whatever it captured is
        // released when this function returns, as at the end of a thread.
        std::function<void()> body = std::move(bodies.front());
        bodies.clear();
        body();
    }
};

// This is the form of anchor the settling pass leaves alone. The table below has a span with the
// same attribute as an example of one the pass rewrites.
std::string note_anchor(const std::string& id) { return "<sup data-note-id=\"" + id + "\">\u2020</sup>"; }

// Adds to the session fixture what the settling tests need: a project with chosen paragraphs and
// notes, and a restart that opens it from disk, so that it has not been looked over yet.
class SettleTest : public SessionTest {
protected:
    // The open project with the one file's blocks and notes as given.
    core::Project with_file(std::vector<std::string> paragraphs, std::vector<std::string> note_ids) const
    {
        // Works on a copy, so the open project stays as it is until restart_on stores the result.
        core::Project project = *store.project;
        // The last child of the tree must be a file; std::get throws if it is anything else.
        core::File& file = std::get<core::File>(project.tree.children.back());
        file.blocks.clear();
        for (const std::string& paragraph : paragraphs)
            file.blocks.push_back(core::new_block("p", paragraph));
        std::vector<core::Note> notes;
        for (const std::string& id : note_ids)
            notes.push_back(core::Note { id, "footnote", "A note." });
        file.notes = std::move(notes);
        return project;
    }

    // Stores the project as the next revision and starts again on it, as the window does.
    void restart_on(const core::Project& project)
    {
        // The revision has to be read before the store is emptied on the next line, since the new
        // store learns it from this file.
        ASSERT_TRUE(write_project_file(root, project, store.revision + 1));
        store = LibraryStore {};
        store = make_store();
        open_active_project(store);
        ASSERT_TRUE(store.project) << store.error.value_or("");
        // The look has work to do only on an Unchecked project, so a test starting from a settled
        // one would prove nothing.
        ASSERT_EQ(store.project_state, core::ProjectState::Unchecked);
    }
};

// The outcome from the worker must equal what state_of_valid_project finds when called directly.
// In two cases that outcome is Unchecked, the same as before the look, so the result of
// collect_settled_state is what shows that an outcome has arrived.
TEST_F(SettleTest, TheLookOverTheBookRunsOnItsWorkerAndLandsAsInPlace)
{
    struct Case {
        const char* name;
        std::vector<std::string> paragraphs;
        std::vector<std::string> notes;
        core::ProjectState state;
    };
    const Case cases[] = {
        { "without notes", { "Seven." }, {}, core::ProjectState::Settled },
        { "notes in anchor order", { "Seven." + note_anchor("q1") + note_anchor("q2") }, { "q1", "q2" }, core::ProjectState::Settled },
        { "notes out of anchor order", { "Seven." + note_anchor("q2") + note_anchor("q1") }, { "q1", "q2" }, core::ProjectState::Unchecked },
        { "an anchor the pass rewrites", { "<span data-note-id=\"q1\">x</span>" }, { "q1" }, core::ProjectState::Unchecked },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart_on(with_file(c.paragraphs, c.notes));
        const core::ProjectState in_place = core::state_of_valid_project(*store.project);
        ASSERT_EQ(in_place, c.state);

        HeldWorkers held;
        settle_open_project(store, held.spawner());
        EXPECT_EQ(store.project_state, core::ProjectState::Unchecked) << "the frame's call only hands the look over";
        ASSERT_EQ(held.names, std::vector<std::string> { std::string(SETTLE_THREAD) });
        EXPECT_FALSE(collect_settled_state(store)) << "nothing has come yet";
        // A second frame comes while the first look is still held. It must not ask for another
        // worker, so the count of bodies stays at one.
        settle_open_project(store, held.spawner());
        EXPECT_EQ(held.bodies.size(), 1u) << "the book is looked over once";

        held.run_the_one();
        EXPECT_TRUE(collect_settled_state(store));
        EXPECT_EQ(store.project_state, in_place);
        EXPECT_FALSE(store.settle_look);

        // Where no thread can start, the frame looks itself.
        restart_on(with_file(c.paragraphs, c.notes));
        // This spawner refuses, so the look is finished within the call. The state is set at once,
        // and there is nothing left to collect.
        settle_open_project(store, [](std::string, std::function<void()>) -> Status { return fail("no threads left"); });
        EXPECT_EQ(store.project_state, in_place);
        EXPECT_FALSE(store.settle_look);
        EXPECT_FALSE(collect_settled_state(store));
    }
}

// A long book's look is handed to its worker only once the frames have copied it a slice each;
// the copy holds the whole book, its last document too.
TEST_F(SettleTest, ALongBooksLookIsCopiedASliceAFrame)
{
    // Notes out of anchor order in the last document only: a look at less than the whole book
    // would find it settled.
    core::Project book = with_file({ "Seven." }, {});
    // Adds two documents to the one from with_file. The first has no notes; the second has anchors
    // in the order q2, q1 while its notes are listed as q1, q2.
    for (int d = 0; d < 2; ++d) {
        auto file = core::new_file_node("More");
        file.blocks.push_back(core::new_block("p", d == 0 ? std::string("Eight.") : "Nine." + note_anchor("q2") + note_anchor("q1")));
        if (d == 1)
            file.notes = std::vector<core::Note> { { "q1", "footnote", "A note." }, { "q2", "footnote", "A note." } };
        book.tree.children.push_back(core::ManuscriptNode(std::move(file)));
    }
    restart_on(book);
    ASSERT_EQ(core::state_of_valid_project(*store.project), core::ProjectState::Unchecked);

    HeldWorkers held;
    // A byte a call: one document each.
    EXPECT_TRUE(settle_open_project(store, held.spawner(), {}, 1));
    // The call returns true while there is more to copy. With a budget of one byte, a call still
    // copies one whole document, so the third call finishes the copy, hands it to the worker and
    // returns false.
    EXPECT_TRUE(settle_open_project(store, held.spawner(), {}, 1));
    EXPECT_TRUE(held.bodies.empty()) << "two of the three documents are copied";
    EXPECT_FALSE(settle_open_project(store, held.spawner(), {}, 1));
    held.run_the_one();
    EXPECT_TRUE(collect_settled_state(store));
    // The worker's copy must include the last document to give this outcome, as the other two
    // documents alone would come out as Settled.
    EXPECT_EQ(store.project_state, core::ProjectState::Unchecked);
    EXPECT_FALSE(settle_open_project(store, held.spawner(), {}, 1)) << "the book is looked over once";
    EXPECT_TRUE(held.bodies.empty());

    // A command while the copy is taken settles the book itself: the copy is let go.
    restart_on(book);
    // One document of three has been copied when the edit comes. The next call must drop that
    // partial copy, which no longer matches the project, instead of continuing it.
    EXPECT_TRUE(settle_open_project(store, held.spawner(), {}, 1));
    type("an edit");
    EXPECT_FALSE(settle_open_project(store, held.spawner(), {}, 1));
    EXPECT_TRUE(held.bodies.empty());
    EXPECT_FALSE(store.settle_copy);
}

// An outcome belongs to the exact state that was handed over. Both cases change the store while
// the worker is held, and both leave it Unchecked, so a late Settled that was wrongly accepted
// would be seen.
TEST_F(SettleTest, AnOutcomeForAProjectNoLongerAsLookedAtIsDropped)
{
    // The held look will find the opened project settled; what the store holds by then is not.
    struct Case {
        // The function runs after the look has been handed over and before its outcome is
        // collected.
        const char* name;
        std::function<void()> since;
    };
    const Case cases[] = {
        { "another project opened",
            [this] {
                // The other project's anchors are out of order, so Settled would be a false answer
                // for it. It needs an id of its own to be stored beside the first.
                core::Project other = with_file({ "Seven." + note_anchor("q2") + note_anchor("q1") }, { "q1", "q2" });
                other.id = core::new_uuid_text();
                ASSERT_TRUE(write_project_file(root, other, 1));
                ASSERT_TRUE(open_project(store, other.id));
                ASSERT_EQ(store.project_state, core::ProjectState::Unchecked);
            } },
        { "an edit and its undo",
            [this] {
                // The undo brings back the text that was looked at, but the store has moved on
                // since, so the outcome is dropped here as well.
                type("an edit");
                ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
                ASSERT_EQ(store.project_state, core::ProjectState::Unchecked);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The single anchor and its note agree, so the held look will come out as Settled, which
        // differs from the state expected at the end.
        restart_on(with_file({ "Seven." + note_anchor("q1") }, { "q1" }));
        HeldWorkers held;
        settle_open_project(store, held.spawner());
        c.since();
        held.run_the_one();
        (void)collect_settled_state(store);
        EXPECT_EQ(store.project_state, core::ProjectState::Unchecked);
        EXPECT_FALSE(store.settle_look);
    }
}

// The open project already has its file in the library. Adding it again must fail and not replace
// what is stored.
TEST_F(SessionTest, AddingAProjectWhoseFileExistsFails)
{
    auto added = add_project_file(store, *store.project);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().to_string(), "A project with this id already exists.");
}

// A second process opening the library gets AlreadyOpen while this one keeps working.
TEST_F(SessionTest, SecondProcessFindsTheLibraryOpen)
{
    // The child is a copy of this process and tries to lock the same folder; its exit code carries
    // the answer back, with 0 for the expected error.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto second = lock_library(root);
        // _exit ends the child without running exit handlers or static destructors, so it does not
        // go on with the test program's own shutdown.
        _exit(!second && second.error() == LibraryError::already_open() ? 0 : 1);
    }
    int status = 0;
    pid_t done = 0;
    // Waits without blocking, for at most 1000 polls of 10 ms, or about ten seconds, so a child
    // that hangs cannot hang the whole test run.
    for (int polls = 0; polls < 1000 && done == 0; ++polls) {
        done = waitpid(child, &status, WNOHANG);
        if (done == 0)
            std::this_thread::sleep_for(10ms);
    }
    if (done == 0) {
        kill(child, SIGKILL);
        // A killed child still has to be waited for, or it would remain as a zombie process.
        waitpid(child, &status, 0);
        FAIL() << "the child did not finish";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The refused attempt of the child must not have cost this process its hold on the library: an
    // edit and a save still reach the file.
    type("still mine");
    ASSERT_TRUE(save_project_checked(store));
    EXPECT_NE(stored_bytes().find("still mine"), std::string::npos);
}

// Runs the development program as a separate process while the fixture's store is still open, so
// listing must work beside a running session. The expected line is the id, the name and the
// revision, separated by tabs.
TEST_F(SessionTest, DevCommandListsTheLibrary)
{
    std::string command = std::string(MIREFOLD_DEV_BIN) + " library " + root.string() + " list";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    std::size_t n;
    // The output is read to its end before the pipe is closed, and may arrive in several parts, so
    // each part is appended by its own length.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // pclose gives a wait status and not the plain exit code, so the code has to be taken out with
    // WEXITSTATUS.
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out, store.project->id + "\tMarsh Book\t" + std::to_string(store.revision) + "\n");
}

}
}
