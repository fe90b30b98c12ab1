/*
 * Draws the continuity card from top to bottom: options, status, a retry button where it applies,
 * then either the current result with its findings or just the saved decisions. It reads
 * ResearchState each frame and never writes to the project memory; changes to preferences,
 * decisions and opened sources leave as entries in the caller's action list. Only view state is
 * edited directly, such as the filter, the notes being typed and the flag that opens the memory. A
 * result is drawn only while its stamp matches the present change count and check generation, so
 * findings for older text disappear as soon as the count moves on.
 */
#include "assistpanels/continuity_panel.hpp"

#include "continuity/memory/memory_edits.hpp"
#include "assistpanels/continuity_facts.hpp"
#include "assistpanels/continuity_options.hpp"
#include "assistpanels/continuity_widgets.hpp"
#include "assistpanels/saved_decisions.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/widgets.hpp"

#include <cmath>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::assistpanels {

namespace {

using Role = ui::PaletteRole;
using continuity::PackNetwork;

// Pairs a checker with the sentence shown when its slot in the scan result carries a message; the
// enum value doubles as the index into network_slots.
struct PackNote {
    PackNetwork network;
    std::string_view sentence;
};

// Names and relations come before knowledge here, unlike the result order.
constexpr PackNote PACK_NOTES[] = {
    { PackNetwork::EyeAndHair, "The continuity pack could not check this scan, so only the built-in checks are shown." },
    { PackNetwork::Ages, "The continuity pack's ages checker could not check this scan, so no age differences are shown." },
    { PackNetwork::Places, "The continuity pack's places checker could not check this scan, so no one is shown in two places at once." },
    { PackNetwork::Weekdays, "The continuity pack's weekdays checker could not check this scan, so no days that don't follow are shown." },
    { PackNetwork::Years, "The continuity pack's years checker could not check this scan, so no ages that don't fit the years are shown." },
    { PackNetwork::NamesAndRelations,
        "The continuity pack's names-and-relations checker could not check this scan, so no changed family relations are shown." },
    { PackNetwork::Knowledge,
        "The continuity pack's knowledge checker could not check this scan, so no first meetings of people who already know each other are "
        "shown." },
    { PackNetwork::LifeAndDeath,
        "The continuity pack's life-and-death checker could not check this scan, so no one is shown acting after their death." },
    { PackNetwork::StatedLimits,
        "The continuity pack's stated-limits checker could not check this scan, so no one is shown reading, writing or swimming after the "
        "manuscript says they can't." },
    { PackNetwork::Objects,
        "The continuity pack's objects checker could not check this scan, so no things used again after they were lost are shown." },
};

constexpr std::string_view PANEL_HINT =
    "Optional checks after you pause typing. Possible issues appear only on the Research button and here; your draft stays untouched. "
    "These checks compare nearby references, recorded facts, relationships, dates, event order and story states. Changing facts need an "
    "explicit story-time marker. Each finding is provisional; read its evidence.";

using ui::space;

// Certainty is tested before the source type, so a story card whose evidence is marked as reported
// reads "Dialogue or reported account" and not "Your story card".
std::string_view source_label(const continuity::Evidence& evidence)
{
    if (evidence.certainty == continuity::EVIDENCE_REPORTED)
        return "Dialogue or reported account";
    if (evidence.certainty == continuity::EVIDENCE_CONTEXT)
        return "Reference context";
    if (evidence.source_type == "link")
        return "Your recorded relationship";
    if (evidence.source_type == "card")
        return "Your story card";
    return "Manuscript passage";
}

void options(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, std::vector<assist::ContinuityPanelAction>& actions)
{
    // The menu works on a copy, so the stored preferences stay untouched until the request is
    // handled. With no memory the defaults stand in, drawn in a disabled area.
    continuity::Preferences before = state.memory ? state.memory->preferences : default_preferences();
    continuity::Preferences edited = before;
    ui::IdScope id_scope("continuity-options-menu");
    ImGui::BeginGroup();
    continuity_options_menu(shell, p, state.memory.has_value(), edited, state.project_id);
    ImGui::EndGroup();
    // Comparing whole values means a request is sent only in a frame where something really
    // changed, and one request carries all the preferences, not just the flipped flag.
    if (edited != before)
        actions.push_back(assist::panel_action::SetPreferences { edited });
}

void evidence_item(ui::Shell& shell, const ui::Palette& p, const continuity::Evidence& evidence, const continuity::PassageSet* passages,
    std::vector<assist::ContinuityPanelAction>& actions)
{
    space(4);
    panel_label(shell, source_label(evidence), ui::FACE_SMALL, p[Role::Muted]);
    excerpt_box(shell, p, evidence.excerpt);
    if (!evidence.note.empty())
        panel_label(shell, evidence.note, ui::FACE_LABEL, p[Role::Muted], 19.0f);
    // The chip shows where the evidence stands, while the click sends both the location and the
    // matched text, so the handler has the wording as well as the place.
    if (evidence_chip(shell, p, evidence_location_label(passages, evidence)).clicked)
        actions.push_back(assist::panel_action::OpenSource { evidence.location, evidence.matched_text });
}

void finding_card(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, const continuity::Finding& finding,
    const continuity::PassageSet* passages, std::vector<assist::ContinuityPanelAction>& actions)
{
    space(8);
    ui::thin_separator(shell, p);
    space(4);
    // The pointer is null both without a memory and when nothing is saved for this fingerprint;
    // either way the finding counts as "pending", the same word the reopen button saves.
    const continuity::Decision* saved = state.memory ? continuity::find_decision(*state.memory, finding.fingerprint) : nullptr;
    std::string_view word = saved ? std::string_view(saved->decision) : std::string_view("pending");
    panel_label(shell, finding.title, { ui::FAMILY_UI_BOLD, 13.5f }, p[Role::Text]);
    if (!finding.message.empty())
        hint_text(shell, p, finding.message);
    if (finding.unconfirmed_identity)
        hint_text(shell, p, "Identity is based on the repeated written name; different people may share it.");
    if (finding.interpreted_reference)
        hint_text(shell, p, "A nearby reference was interpreted; the supporting context is included below.");
    if (finding.reported_account)
        hint_text(shell, p, "Includes dialogue or a reported account. This may be a belief rather than an established fact.");
    if (finding.model_answer)
        hint_text(shell, p, conflict_sentence(finding.model_answer->conflict_probability));
    ui::Color32 decision_color = word == "pending" ? p[Role::Accent] : p[Role::Muted];
    panel_label(shell, decision_label(word, finding.group), ui::FACE_LABEL, decision_color);
    for (const continuity::Evidence& evidence : finding.evidence) {
        // Two pieces of evidence can share a location caption and so the same button id; the
        // address of each element in the vector tells them apart.
        ui::IdScope id_scope(&evidence);
        evidence_item(shell, p, evidence, passages, actions);
    }
    ui::small_body_label(shell, p, "Continuity review note");
    // A note already being typed is kept even when the saved one changes.
    auto [entry, created] = state.decision_notes.try_emplace(finding.fingerprint, saved ? saved->note : std::string());
    // The field edits the string inside decision_notes itself, so typing survives from frame to
    // frame. It must be drawn before the decision buttons, which then send the text including this
    // frame's edit.
    note_field(shell, "continuity-note" + finding.fingerprint, entry->second, 2, NOTE_UNITS, 12, state.memory.has_value());
    continuity_item_menu(shell, p, state.memory.has_value(), actions, finding, entry->second);
}

// Needs last_result to be set, as it is dereferenced without a test; draw_continuity_panel calls
// it only after continuity_result_current has confirmed that.
void current_result(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, std::vector<assist::ContinuityPanelAction>& actions)
{
    const continuity::ScanResult& result = *state.last_result;
    // Each checker is looked at on its own, so several notes can stand above the findings, and a
    // checker without a message adds nothing.
    for (const PackNote& note : PACK_NOTES)
        if (const auto& message = result.network_slots[static_cast<std::size_t>(note.network)].message)
            hint_text(shell, p, fmt::format("{} {}", note.sentence, *message));
    hint_text(shell, p,
        fmt::format("Checked {} of {} source records. {} omitted by safety or size limits; {} outside your selected source types. {}",
            result.sources_checked, result.sources_offered, result.sources_omitted, result.sources_outside_selection,
            result.coverage_limited ? "Coverage is limited; showing at most 100 items." : "Only supported language and records were checked."));
    hint_text(shell, p,
        fmt::format("{} provisional facts identified; {} nearby references used; {} references left unresolved. {} sentences withheld because "
                    "of questions, uncertainty or reporting.",
            result.story_facts_total, result.references_used, result.references_unresolved, result.sentences_withheld));
    space(4);
    filter_continuity_items(shell, p, state.project_id, state.item_filter);
    // This looks at the findings before filtering, so a filter that matches nothing leaves the
    // list blank without claiming that no differences were found.
    if (result.findings.empty())
        hint_text(shell, p, "No differences found by these checks. This is not a full continuity assessment.");
    // Borrowed from the result, which must keep its passage set alive while the cards and the
    // readings section below use the pointer.
    const continuity::PassageSet* passages = result.passages.get();
    for (const continuity::Finding& finding : result.findings) {
        // "all" is the one choice that is not a group name. With "timeline" chosen, a finding of
        // group "attributes" is skipped and only exact matches are drawn.
        if (state.item_filter != "all" && finding.group != state.item_filter)
            continue;
        // Cards repeat the same widgets, so each gets an id scope from its fingerprint; unlike a
        // list position, that does not shift when the filter hides other cards.
        ui::IdScope id_scope(finding.fingerprint.c_str());
        finding_card(shell, state, p, finding, passages, actions);
    }
    space(8);
    research_readings_section(shell, p, state.project_id, state.fact_query, state.facts_shown,
        { result.story_facts, result.story_facts_capped, passages }, actions);
    if (!result.findings.empty() && small_button(shell, p, "Review names and aliases").clicked)
        state.memory_open = true;
    // Collects the fingerprints of all findings, including those the filter hides, so the list
    // handed to the decisions section does not depend on the chosen filter.
    std::vector<std::string> shown;
    shown.reserve(result.findings.size());
    for (const continuity::Finding& finding : result.findings)
        shown.push_back(finding.fingerprint);
    draw_continuity_decisions(shell, state, p, shown, actions);
}

}

