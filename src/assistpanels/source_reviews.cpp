/*
 * Draws the list of saved source reviews and turns button clicks into actions for the caller. The
 * prepared rows are read from the research state, and each row shows its decision, the state of
 * its source, the saved excerpt, a note field and its buttons. Note text being edited is kept in
 * the state's draft map by review reference, so it outlives a frame and is what a decision button
 * saves. Until the rows exist, only a waiting line is drawn.
 */
#include "assistpanels/source_reviews.hpp"

#include "assistpanels/continuity_widgets.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::assistpanels {

namespace {

using research::ReviewSourceState;

// Pairs the caption on a button with the word stored as the decision. The stored words must match
// those tested in review_decision_label; "pending" has no case there and falls through to "To
// review".
struct ReviewButton {
    std::string_view caption;
    std::string_view decision;
};

constexpr ReviewButton REVIEW_BUTTONS[] = {
    { "Confirm source review", "confirmed" },
    { "Dismiss source review", "dismissed" },
    { "Mark intentional", "intentional" },
    { "Reopen review", "pending" },
};

continuity::SourceLocation open_target(const research::ResearchSourceRef& ref)
{
    return { ref.kind, ref.id, ref.document_id, ref.board_id };
}

void review_buttons(ui::Shell& shell, const ui::Palette& p, const research::ReviewContext& row, const std::string& note, bool index_current,
    std::vector<assist::ContinuityPanelAction>& actions)
{
    // A changed source still counts as present, so it can be opened and decided on again; only a
    // missing one disables those buttons.
    bool present = row.state != ReviewSourceState::Missing;
    {
        ui::EnabledArea area(present);
        // The target is optional, so it is tested before being dereferenced; a click without one
        // adds no action.
        if (small_button(shell, p, "Open reviewed source").clicked && row.target)
            actions.push_back(assist::panel_action::OpenSource { open_target(*row.target), {} });
    }
    {
        // A decision needs both a present source and a current index. Removal stays outside both
        // enabled areas, so a review of a missing source can still be cleared away.
        ui::EnabledArea area(present && index_current);
        for (const ReviewButton& button : REVIEW_BUTTONS) {
            ImGui::SameLine();
            // The note sent along is the draft from the field, so every decision button, "Reopen
            // review" included, also saves the text typed so far.
            if (small_button(shell, p, button.caption).clicked)
                actions.push_back(assist::panel_action::SaveSourceReview { row.review.ref, note, std::string(button.decision) });
        }
    }
    ImGui::SameLine();
    if (small_button(shell, p, "Remove source review").clicked)
        actions.push_back(assist::panel_action::RemoveSourceReview { row.review.ref });
}

void review_row(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, const research::ReviewContext& row, bool index_current,
    std::vector<assist::ContinuityPanelAction>& actions)
{
    ImGui::Dummy(ImVec2(0, 12));
    panel_label(shell, row.review.label, ui::FACE_ROW_HEADING, p[ui::PaletteRole::Text]);
    hint_text(shell, p, review_decision_label(row.review.decision));
    if (row.state == ReviewSourceState::Missing)
        hint_text(shell, p, "Source removed. This decision is inactive.");
    else if (row.state == ReviewSourceState::Changed)
        hint_text(shell, p, "Source changed. This decision needs another review.");
    excerpt_box(shell, p, row.review.excerpt);
    // The current text is shown under the saved excerpt only for a changed source, so the writer
    // can compare the two before deciding again.
    if (row.state == ReviewSourceState::Changed && row.current_excerpt) {
        hint_text(shell, p, "Current source:");
        excerpt_box(shell, p, *row.current_excerpt);
    }
    ui::small_body_label(shell, p, "Review note (saved with your decision)");
    // try_emplace inserts the saved note only when the reference has no draft yet. On later frames
    // it returns the existing entry, so typed text is not overwritten by the saved note.
    auto [entry, created] = state.review_notes.try_emplace(row.review.ref, row.review.note);
    note_field(shell, "review-note" + row.review.ref, entry->second, 2, NOTE_UNITS, 13, index_current);
    review_buttons(shell, p, row, entry->second, index_current, actions);
}

}

std::string_view review_decision_label(std::string_view decision)
{
    if (decision == "confirmed")
        return "Confirmed by you";
    if (decision == "intentional")
        return "Intentional";
    if (decision == "dismissed")
        return "Dismissed";
    return "To review";
}

bool draw_source_reviews(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, bool index_current,
    std::vector<assist::ContinuityPanelAction>& actions)
{
    ImGui::Dummy(ImVec2(0, 14));
    memory_heading(shell, p, "SOURCE REVIEWS");
    hint_text(shell, p,
        "Use Save source for review beside a search result or evidence passage. Dismissed and intentional records remain here so you can "
        "revisit them.");
    // Rows not yet prepared and an empty list are different cases: the first returns false, the
    // second draws its own line at the end and returns true.
    if (!state.review_rows) {
        hint_text(shell, p, "Opening this project\u2019s saved assistant memory\u2026");
        return false;
    }
    // The rows stay in the state; drawing may add note drafts but never changes them.
    const std::vector<research::ReviewContext>& rows = *state.review_rows;
    std::size_t shown = std::min(rows.size(), state.reviews_shown);
    for (std::size_t i = 0; i < shown; ++i) {
        // Captions repeat from row to row, so the index scope keeps their ImGui ids distinct.
        ui::IdScope id_scope(static_cast<int>(i));
        review_row(shell, state, p, rows[i], index_current, actions);
    }
    if (rows.size() > state.reviews_shown) {
        ImGui::Dummy(ImVec2(0, 6));
        // The enclosing test keeps this unsigned subtraction from wrapping. With 70 rows and a
        // limit of 50 the caption says 20 remaining, and a click makes the limit 100.
        if (small_button(shell, p, fmt::format("Show more source reviews ({} remaining)", rows.size() - state.reviews_shown)).clicked)
            state.reviews_shown += 50;
    }
    if (rows.empty())
        hint_text(shell, p, "No saved source reviews yet.");
    return true;
}

}
