#pragma once

#include "platform/fs.hpp"
#include "platform/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::crash {

// One change to the data folder as the platform layer reported it, or the mark of a call that
// returned success. Paths are relative to the data folder, with "/" between names; the data folder
// itself is "".
struct TraceEvent {
    enum class Kind : std::uint8_t { CreateFile, Write, SyncFile, SyncDirectory, Rename, Remove, MakeDirectory, Acknowledge };
    Kind kind = Kind::CreateFile;
    std::string path;
    // Rename: the new name.
    std::string to;
    // CreateFile: a file already at the path is emptied.
    bool truncate = false;
    std::uint64_t offset = 0;
    std::string bytes;
    // Acknowledge: the index of the acknowledgement.
    std::size_t ack = 0;
};

// What a call that returned success promised the writer: what the next start must find.
struct Acknowledgement {
    enum class Kind : std::uint8_t { ProjectSaved, GoalSet, RecoveryKept };
    Kind kind = Kind::ProjectSaved;
    std::string project_id;
    // ProjectSaved: the revision and the file's bytes. RecoveryKept: the copy's content.
    std::uint64_t revision = 0;
    std::string content;
    std::int64_t goal = 0;
};

// A path of the data folder and, for a file, its bytes.
struct StoredEntry {
    std::string path;
    std::optional<std::string> content;
};

struct Trace {
    // The data folder when recording began, all of it taken to be on disk already.
    std::vector<StoredEntry> initial;
    std::vector<TraceEvent> events;
    std::vector<Acknowledgement> acks;
    // Calls the model cannot follow, such as a rename out of the data folder.
    std::vector<std::string> problems;
};

// Records every change that the platform layer makes inside one data folder while it is installed.
// Every file-system call of the store goes through that layer, so nothing the store does is missed;
// the replayer checks this by comparing its own end state with the real folder.
class Recorder final : public platform::FsTestHook {
public:
    // `initial` is the data folder as it stands (scan_folder).
    Recorder(std::filesystem::path data_dir, std::vector<StoredEntry> initial);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void changed(const platform::FsChange& change) override;
    std::optional<platform::IoError> directory_sync_failure(const std::filesystem::path& dir) override;

    void acknowledge(Acknowledgement ack);
    // The next flush of this folder (relative to the data folder) fails with EIO instead.
    void fail_next_directory_sync(std::string folder);
    // Stops recording and hands the trace over.
    Trace finish();

private:
    std::optional<std::string> relative(const std::filesystem::path& path) const;

    std::filesystem::path m_data_dir;
    std::mutex m_mutex;
    Trace m_trace;
    std::optional<std::string> m_failing_sync;
    platform::FsTestHook* m_previous = nullptr;
    bool m_installed = false;
};

// Every folder and file below a folder, parents before children.
[[nodiscard]] Result<std::vector<StoredEntry>> scan_folder(const std::filesystem::path& dir);

}