continuity::Preferences default_preferences()
{
    return continuity::Preferences {};
}

std::string continuity_status_line(const assist::ResearchState& state)
{
    // Each optional part brings its own spacing, so gaps can double: with an empty error text, the
    // space after the status label's full stop meets the one that starts the sentence on
    // unreadable records.
    std::string joined = fmt::format("{}. {}{}", assist::continuity_status_label(state.status), state.error_text,
        state.memory && state.memory->unreadable_records ? " Some saved review records could not be read." : "");
    std::string out;
    out.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        out.push_back(joined[i]);
        // Keeps the first space of a pair and steps over the second, so "a  b" becomes "a b". A
        // run of three leaves two, because the scan resumes after the skipped one. The length test
        // keeps the look-ahead inside the string.
        if (joined[i] == ' ' && i + 1 < joined.size() && joined[i + 1] == ' ')
            ++i;
    }
    return out;
}

std::string conflict_sentence(double probability)
{
    // Rounds to the nearest whole percent with halves going up: 0.875 gives 87.5 and prints as 88,
    // while 0.874 gives 87.
    return fmt::format("The continuity pack read both passages and judged them to disagree ({}% sure).", std::lround(probability * 100));
}

// The group matters only for "pending", where open threads are reminders and not differences.
// Whatever is neither "pending" nor "intentional" gets the dismissed wording, so a new decision
// word needs its own branch here.
std::string_view decision_label(std::string_view decision, std::string_view group)
{
    if (decision == "pending")
        return group == "openThreads" ? "To review · recorded reminder" : "To review · possible difference";
    if (decision == "intentional")
        return "Marked intentional by you";
    return "Dismissed by you";
}

