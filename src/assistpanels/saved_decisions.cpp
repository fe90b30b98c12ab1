/*
 * Draws the collapsible block of saved decisions whose findings are not already shown as cards. A
 * button flips the open flag in the research state. While the block is open, the stored findings
 * are filtered against the shown fingerprints and drawn as rows, up to a limit that also lives in
 * the state. Rows never change the memory themselves: a click on remove only appends an action to
 * the caller's list.
 */
#include "assistpanels/saved_decisions.hpp"

#include "assistpanels/continuity_widgets.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::assistpanels {

namespace {

// Any word other than the two known ones, an empty one included, reads as "To review".
std::string_view decision_group_label(std::string_view word)
{
    if (word == "intentional")
        return "Intentional";
    if (word == "dismissed")
        return "Dismissed";
    return "To review";
}

void decision_row(ui::Shell& shell, const ui::Palette& p, const continuity::Decision& decision, std::vector<assist::ContinuityPanelAction>& actions)
{
    ImGui::Dummy(ImVec2(0, 8));
    panel_label(shell, decision.title, ui::FACE_BODY_BOLD, p[ui::PaletteRole::Text]);
    hint_text(shell, p,
        fmt::format("{} · Saved revision {}. Evidence changed, checks are paused, or this item is outside the current check. This decision "
                    "is not applied to new evidence.",
            decision_group_label(decision.decision), decision.revision));
    for (const continuity::SavedEvidence& evidence : decision.evidence)
        excerpt_box(shell, p, evidence.excerpt);
    if (!decision.note.empty())
        hint_text(shell, p, "Your note: " + decision.note);
    if (small_button(shell, p, "Remove saved continuity decision").clicked)
        actions.push_back(assist::panel_action::RemoveDecision { decision.fingerprint });
}

}

// The pointers refer into memory.findings, so they hold only while that container stays unchanged;
// use them within the frame and don't store them.
std::vector<const continuity::Decision*> collect_decision_rows(const continuity::AssistantMemory& memory,
    std::span<const std::string> shown_fingerprints)
{
    std::vector<const continuity::Decision*> rows;
    for (const continuity::Decision& decision : memory.findings)
        if (std::find(shown_fingerprints.begin(), shown_fingerprints.end(), decision.fingerprint) == shown_fingerprints.end())
            rows.push_back(&decision);
    return rows;
}

std::string decisions_caption(bool open, std::size_t count)
{
    return fmt::format("{} saved continuity decisions ({})", open ? "Hide" : "Show", count);
}

void draw_continuity_decisions(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p,
    std::span<const std::string> shown_fingerprints, std::vector<assist::ContinuityPanelAction>& actions)
{
    if (!state.memory)
        return;
    const continuity::AssistantMemory& memory = *state.memory;
    ImGui::Dummy(ImVec2(0, 6));
    // The count covers all findings, so it can exceed the rows: with 5 saved and 2 shown as cards,
    // the button says 5 and the list has 3. The flag flips before the test below, so a click takes
    // effect in the same frame.
    if (small_button(shell, p, decisions_caption(state.decisions_open, memory.findings.size())).clicked)
        state.decisions_open = !state.decisions_open;
    if (!state.decisions_open)
        return;
    auto rows = collect_decision_rows(memory, shown_fingerprints);
    std::size_t shown = std::min(rows.size(), state.decisions_shown);
    {
        ui::IdScope id_scope("saved-decisions");
        for (std::size_t i = 0; i < shown; ++i) {
            // Each row repeats the same button caption, so the index keeps the ImGui ids apart.
            ui::IdScope row_id(static_cast<int>(i));
            decision_row(shell, p, *rows[i], actions);
        }
    }
    // A click here raises the limit after the rows were drawn, so the extra ones appear in the
    // next frame.
    if (rows.size() > state.decisions_shown && small_button(shell, p, "Show more saved continuity decisions").clicked)
        state.decisions_shown += 50;
}

}
