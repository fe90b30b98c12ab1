/*
 * Plans a find and replace, keeps it as a review, and turns an approved review into a command.
 * review_replacement copies the query, options, planned texts and the project's content_modified
 * into the review, so later typing in the panel does not alter what was reviewed. can_apply_review
 * compares that stamp with the project before the button is enabled. Applying or cancelling only
 * appends actions; discard_review_after_actions then reads them and drops the review.
 */
#include "toolpanel/search_replace.hpp"

#include "core/replace.hpp"
#include "core/search.hpp"
#include "ui/formats.hpp"

#include <algorithm>
#include <cstddef>
#include <fmt/format.h>

namespace mirefold::toolpanel {

namespace {

std::string counted(std::uint64_t count, std::string_view one, std::string_view many)
{
    // Only exactly 1 takes the singular, so zero reads "0 matches".
    return fmt::format("{} {}", ui::group_digits(static_cast<std::int64_t>(count)), count == 1 ? one : many);
}

}

std::vector<ui::Choice> replace_scope_choices(const core::Project& project)
{
    std::vector<ui::Choice> choices { { "", "All manuscript documents" } };
    for (const core::File* file : manuscript_documents(project))
        choices.push_back({ file->id, file->title });
    return choices;
}

ReplaceReview review_replacement(const ToolsPanelState& state, const core::Project& project)
{
    std::optional<std::string> scope;
    // The empty value of the "All manuscript documents" choice becomes no scope at all, not a
    // document with an empty id.
    if (!state.replace_scope.empty())
        scope = state.replace_scope;
    auto plan = core::plan_scope_replacement(project, state.search_query, state.replacement_text,
        core::ReplaceOptions { scope, state.match_case, state.whole_words });
    ReplaceReview review { state.search_query, state.replacement_text, project.content_modified, {}, scope, state.match_case,
        state.whole_words, plan.total };
    for (auto& file : plan.files) {
        // The excerpts must be cut before the next statement, which moves both texts out of the
        // plan and into the row.
        auto changes = review_changes(file.before_text, file.after_text, state.search_query, state.replacement_text,
            state.match_case, state.whole_words);
        review.rows.push_back({ std::move(file.title), std::move(file.before_text), file.count, std::move(file.after_text), std::move(changes) });
    }
    return review;
}

std::vector<ReviewChange> review_changes(std::string_view before, std::string_view after, std::string_view query,
    std::string_view replacement, bool match_case, bool whole_words, std::size_t limit)
{
    std::vector<ReviewChange> changes;
    // The text before each match is the same in both, but for the matches already replaced.
    std::ptrdiff_t shift = 0;
    for (core::MatchRange match : core::find_query_matches(before, query, match_case, whole_words)) {
        if (changes.size() == limit)
            break;
        // Matches are found in the old text, so shift carries their positions over to the new one.
        // Replacing "cat" by "horse" in "cat cat" puts the first at 0 and adds 2 to shift, so the
        // second moves from 4 to 6. A shorter replacement makes shift negative, hence the signed
        // sum.
        std::size_t at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(match.start) + shift);
        // Both ends are held within the new text, so the excerpt is never asked for a range past
        // its end.
        core::MatchRange replaced { std::min(at, after.size()), std::min(at + replacement.size(), after.size()) };
        // Cut once here rather than in every frame that draws them: a long replacement makes a long excerpt.
        changes.push_back({ ui::truncate_with_ellipsis(core::match_excerpt(before, match), REVIEW_TEXT_CHARS),
            ui::truncate_with_ellipsis(core::match_excerpt(after, replaced), REVIEW_TEXT_CHARS) });
        // Uses the length of the match itself rather than that of the query.
        shift += static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(match.end - match.start);
    }
    return changes;
}

bool review_is_stale(const ReplaceReview& review, const core::Project& project)
{
    // Any difference counts, whether the stamp is later or earlier.
    return project.content_modified != review.reviewed_modified;
}

bool can_apply_review(const ReplaceReview& review, const core::Project& project)
{
    return !review_is_stale(review, project) && review.total != 0;
}

std::string review_summary(const ReplaceReview& review)
{
    return fmt::format("{} in {}. This will be one undoable project change.", counted(review.total, "occurrence", "occurrences"),
        counted(review.rows.size(), "document", "documents"));
}

std::string review_row_heading(const ReviewRow& row)
{
    return fmt::format("{} · {}", row.title, counted(row.count, "match", "matches"));
}

std::uint64_t review_changes_not_shown(const ReviewRow& row)
{
    // The count is what the replacement changes, so the rest is counted from it, not from the excerpts found.
    return row.count > row.changes.size() ? row.count - row.changes.size() : 0;
}

std::optional<std::string> review_more_line(const ReviewRow& row)
{
    std::uint64_t rest = review_changes_not_shown(row);
    if (rest == 0)
        return std::nullopt;
    return fmt::format("and {} more {}", ui::group_digits(static_cast<std::int64_t>(rest)), rest == 1 ? "match" : "matches");
}

std::string replaced_notice(std::uint64_t total)
{
    return fmt::format("Replaced {}.", counted(total, "occurrence", "occurrences"));
}

void apply_review(const ReplaceReview& review, std::vector<ToolAction>& actions)
{
    // Built from the review alone, not from the panel's current fields. The stamp goes along with
    // the command, and the check for a stale or empty review is left to can_apply_review.
    core::ReplaceText command { review.reviewed_modified, review.query, review.replacement,
        core::ReplaceScope { review.scope, review.match_case, review.whole_words } };
    actions.push_back(tool_action::RunCommand { std::move(command), std::nullopt });
    actions.push_back(tool_action::Notice { replaced_notice(review.total), ConfirmsCommand::Yes });
}

void cancel_review(std::vector<ToolAction>& actions) { actions.push_back(tool_action::Notice {}); }

void discard_review_after_actions(ToolsPanelState& state, const std::vector<ToolAction>& actions)
{
    // The first notice or ReplaceText command ends the review, which covers both Apply and Cancel;
    // other commands leave it open. Call this after the review is drawn, because reset destroys
    // the object that the drawing code refers to.
    for (const ToolAction& action : actions) {
        const auto* run = std::get_if<tool_action::RunCommand>(&action);
        if (std::holds_alternative<tool_action::Notice>(action) || (run && std::holds_alternative<core::ReplaceText>(run->command))) {
            state.replace_review.reset();
            return;
        }
    }
}

}
