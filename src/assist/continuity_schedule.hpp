#pragma once

// The quiet continuity checks of the open project: when they run on their worker, what they last found, and
// the memory they read.

#include "models/pack_runtime.hpp"
#include "continuity/scan/continuity_worker.hpp"
#include "continuity/entities/entity_registry.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/scan.hpp"
#include "continuity/scan/scan_input.hpp"
#include "assist/meaning_search.hpp"
#include "research/research_index.hpp"
#include "platform/result.hpp"
#include "research/review_excerpts.hpp"
#include "store/library_store.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::assist {

// What the continuity panels show of the quiet checks; stored as one byte.
enum class ContinuityStatus : std::uint8_t {
    Off = 0,
    Paused = 1,
    Unavailable = 2,
    Waiting = 3,
    Checking = 4,
    ReviewAvailable = 5,
    Stopped = 6,
};

std::string_view continuity_status_label(ContinuityStatus status);

// How long the project must rest after its last change before it is checked; an elapsed time equal
// to it sends.
inline constexpr std::chrono::nanoseconds CONTINUITY_PAUSE { 1'800'000'000 };
inline constexpr std::string_view CHECKS_COULD_NOT_START = "The continuity checks could not start.";
inline constexpr std::string_view SETTINGS_UNAVAILABLE_PREFIX = "Saved continuity settings are unavailable: ";
// Cards read for the names and aliases, over all boards.
inline constexpr std::size_t MAX_MEMORY_SOURCE_ENTRIES = 1'000;

// The inputs a check or a result belongs to: the store's change count and the check generation.
struct CheckStamp {
    std::uint64_t change_count = 0;
    std::uint64_t generation = 0;
    friend bool operator==(const CheckStamp&, const CheckStamp&) = default;
};

struct InFlightCheck {
    continuity::CancelToken cancel;
    std::uint64_t request_id = 0;
    CheckStamp stamp;
};

// The memory, or none with the sentence that says why it could not be read.
struct MemoryLoad {
    std::optional<continuity::AssistantMemory> memory;
    std::string failure;
};

// The cards the memory entities were resolved from, with the inputs they were read for.
struct EntitySources {
    std::vector<continuity::CardEntry> entries;
    CheckStamp stamp;
};

// The research window's record of one open project; only the window thread touches it. Dropping it
// cancels the running check and closes both channels, which ends the project's worker.
struct ResearchState {
    ResearchState() = default;
    ResearchState(ResearchState&&) = default;
    ResearchState& operator=(ResearchState&&) = delete;
    ~ResearchState();

    std::optional<std::uint64_t> seen_change_count;
    std::optional<CheckStamp> failure;
    continuity::RequestChannel request_sender;
    continuity::OutcomeChannel result_receiver;
    std::optional<continuity::ScanResult> last_result;
    CheckStamp last_result_stamp;
    std::string project_id;
    std::string error_text;
    std::optional<continuity::AssistantMemory> memory;
    store::MonotonicInstant last_edit {};
    std::uint64_t request_counter = 0;
    std::optional<InFlightCheck> in_flight;
    std::uint64_t check_generation = 0;
    bool pack_available = false;
    ContinuityStatus status = ContinuityStatus::Waiting;

    bool continuity_open = false;
    bool memory_open = false;
    std::string memory_error;
    std::string alias_entity_id;
    std::string alias_name;
    std::optional<std::string> alias_correction_key;
    // The research index key's memory counter: raised by saved and removed aliases only.
    std::uint64_t memory_revision = 0;
    std::uint64_t index_rebuilds = 0;
    // Successful memory writes of any kind; the source-review rows are built for a count of them.
    std::uint64_t memory_writes = 0;

    std::optional<EntitySources> entity_sources;
    std::vector<continuity::EntityEntry> memory_entities;

    // What the continuity panel shows: "all" or one finding group, the review notes being typed by
    // finding fingerprint, and the facts section's search text and length.
    std::string item_filter = "all";
    std::map<std::string, std::string> decision_notes;
    std::string fact_query;
    std::size_t facts_shown = 20;
    bool decisions_open = false;
    std::size_t decisions_shown = 50;
    // The source-review notes being typed by source ref, how many rows are shown, and the rows the
    // research window prepared (none until it has).
    std::map<std::string, std::string> review_notes;
    std::size_t reviews_shown = 50;
    std::optional<std::vector<research::ReviewContext>> review_rows;
    // The index key and memory write count the rows were built for.
    std::optional<std::pair<research::ResearchIndexKey, std::uint64_t>> review_rows_key;

    // The research panel, and the project's meaning-search worker while it runs; dropping the
    // state stops the worker.
    research::ResearchPanelState panel;
    std::optional<MeaningSearchHandle> meaning;
};

// Starts the worker over its two channel ends; an error when its thread cannot start.
using ContinuityWorkerStart = std::function<Status(continuity::RequestChannel, continuity::OutcomeChannel)>;

// What one frame offers the quiet checks.
struct ContinuityFrame {
    bool research_helper = false;
    bool continuity_pack = false;
    const store::LibraryStore* store = nullptr;
    // The focused editor holds typing that has not reached the store yet.
    bool editor_dirty = false;
    const models::ContinuityPackState* pack = nullptr;
    store::MonotonicInstant now {};
};

// The "continuity checks" thread, asking for a repaint whenever it posts.
ContinuityWorkerStart continuity_worker_thread(models::RepaintRequest repaint);

// Reads the project's memory file: a missing file is a fresh memory, an unreadable one no memory
// and the sentence. Never fails.
MemoryLoad load_continuity_settings(const store::LibraryStore& store, std::string_view project_id);

// Once per frame after drawing: keeps one state per open project, takes the worker's outcomes,
// decides the status and sends one request after the pause. Never waits; returns how long until
// the next frame must run, if anything is waiting for time to pass.
std::optional<std::chrono::nanoseconds> poll_continuity_checks(std::optional<ResearchState>& research,
                                                               const ContinuityFrame& frame,
                                                               const ContinuityWorkerStart& start_worker);

// The writer's retry: reads the memory again when it is missing, forgets the failure and ends the
// pause, so the next poll can send at once.
void retry_continuity_check(ResearchState& state, const store::LibraryStore& store, store::MonotonicInstant now);

// How many findings of the latest check wait for the writer's decision (none saved, or "pending"):
// nothing unless the research helper is on and the state exists; 0 unless that check is the
// finished one of the project's current change count and check generation. Without a loaded
// memory every finding counts.
std::optional<std::size_t> pending_review_count(const std::optional<ResearchState>& research, bool research_helper,
                                                std::uint64_t change_count);

// The memory entities for the names and the alias save, rebuilt only when the change count or the
// check generation moved on.
std::vector<continuity::EntityEntry> cached_memory_entities(ResearchState& state, const store::LibraryStore& store);

}
