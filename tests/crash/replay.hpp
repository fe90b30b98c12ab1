#pragma once

#include "trace.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mirefold::crash {

// The trace as recorded, or changed to show that the checker can fail.
enum class Variant : std::uint8_t {
    AsRecorded,
    // Every flush of a file or a folder dropped.
    WithoutFlushes,
    // Every project file written in place (emptied, written, flushed) instead of through a
    // temporary file and a rename.
    RewriteInPlace,
    // The flush of the holding folder after each folder made dropped: folders made as they were
    // before folder creation became durable.
    WithoutFolderCreationFlushes,
};

[[nodiscard]] Trace transformed(const Trace& trace, Variant variant);

// One disk state that a power loss could leave, as the folders and files reachable from the data
// folder, parents before children.
struct DiskState {
    std::string key;
    std::vector<StoredEntry> entries;
    // How many acknowledgements were made before the power was lost.
    std::size_t acks = 0;
};

struct ReplayLimits {
    // Most subsets of the changes not yet on disk tried for one prefix of the trace.
    std::size_t subsets_per_prefix = 64;
    std::uint64_t seed = 1;
};

// Every disk state of every prefix of the trace that the model allows, each distinct state of a
// prefix once. Fails when the trace holds a call the model cannot follow, or when the state with
// every change applied is not what the real folder held in the end (when that is given).
[[nodiscard]] Status for_each_crash_state(const Trace& trace, const std::vector<StoredEntry>* final_folder,
    const ReplayLimits& limits, const std::function<void(const DiskState&)>& visit);

// Every content that was put in place at a path by a rename or a write in the trace, or stood
// there at the start: the texts a state may hold there without being torn.
std::map<std::string, std::set<std::string>> contents_put_in_place(const Trace& trace);

}
