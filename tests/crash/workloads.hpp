#pragma once

#include "core/model.hpp"
#include "store/library_store.hpp"
#include "trace.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::crash {

// The store used as the application uses it, with each call that returned success marked in the
// recorder's trace together with what it promised.
class Session {
public:
    // Without a recorder nothing is marked.
    Session(std::filesystem::path data_dir, Recorder* recorder);

    // Start-up as the application does it: the library folder under its lock (which sweeps the
    // temporary files), the earlier-edition marker files when asked, then the active project.
    [[nodiscard]] Status start(bool write_markers);
    // Ends the run: the store goes and with it the lock.
    void stop();

    [[nodiscard]] Status import(const core::Project& project);
    // Adds a paragraph to the first manuscript file and saves explicitly.
    [[nodiscard]] Status edit_and_save(int round);
    // Adds a paragraph and lets autosave write it once the pause has passed.
    [[nodiscard]] Status edit_and_autosave(int round);
    [[nodiscard]] Status set_goal(std::int64_t goal);
    // Another window saves a newer revision; the draft's save meets it and keeps the draft as a
    // protected recovery copy.
    [[nodiscard]] Status save_into_conflict(int round);
    // A save whose folder flush after the rename fails: written, not acknowledged.
    [[nodiscard]] Status save_not_yet_durable(int round);

private:
    [[nodiscard]] Status edit(int round);
    [[nodiscard]] Status acknowledge_saved();
    void acknowledge(Acknowledgement ack);

    std::filesystem::path m_data_dir;
    Recorder* m_recorder;
    std::optional<store::LibraryStore> m_store;
    std::shared_ptr<store::MonotonicInstant> m_now;
};

struct Workload {
    std::string name;
    // Makes the data folder the workload starts from; not recorded.
    std::function<Status(const std::filesystem::path& data_dir, const core::Project& project)> prepare;
    std::function<Status(Session& session, const core::Project& project)> run;
};

std::vector<Workload> workloads();

struct WorkloadRun {
    Trace trace;
    // The data folder as the workload left it.
    std::vector<StoredEntry> final_folder;
};

[[nodiscard]] Result<WorkloadRun> run_workload(const Workload& workload, const core::Project& project,
    const std::filesystem::path& data_dir);

}