bool continuity_result_current(const assist::ResearchState& state, std::uint64_t change_count)
{
    // All three must hold. A result stamped at change count 41 stops being current once the count
    // is 42, and a raised check generation retires it even if the text is the same. The status
    // test also hides a matching result while the checks report another state.
    return state.last_result && state.last_result_stamp == assist::CheckStamp { change_count, state.check_generation }
        && state.status == assist::ContinuityStatus::ReviewAvailable;
}

// State is taken by reference for the view members alone; whatever has to be stored is appended to
// actions, and several requests may be added in one frame.
void draw_continuity_panel(ui::Shell& shell, assist::ResearchState& state, std::uint64_t change_count, const ui::Palette& p,
    std::vector<assist::ContinuityPanelAction>& actions)
{
    hint_text(shell, p, PANEL_HINT);
    options(shell, state, p, actions);
    hint_text(shell, p, continuity_status_line(state));
    if (!state.memory_error.empty())
        panel_label(shell, state.memory_error, ui::FACE_LABEL, p[Role::Danger]);
    // The status is tested first, so the button is not even drawn in other states; the call to
    // small_button both draws it and reports the click.
    if ((state.status == assist::ContinuityStatus::Unavailable || state.status == assist::ContinuityStatus::Stopped)
        && small_button(shell, p, "Retry continuity checks").clicked)
        actions.push_back(assist::panel_action::RetryChecks {});
    // Without a current result the saved decisions still appear, with an empty list of shown
    // findings, so they stay reachable while the writer types.
    if (continuity_result_current(state, change_count))
        current_result(shell, state, p, actions);
    else
        draw_continuity_decisions(shell, state, p, {}, actions);
}

}
