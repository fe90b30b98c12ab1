#pragma once

// What the writer asks of the continuity panels in a frame, and how those requests reach the assistant memory
// and the checks afterwards.

#include "continuity/findings/findings.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/scan_input.hpp"
#include "assist/continuity_schedule.hpp"
#include "research/research_index.hpp"
#include "store/library_store.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirefold::assist {

inline constexpr std::string_view MEMORY_NOT_SAVED_PREFIX = "Assistant memory was not saved: ";
inline constexpr std::string_view PROJECT_STILL_BEING_READ = "The project is still being read.";
inline constexpr std::string_view DECISION_NOT_SAVED_PREFIX = "Continuity decision was not saved: ";

// What the continuity column's panels ask for while they draw; nothing changes until the list is
// applied after the frame.
namespace panel_action {
struct SetPreferences {
    continuity::Preferences preferences;
};
struct SaveDecision {
    std::string note;
    continuity::Finding finding;
    // "dismissed", "intentional" or "pending".
    std::string decision;
};
struct RemoveDecision {
    std::string fingerprint;
};
struct SaveAlias {
    std::string entity_id;
    std::string name;
    // The key of the saved alias this one replaces.
    std::optional<std::string> correction_key;
    // "confirmed" or "ignored".
    std::string decision;
    bool clear_form = false;
};
struct RemoveAlias {
    std::string entity_id;
    std::string key;
};
struct SaveSourceReview {
    std::string ref;
    std::string note;
    // "confirmed", "dismissed", "intentional" or "pending".
    std::string decision;
};
struct RemoveSourceReview {
    std::string ref;
};
struct RebuildIndex { };
struct RetryChecks { };
struct OpenSource {
    continuity::SourceLocation target;
    // The evidence's matched text, to select once the source is open; empty when there is none.
    std::string target_text;
};
}

using ContinuityPanelAction = std::variant<panel_action::SetPreferences, panel_action::SaveDecision,
    panel_action::RemoveDecision, panel_action::SaveAlias, panel_action::RemoveAlias, panel_action::SaveSourceReview,
    panel_action::RemoveSourceReview, panel_action::RebuildIndex, panel_action::RetryChecks, panel_action::OpenSource>;

// When the actions are applied: the monotonic instant for the check pause and the timestamp text
// stored with a saved record.
struct ActionTime {
    store::MonotonicInstant now {};
    std::string timestamp;
};

// Applies the frame's actions in order. Each memory change works on a copy that is written to the
// project's memory file at once and kept only when that write succeeded; a failure keeps the old
// memory and leaves its sentence in memory_error. Without a loaded memory the memory changes are
// skipped. A source review needs the research index (null while it is being built). Returns the
// last source asked to be opened.
std::optional<panel_action::OpenSource> apply_continuity_actions(assist::ResearchState& state, const store::LibraryStore& store,
                                                                 const research::ResearchIndexResult* index,
                                                                 std::vector<ContinuityPanelAction> actions,
                                                                 const ActionTime& time);

}
