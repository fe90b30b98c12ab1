/*
 * Draws the controls around the continuity checks: the preference switches, the decision buttons
 * below a finding and the drop-down that narrows the list. The switches and buttons come from
 * constant tables walked by a loop, so another check type or decision is another row. Nothing is
 * saved here. The options menu edits the caller's preferences in place, the item menu appends a
 * request to the caller's action list, and the filter rewrites the caller's string, which the
 * panel then compares with each finding's group.
 */
#include "assistpanels/continuity_options.hpp"

#include "assistpanels/continuity_widgets.hpp"
#include "ui/gui_scope.hpp"
#include "ui/sections.hpp"
#include "ui/widgets.hpp"

#include <imgui.h>

namespace mirefold::assistpanels {

namespace {

// The member pointer lets one loop bind each checkbox straight to its own bool in whichever
// Preferences object is passed in.
struct CheckOption {
    bool continuity::Preferences::*flag;
    std::string_view label;
};

constexpr CheckOption CHECK_OPTIONS[] = {
    { &continuity::Preferences::parent_names, "Compare parent names" },
    { &continuity::Preferences::birthplaces, "Compare birthplaces" },
    { &continuity::Preferences::contextual_references, "Use nearby context for pronouns" },
    { &continuity::Preferences::relationships, "Compare relationships at the same story time" },
    { &continuity::Preferences::attributes, "Compare descriptions and dated homes" },
    { &continuity::Preferences::timeline, "Check dates, ages, travel and event order" },
    { &continuity::Preferences::plot_states, "Check knowledge, possessions and life states" },
    { &continuity::Preferences::reported_accounts, "Compare dialogue and reported accounts as provisional" },
    { &continuity::Preferences::open_threads, "Remind me about recorded open plot threads" },
    { &continuity::Preferences::include_links, "Include explicitly recorded relationships" },
    { &continuity::Preferences::include_cards, "Include story cards alongside manuscript passages" },
};

// The word is what goes into SaveDecision and what decision_label compares later, so it must match
// there; the caption is only shown, and can be reworded freely.
struct DecisionButton {
    std::string_view word;
    std::string_view caption;
};

constexpr DecisionButton DECISION_BUTTONS[] = {
    { "dismissed", "Dismiss continuity item" },
    { "intentional", "Mark continuity item intentional" },
    { "pending", "Reopen continuity item" },
};

}

std::span<const ui::Choice> continuity_filter_choices()
{
    // Static, because the returned span only points at the vector and must stay valid after the
    // return.
    static const std::vector<ui::Choice> choices {
        { "all", "All check types" },
        { "parentNames", "Parents" },
        { "birthplaces", "Birthplaces" },
        { "relationships", "Relationships" },
        { "attributes", "Descriptions and homes" },
        { "timeline", "Dates and event order" },
        { "plotStates", "Knowledge and story states" },
        { "openThreads", "Recorded open threads" },
    };
    return choices;
}

void continuity_options_menu(ui::Shell& shell, const ui::Palette& p, bool memory_loaded, continuity::Preferences& preferences,
    std::string_view project_id)
{
    ui::EnabledArea area(memory_loaded);
    panel_checkbox(shell, p, "Enable quiet checks for this project", preferences.enabled);
    // Switching the checks off hides the rest in the same frame but leaves the pause flag and the
    // check types as they were, so they come back unchanged.
    if (!preferences.enabled)
        return;
    if (small_button(shell, p, preferences.paused ? "Resume continuity checks" : "Pause continuity checks").clicked)
        preferences.paused = !preferences.paused;
    ui::SectionKey key { "continuity-options", std::string(project_id) };
    ui::collapsible_section(shell, p, key, "Check types and sources", ui::StartsOpen::No, [&] {
        for (const CheckOption& option : CHECK_OPTIONS)
            panel_checkbox(shell, p, option.label, preferences.*option.flag);
    });
}

void continuity_item_menu(ui::Shell& shell, const ui::Palette& p, bool memory_loaded, std::vector<assist::ContinuityPanelAction>& actions,
    const continuity::Finding& finding, const std::string& note)
{
    // The three captions are the same under every finding and small_button builds its id from the
    // caption, so the fingerprint keeps the buttons of different findings apart.
    ui::IdScope id_scope(finding.fingerprint.c_str());
    ImGui::BeginGroup();
    {
        ui::EnabledArea area(memory_loaded);
        bool first = true;
        for (const DecisionButton& button : DECISION_BUTTONS) {
            if (!first)
                ImGui::SameLine();
            first = false;
            if (small_button(shell, p, button.caption).clicked)
                actions.push_back(assist::panel_action::SaveDecision { note, finding, std::string(button.word) });
        }
    }
    ImGui::EndGroup();
}

void filter_continuity_items(ui::Shell& shell, const ui::Palette& p, std::string_view project_id, std::string& item_filter)
{
    ui::small_body_label(shell, p, "Filter continuity items");
    ImGui::SameLine();
    ui::SectionKey key { "continuity-kind", std::string(project_id) };
    // Read before the drop-down is drawn, since drawing it moves the cursor; the logged rectangle
    // repeats the 220 by 30 size passed below and must change with it.
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ui::keyed_choice_dropdown(shell, p, key, item_filter, continuity_filter_choices(), 220, 30, ui::FACE_LABEL);
    log_drawn(ui::dropdown_label(item_filter, continuity_filter_choices()), { pos.x, pos.y, pos.x + 220, pos.y + 30 }, 0, DrawnAs::Button);
}

}
