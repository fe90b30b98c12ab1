#pragma once

// The store of the open library and project: what it holds, what the chrome shows of saving, and the
// saves under way on their own threads.

#include "core/block_html.hpp"
#include "core/model.hpp"
#include "core/progress.hpp"
#include "core/project_state.hpp"
#include "platform/channel.hpp"
#include "platform/fs.hpp"
#include "store/file_text_cache.hpp"
#include "store/library_error.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mirefold::store {

inline constexpr std::uint64_t DEFAULT_MAX_RECOVERY_COPIES = 20;
inline constexpr std::uint64_t DEFAULT_MAX_RECOVERY_BYTES = 104'857'600;
inline constexpr std::uint64_t DEFAULT_UNDO_LIMIT = 80;
inline constexpr std::uint64_t DEFAULT_MERGE_WINDOW_MS = 1'500;

// What the window chrome shows about saving. SaveFailed and WindowConflict switch autosave off
// until an explicit save succeeds or another project is opened.
enum class SaveState : std::uint8_t {
    NoProject = 0,
    Saved = 1,
    Edited = 2,
    Saving = 3,
    SaveFailed = 4,
    WindowConflict = 5,
};

using MonotonicInstant = std::chrono::steady_clock::time_point;
// The store reads time only through this, so tests can drive autosave and undo merging.
using MonotonicClock = std::function<MonotonicInstant()>;

// The project file as this store last put it in place, or as it read it when it opened the
// project. While the file keeps this identity it still holds `revision`, and a save need not read
// it back to learn so.
struct WrittenProjectFile {
    std::string project_id;
    std::uint64_t revision = 0;
    platform::FileIdentity identity;
};

// What a save made on a thread of its own did: the revision written or why not, with what the store
// keeps of it (the file as placed, the text's memory) for the window thread to take back.
struct BackgroundSaveResult {
    LibraryResult<std::uint64_t> written = 0;
    // The project file holds the new revision, but its folder flush failed.
    bool not_yet_durable = false;
    std::optional<WrittenProjectFile> last_written;
    std::string text;
    // The text cache, which the save's thread wrote through, and whether the project's text was
    // made: a text that failed may leave a file's text in the cache as it was before.
    FileTextCache cache;
    bool text_made = false;
};

// A save under way on its own thread, with what the store was when it took the project's text. It
// waits for the thread when it goes, so the thread never outlives the store's lock on the library.
class BackgroundSave {
public:
    struct Taken {
        // The store's change_count, and how many pending progress events went in.
        std::uint64_t change_count = 0;
        std::size_t events = 0;
        MonotonicInstant at {};
        // The manuscript files the save was handed whole: those the text cache did not keep as
        // they were. The others went by their ids alone.
        std::size_t files_copied = 0;
    };

    BackgroundSave(std::future<BackgroundSaveResult> result, Taken taken) : m_result(std::move(result)), m_taken(taken) {}
    BackgroundSave(BackgroundSave&&) noexcept = default;
    BackgroundSave& operator=(BackgroundSave&& other) noexcept
    {
        wait();
        m_result = std::move(other.m_result);
        m_taken = other.m_taken;
        return *this;
    }
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;
    ~BackgroundSave() { wait(); }

    bool done() const { return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // Waits until the thread's result is ready, leaving it to be taken.
    void wait() const
    {
        if (m_result.valid())
            m_result.wait();
    }
    const Taken& taken() const { return m_taken; }
    // Waits for the thread and gives its result, once.
    BackgroundSaveResult take() { return m_result.get(); }

private:

    std::future<BackgroundSaveResult> m_result;
    Taken m_taken;
};

// The state before a step that changed one manuscript file alone: that file, the links and the
// project's modification time. Stepping back swaps them with the project's own, which leaves the
// step holding the state to step forth to.
struct FileStep {
    core::File file;
    std::vector<core::Link> links;
    std::string content_modified;

    bool operator==(const FileStep&) const = default;
};

// A state kept for undo or redo: the whole project, or for a step known to change one file alone,
// what FileStep keeps, which a large project copies far faster.
using HistoryEntry = std::variant<core::Project, FileStep>;

// A change of the store known to have replaced the blocks of one manuscript document and changed
// no other manuscript block: the document's id and the store's change count after it.
struct ReplacedDocument {
    std::string file_id;
    std::uint64_t change_count = 0;

