#pragma once

// The Tools panel's find and replace, with the review of each change before it is made.

#include "core/model.hpp"
#include "toolpanel/tool_actions.hpp"
#include "toolpanel/tools_state.hpp"
#include "ui/controls.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::toolpanel {

inline constexpr std::string_view STALE_REVIEW_TEXT = "The project changed. Review again.";
// The review box shows each before and after text shortened to this many characters.
inline constexpr std::size_t REVIEW_TEXT_CHARS = 300;
// The review shows this many changes of each document and counts the rest: a common word gives
// thousands, which no writer reads one by one and no frame can lay out.
inline constexpr std::size_t REVIEW_CHANGES_SHOWN = 3;

// The first `limit` matches of `query` in a document's text `before` with the text around it, and
// the same places in its text `after` the replacement, as match excerpts of at most
// REVIEW_TEXT_CHARS characters.
std::vector<ReviewChange> review_changes(std::string_view before, std::string_view after, std::string_view query,
    std::string_view replacement, bool match_case, bool whole_words, std::size_t limit = REVIEW_CHANGES_SHOWN);

// "All manuscript documents" (an empty value), then every manuscript document in tree order.
std::vector<ui::Choice> replace_scope_choices(const core::Project& project);

// The replacement of the query in the chosen scope, planned without changing anything.
ReplaceReview review_replacement(const ToolsPanelState& state, const core::Project& project);

// A review is stale once the project's content changed after it was made.
bool review_is_stale(const ReplaceReview& review, const core::Project& project);

// Whether "Apply reviewed replacement" can be pressed.
bool can_apply_review(const ReplaceReview& review, const core::Project& project);

// "3 occurrences in 2 documents. This will be one undoable project change."
std::string review_summary(const ReplaceReview& review);

// "Chapter · 2 matches".
std::string review_row_heading(const ReviewRow& row);

// How many of a row's replacements the review does not show.
std::uint64_t review_changes_not_shown(const ReviewRow& row);

// "and 154 more matches" under a row whose changes are not all shown; none when they are.
std::optional<std::string> review_more_line(const ReviewRow& row);

// "Replaced 3 occurrences."
std::string replaced_notice(std::uint64_t total);

// Apply: the reviewed replacement as one command, then its confirmation.
void apply_review(const ReplaceReview& review, std::vector<ToolAction>& actions);

// Cancel: an empty notice, which shows nothing but ends the review.
void cancel_review(std::vector<ToolAction>& actions);

// Drops the review once this frame's actions hold a replacement command or any notice.
void discard_review_after_actions(ToolsPanelState& state, const std::vector<ToolAction>& actions);

}
