/*
 * Runs scripted sessions against the library store and records what each one did to the data
 * folder and what it was promised. run_workload prepares a folder, scans it as the starting state,
 * then lets the workload drive a Session while a Recorder is installed. The Session methods call
 * the store, turn its failures into a Status, and after a success put an acknowledgement into the
 * trace. start() has to succeed before the other steps, because they use the open store without
 * checking for it. Store time comes from a clock that moves only when a session step advances it,
 * so autosave does not depend on real waiting.
 */
#include "workloads.hpp"

#include "core/commands.hpp"
#include "core/ids.hpp"
#include "store/atomic_write.hpp"
#include "store/autosave.hpp"
#include "store/legacy_import.hpp"
#include "store/library_error.hpp"
#include "store/library_session.hpp"
#include "store/library_settings.hpp"
#include "store/stored_project.hpp"

#include <fmt/format.h>

namespace mirefold::crash {

namespace {

using namespace std::chrono_literals;

std::string error_text(const store::LibraryError& error) { return error.to_string(); }

// Searches depth first in child order, so a file inside a leading folder wins over a file that
// follows that folder. The result points into the tree and is good only until the tree changes;
// null means that no folder holds a file.
const core::File* first_file(const core::Folder& folder)
{
    for (const auto& child : folder.children) {
        if (const auto* file = std::get_if<core::File>(&child))
            return file;
        if (const auto* found = first_file(std::get<core::Folder>(child)))
            return found;
    }
    return nullptr;
}

// A project that cannot be written gives an empty text, not a partial one.
std::string project_json(const core::Project& project)
{
    std::string text;
    if (!store::write_project_json(project, text))
        return {};
    return text;
}

// Rounds count from 1, so a workload that goes on after this uses saves + 1 as its next round.
// With saves at 0 it stops after the import.
Status first_start_then(Session& session, const core::Project& project, bool markers, int saves)
{
    MF_TRY_STATUS(session.start(markers));
    MF_TRY_STATUS(session.import(project));
    for (int round = 1; round <= saves; ++round)
        MF_TRY_STATUS(session.edit_and_save(round));
    return {};
}

// Runs without a recorder, before recording begins, so the library it leaves belongs to the
// trace's initial state and counts as already on disk.
Status existing_library(const std::filesystem::path& data_dir, const core::Project& project)
{
    Session session(data_dir, nullptr);
    MF_TRY_STATUS(session.start(true));
    MF_TRY_STATUS(session.import(project));
    session.stop();
    return {};
}

Status nothing_to_prepare(const std::filesystem::path&, const core::Project&) { return {}; }

}

Session::Session(std::filesystem::path data_dir, Recorder* recorder)
    : m_data_dir(std::move(data_dir))
    , m_recorder(recorder)
    , m_now(std::make_shared<store::MonotonicInstant>(std::chrono::seconds(1000)))
{
}

Status Session::start(bool write_markers)
{
    auto root = m_data_dir / "library";
    auto lock = store::lock_library(root);
    if (!lock)
        return fail("the library did not open: " + error_text(lock.error()));
    // The clock function holds its own share of the instant instead of pointing at the session. A
    // store made by a later start() reads the same instant, so time goes on across a restart.
    auto now = m_now;
    // The lock moves into the store, which is why resetting the store in stop() also gives up the
    // lock.
    m_store.emplace(store::new_library_store(std::move(*lock), root, store::DEFAULT_MAX_RECOVERY_COPIES,
        store::DEFAULT_MAX_RECOVERY_BYTES, [now] { return *now; }));
    // Comes after the lock is taken and before the project opens. Each start that asks for markers
    // writes them again with a new timestamp, so a restart adds these writes to the trace a second
    // time.
    if (write_markers)
        for (auto marker : { store::PREVIOUS_VERSION_MARKER, store::PREVIOUS_RESEARCH_MARKER, store::PREVIOUS_REVIEWS_MARKER })
            if (auto written = store::write_file_atomic(root / marker, core::now_iso_timestamp()); !written)
                return fail("a marker file was not written: " + written.error().text);
    // The outcome is read from the store's error field. That no project is open is not checked
    // here; edit() refuses that case.
    store::open_active_project(*m_store);
    if (m_store->error)
        return fail("the active project did not open: " + *m_store->error);
    return {};
}

void Session::stop() { m_store.reset(); }

void Session::acknowledge(Acknowledgement ack)
{
    if (m_recorder)
        m_recorder->acknowledge(std::move(ack));
}

// Builds the promised text from the project and revision in memory, not from the disk. It must
// follow the successful save directly: after another edit the memory would hold text that was
// never saved, and the trace would promise it.
Status Session::acknowledge_saved()
{
    auto text = store::project_file_text(*m_store->project, m_store->revision);
    if (!text)
        return fail(text.error());
    acknowledge({ Acknowledgement::Kind::ProjectSaved, m_store->project->id, m_store->revision, std::move(*text), 0 });
    return {};
}

// The project travels as JSON text through the backup import. A successful import is acknowledged
// like a save, with the revision the store then holds.
Status Session::import(const core::Project& project)
{
    auto imported = store::import_backup_and_open(*m_store, project_json(project));
    if (!imported)
        return fail("the import failed: " + error_text(imported.error()));
    return acknowledge_saved();
}

// Changes the project in memory without saving it. The round number is part of the new paragraph,
// so the content of each round can be told apart in a disk state. The clock moves on by 100 ms per
// edit.
Status Session::edit(int round)
{
    if (!m_store->project)
        return fail("no project is open");
    const core::File* file = first_file(m_store->project->tree);
    if (!file)
        return fail("the project has no manuscript file");
    // Works on a copy, since the command takes the whole new block list. The file pointer leads
    // into the store's own project and is not used once the command has been applied.
    auto blocks = file->blocks;
    blocks.push_back(core::new_block("p", fmt::format("Round {}: the fen kept its own counsel, and the heron waited.", round)));
    auto applied = store::apply_project_command(*m_store, core::ReplaceDocument { file->id, std::move(blocks) }, "doc:" + file->id);
    if (!applied)
        return fail("the edit failed: " + error_text(applied.error()));
    *m_now += 100ms;
    return {};
}

Status Session::edit_and_save(int round)
{
    MF_TRY_STATUS(edit(round));
    if (auto saved = store::save_project_checked(*m_store); !saved)
        return fail("the save failed: " + error_text(saved.error()));
    return acknowledge_saved();
}

Status Session::edit_and_autosave(int round)
{
    MF_TRY_STATUS(edit(round));
    // Called before the pause has been added to the clock, autosave must answer true and leave the
    // project dirty. Otherwise the save this step is about would already have happened.
    if (!store::autosave_if_due(*m_store) || !m_store->dirty)
        return fail("autosave ran before the pause");
    *m_now += store::AUTOSAVE_PAUSE;
    (void)store::autosave_if_due(*m_store);
    // The second call's answer is ignored; a clean project together with the Saved state is what
    // proves the save.
    if (m_store->dirty || m_store->save_state != store::SaveState::Saved)
        return fail("autosave did not save: " + m_store->error.value_or(""));
    return acknowledge_saved();
}

Status Session::set_goal(std::int64_t goal)
{
    if (auto set = store::set_daily_goal(*m_store, m_store->project->id, goal); !set)
        return fail("the goal was not set: " + error_text(set.error()));
    acknowledge({ Acknowledgement::Kind::GoalSet, m_store->project->id, 0, {}, goal });
    return {};
}

Status Session::save_into_conflict(int round)
{
    // The other window is played by writing the project file directly, past the open store, whose
    // own revision stays behind. With the store at revision 4 the file becomes revision 5, and the
    // next save from the store meets the conflict.
    core::Project theirs = *m_store->project;
    theirs.project_name += " (saved in another window)";
    auto their_revision = m_store->revision + 1;
    if (auto written = store::write_project_file(m_store->root, theirs, their_revision); !written)
        return fail("the other window's save failed: " + error_text(written.error()));
    auto their_text = store::project_file_text(theirs, their_revision);
    if (!their_text)
        return fail(their_text.error());
    // The other window's save succeeded too, so it is a promise that a later start has to honour.
    acknowledge({ Acknowledgement::Kind::ProjectSaved, theirs.id, their_revision, std::move(*their_text), 0 });

    MF_TRY_STATUS(edit(round));
    // Copied before the save, so that the acknowledgement holds the draft as edited, whatever the
    // save does to the open project.
    core::Project draft = *m_store->project;
    auto saved = store::save_project_checked(*m_store);
    if (saved || saved.error() != store::LibraryError::conflict())
        return fail("the save did not meet the conflict");
    // The conflict result alone does not tell whether the draft was kept; the store's message
    // does, so both are checked before the copy is promised.
    if (m_store->error != std::string(store::CONFLICT_TEXT))
        return fail("the draft was not kept: " + m_store->error.value_or(""));
    acknowledge({ Acknowledgement::Kind::RecoveryKept, draft.id, 0, project_json(draft), 0 });
    return {};
}

Status Session::save_not_yet_durable(int round)
{
    MF_TRY_STATUS(edit(round));
    if (!m_recorder)
        return fail("a failing flush needs the recorder");
    // Set after the edit and directly before the save, so that the save's flush of the projects
    // folder is the one that fails. It covers one flush, which leaves the next save free to
    // succeed.
    m_recorder->fail_next_directory_sync("library/projects");
    auto saved = store::save_project_checked(*m_store);
    // Success here means that the save reported this exact text. Nothing is acknowledged, so the
    // trace holds the writes without a promise about them.
    if (saved || saved.error().to_string() != store::NOT_YET_DURABLE_TEXT)
        return fail("the save did not report that the disk did not confirm it");
    return {};
}

std::vector<Workload> workloads()
{
    return {
        { "existing library, 5 saves", existing_library,
            [](Session& session, const core::Project&) -> Status {
                MF_TRY_STATUS(session.start(true));
                for (int round = 1; round <= 5; ++round)
                    MF_TRY_STATUS(session.edit_and_save(round));
                return {};
            } },
        { "empty data folder: start-up, import, 5 saves", nothing_to_prepare,
            [](Session& session, const core::Project& project) { return first_start_then(session, project, true, 5); } },
        { "the same without the start-up marker files", nothing_to_prepare,
            [](Session& session, const core::Project& project) { return first_start_then(session, project, false, 5); } },
        { "first start, import, autosave after an edit, settings change, save", nothing_to_prepare,
            [](Session& session, const core::Project& project) -> Status {
                // No explicit saves, so the first save after the import is the one autosave makes.
                MF_TRY_STATUS(first_start_then(session, project, true, 0));
                MF_TRY_STATUS(session.edit_and_autosave(1));
                MF_TRY_STATUS(session.set_goal(750));
                return session.edit_and_save(2);
            } },
        { "conflict with its recovery copy, next start, save", nothing_to_prepare,
            [](Session& session, const core::Project& project) -> Status {
                MF_TRY_STATUS(first_start_then(session, project, true, 1));
                MF_TRY_STATUS(session.save_into_conflict(2));
                // The running store holds the library lock, so it has to go before the second
                // start can take the lock.
                session.stop();
                MF_TRY_STATUS(session.start(true));
                return session.edit_and_save(3);
            } },
        { "written but not yet durable, then the next save", nothing_to_prepare,
            [](Session& session, const core::Project& project) -> Status {
                MF_TRY_STATUS(first_start_then(session, project, true, 1));
                MF_TRY_STATUS(session.save_not_yet_durable(2));
                return session.edit_and_save(3);
            } },
    };
}

Result<WorkloadRun> run_workload(const Workload& workload, const core::Project& project, const std::filesystem::path& data_dir)
{
    MF_TRY_STATUS(workload.prepare(data_dir, project));
    // The scan is an argument of the constructor and so is finished before recording begins; it
    // must show the folder without any recorded change.
    Recorder recorder(data_dir, MF_TRY(scan_folder(data_dir)));
    {
        // The session lives only in this block. Its store is closed while the recorder is still
        // installed, so changes made on closing are recorded, and the recorder outlives the
        // session that points to it.
        Session session(data_dir, &recorder);
        MF_TRY_STATUS(workload.run(session, project));
    }
    WorkloadRun run;
    run.trace = recorder.finish();
    // Scanned after the session and the recording have ended, so that it matches the state with
    // every recorded change applied.
    run.final_folder = MF_TRY(scan_folder(data_dir));
    return run;
}

}