    bool operator==(const ReplacedDocument&) const = default;
};

// Appends `replaced` to a list kept for a reader that may not take it for a while: past this many
// the list starts again, and a reader that then misses a change reads the whole book.
inline constexpr std::size_t REPLACED_DOCUMENTS_KEPT = 256;
inline void note_replaced_document(std::vector<ReplacedDocument>& list, ReplacedDocument replaced)
{
    if (list.size() >= REPLACED_DOCUMENTS_KEPT)
        list.clear();
    list.push_back(std::move(replaced));
}

// The look over the opened book that settle_open_project started on a worker: the store's change it
// looked at, and the channel its worker sends the outcome on once, closing it as it ends.
struct SettleLook {
    std::uint64_t change_count = 0;
    platform::SharedChannel<core::ProjectState> channel;
};

// The copy that look reads, taken a slice a frame before its worker starts: of the store's change
// it was begun at.
struct SettleCopy {
    std::uint64_t change_count = 0;
    core::DocumentsCopier copier;
};

// The handle of the project library: the open project with its history, pending writing progress
// and save bookkeeping. The file operations use only its folder and recovery budget.
struct LibraryStore {
    std::optional<platform::FileLock> lock;
    std::filesystem::path root;
    std::uint64_t max_recovery_copies = DEFAULT_MAX_RECOVERY_COPIES;
    std::uint64_t max_recovery_bytes = DEFAULT_MAX_RECOVERY_BYTES;
    std::vector<HistoryEntry> undo;
    std::vector<HistoryEntry> redo;
    std::optional<std::string> merge_key;
    std::uint64_t merge_at_ms = 0;
    std::uint64_t undo_limit = DEFAULT_UNDO_LIMIT;
    std::uint64_t merge_window_ms = DEFAULT_MERGE_WINDOW_MS;
    std::vector<core::ProgressEvent> pending_progress;
    std::string session_id;
    std::optional<core::Project> project;
    // What the commands may take for granted about `project`: Settled once a command has given it
    // back, Unchecked after an open, an undo or a redo. Code that edits `project` other than through
    // a command sets it back to Unchecked.
    core::ProjectState project_state = core::ProjectState::Unchecked;
    // Opened Unchecked without looking whether it is settled already: settle_open_project looks.
    bool settle_pending = false;
    // That look while its worker is under way; collect_settled_state takes its outcome.
    std::optional<SettleLook> settle_look;
    // The copy for that look while it is being taken.
    std::optional<SettleCopy> settle_copy;
    std::optional<std::string> error;
    MonotonicInstant started {};
    std::optional<MonotonicInstant> first_unsaved_at;
    std::optional<MonotonicInstant> last_edit_at;
    std::uint64_t revision = 0;
    std::uint64_t change_count = 0;
    bool dirty = false;
    SaveState save_state = SaveState::NoProject;
    std::optional<WrittenProjectFile> last_written;
    // The bytes of the last save's text that were not taken from save_text_cache (which the file was
    // written from where it keeps them), kept so that the next one writes into memory already in place.
    std::string save_text;
    // The manuscript files' texts of the last save, so that the next one escapes only what changed.
    // A save on its own thread holds it until its outcome is taken.
    FileTextCache save_text_cache;
    // The files of the open project that save_text_cache keeps as they are now, or that the save
    // under way will keep so: a save on its own thread is handed these by their ids alone. Every
    // change of a file through the store takes its id out, one the store cannot name clears it.
    KeptFiles files_kept_current;
    // The window's save while it is under way; every other save waits for it first.
    std::optional<BackgroundSave> background_save;
    MonotonicClock clock = [] { return std::chrono::steady_clock::now(); };
};

// The store with an empty history, no open project and a new session id; the lock stays held for
// the store's lifetime.
LibraryStore new_library_store(platform::FileLock lock, std::filesystem::path root, std::uint64_t max_recovery_copies,
    std::uint64_t max_recovery_bytes, MonotonicClock clock = {});

}
