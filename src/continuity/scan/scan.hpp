#pragma once

// One continuity scan of the project: its settings, its result, and the state a later scan starts from.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "continuity/facts/fact_context.hpp"
#include "continuity/facts/story_facts.hpp"
#include "continuity/findings/findings.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/passage_modes.hpp"
#include "continuity/scan/scan_input.hpp"
#include "continuity/scan/source_records.hpp"
#include "continuity/scoring/pack_networks.hpp"
#include "continuity/scoring/pronoun_links.hpp"

namespace mirefold::continuity {

// Above this many passages no state is kept: holding every passage's results would cost more than
// reading them again.
inline constexpr std::size_t MAX_STATE_PASSAGES = 20'000;
inline constexpr std::size_t MAX_REGISTRY_ENTRIES = 4'000;
// How many passages the source loop reads between two looks at the cancel test.
inline constexpr std::size_t CANCEL_STRIDE = 64;

// What the continuity worker hands the scan with every request. Without the model pack every network
// switch is clear and the scan prepares no pairs.
struct ScanSettings {
    // The pack's pronoun linker, called at most once a scan; absent without a pack.
    LinkScorer link_scorer;
    const std::vector<SavedAlias>* saved_aliases = nullptr;
    Preferences preferences;
    NetworkSwitches networks;
};

// What reading one passage gave, kept so that the next scan copies it instead of reading again.
struct SourceCacheEntry {
    std::optional<Fact> open_thread_fact;
    std::string source_digest;
    std::vector<Fact> facts;
    std::vector<AttributeChange> pair_records;
    std::vector<WorldRule> keyed_records;
    std::vector<TravelRule> keyed_pair_records;
    std::uint64_t checked = 0;
    std::uint64_t withheld = 0;
    std::uint64_t sentences_withheld = 0;
    std::uint64_t references_unresolved = 0;
    std::uint64_t references_used = 0;
    // The growth of the reading's running totals, so later passages meet the scan-wide limits and
    // get the fact ids they would get if this one had been read.
    std::uint64_t sentences_examined = 0;
    std::uint64_t fact_ids = 0;
    bool limit_reached = false;
};

// What a completed scan learned, offered to the next scan of the same project.
struct ScanState {
    std::string project_id;
    std::string registry_signature;
    SourceTable source_map;
    PassageReuseMap passage_index;
    std::unordered_map<std::string, SourceCacheEntry> source_cache;
    Preferences preferences;
};

struct ScanResult {
    // In PackNetwork order; absent until the network's answer merge uses an answer.
    std::array<std::optional<NetworkStats>, PACK_NETWORK_COUNT> network_stats;
    std::string project_id;
    std::string content_modified;
    std::vector<StoryFact> story_facts;
    std::vector<Finding> findings;
    // The eye and hair colour network's further findings, each meant to carry a model pair; absent when
    // the scan prepared none.
    std::optional<std::vector<Finding>> colour_candidates;
    // In PackNetwork order. The eye and hair colour slot keeps only its message: its pairs ride on findings.
    std::array<NetworkSlot, PACK_NETWORK_COUNT> network_slots;
    std::uint64_t sources_offered = 0;
    std::uint64_t sources_skipped = 0;
    std::uint64_t total_units = 0;
    std::uint64_t sources_checked = 0;
    std::uint64_t sources_omitted = 0;
    std::uint64_t sources_outside_selection = 0;
    std::uint64_t findings_total = 0;
    std::uint64_t story_facts_total = 0;
    std::uint64_t references_unresolved = 0;
    std::uint64_t references_used = 0;
    std::uint64_t sentences_withheld = 0;
    // Passages whose facts were read in this scan, and those whose cached results were copied.
    std::uint64_t sources_read = 0;
    std::uint64_t sources_reused = 0;
    bool cards_capped = false;
    bool relationships_capped = false;
    bool story_facts_capped = false;
    bool coverage_limited = false;
    std::shared_ptr<const PassageSet> passages;
};

struct ScanCompleted {
    ScanResult result;
    std::optional<ScanState> state;
};

struct ScanCancelled {};

using ScanOutcome = std::variant<ScanCancelled, ScanCompleted>;

// True once the request is stale; called from the scan's own thread only.
using CancelTest = std::function<bool()>;

// One pass over the input: passages, registry, facts (copied from the earlier state for unchanged
// sources), event graph, rule checks, findings and story facts. Only reads its arguments; a cancel
// test that answers true at any cancel point drops everything and gives ScanCancelled.
ScanOutcome run_continuity_scan(const ScanInput& input, const ScanSettings& settings, const ScanState* earlier,
                                const CancelTest& cancelled);

// The refs and documents of the sources that changed against the earlier source map.
struct SourceChanges {
    std::unordered_set<std::string> refs;
    std::unordered_set<std::string> documents;
};

SourceChanges detect_source_changes(const SourceTable& earlier, const SourceTable& current);

}
