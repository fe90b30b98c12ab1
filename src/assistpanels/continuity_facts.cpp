/*
 * Draws the list of story facts with their evidence and the list of suggested names for an entity,
 * redone on each frame. The facts section filters the facts by the query, draws the first part of
 * the matches and offers a button for more. The caller owns the query and the shown count, which
 * carry over between frames. Clicks on evidence and name buttons are not carried out here but
 * appended to the caller's action list.
 */
#include "assistpanels/continuity_facts.hpp"

#include "assistpanels/continuity_widgets.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/sections.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::assistpanels {

namespace {

// Serves both as the count after a new query and as the amount each press of the button adds.
constexpr std::size_t FACTS_STEP = 20;

// Works byte by byte, so letters of several bytes are not folded as whole characters. The lambda
// takes an unsigned char because std::tolower is undefined for negative values other than EOF.
std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Splits at runs of whitespace and lowercases: "  Red  door " gives "red" and "door". A blank
// query gives no words, since a word is added only when it has at least one character.
std::vector<std::string> query_words(std::string_view query)
{
    std::vector<std::string> words;
    std::string low = lower(query);
    std::size_t at = 0;
    while (at < low.size()) {
        while (at < low.size() && std::isspace(static_cast<unsigned char>(low[at])))
            ++at;
        std::size_t end = at;
        while (end < low.size() && !std::isspace(static_cast<unsigned char>(low[end])))
            ++end;
        if (end > at)
            words.push_back(low.substr(at, end - at));
        at = end;
    }
    return words;
}

// The order decides when several cases apply: a reported account is labelled as such even if it
// also has context evidence, and context evidence outranks an author's record.
std::string_view reading_kind(const continuity::StoryFact& fact)
{
    if (fact.evidence.certainty == continuity::EVIDENCE_REPORTED)
        return "Dialogue or reported account";
    if (!fact.context_evidence.empty())
        return "Context-dependent reading";
    if (fact.evidence.certainty == continuity::EVIDENCE_AUTHOR_RECORD)
        return "Your recorded information";
    return "Explicit wording in the source";
}

void evidence_with_button(ui::Shell& shell, const ui::Palette& p, const continuity::Evidence& evidence,
    const continuity::PassageSet* passages, std::vector<assist::ContinuityPanelAction>& actions)
{
    excerpt_box(shell, p, evidence.excerpt);
    if (evidence_chip(shell, p, evidence_location_label(passages, evidence)).clicked)
        actions.push_back(assist::panel_action::OpenSource { evidence.location, evidence.matched_text });
}

void fact_row(ui::Shell& shell, const ui::Palette& p, const continuity::StoryFact& fact, const continuity::PassageSet* passages,
    std::vector<assist::ContinuityPanelAction>& actions)
{
    ImGui::Dummy(ImVec2(0, 8));
    panel_label(shell, fmt::format("{} · {} · {}", fact.subject, fact.kind, fact.value), ui::FACE_ROW_HEADING, p[ui::PaletteRole::Text]);
    if (!fact.time.empty())
        hint_text(shell, p, "Story marker: " + fact.time);
    hint_text(shell, p, reading_kind(fact));
    evidence_with_button(shell, p, fact.evidence, passages, actions);
    // The fact's own evidence comes first, then each passage its reading depends on, with its own
    // excerpt and button.
    for (const continuity::Evidence& context : fact.context_evidence)
        evidence_with_button(shell, p, context, passages, actions);
}

}

std::string evidence_location_label(const continuity::PassageSet* passages, const continuity::Evidence& evidence)
{
    if (passages) {
        auto found = passages->by_ref.find(evidence.ref);
        // The stored position is checked against the passage list before use, and a passage with
        // an empty path falls through to the ref, so the button is not left blank for lack of a
        // path.
        if (found != passages->by_ref.end() && found->second < passages->passages.size()
            && !passages->passages[found->second].path.empty())
            return passages->passages[found->second].path;
    }
    return evidence.ref;
}

// The result points into the given facts, so it must not outlive their storage. It keeps their
// order.
std::vector<const continuity::StoryFact*> filter_readings(std::span<const continuity::StoryFact> facts, std::string_view query)
{
    std::vector<std::string> words = query_words(query);
    std::vector<const continuity::StoryFact*> out;
    for (const continuity::StoryFact& fact : facts) {
        std::string text = lower(fmt::format("{} {} {} {}", fact.subject, fact.kind, fact.value, fact.time));
        // Words match as substrings in any field: "gre mar" finds a fact about Mara with the value
        // Green. With no words the test holds for every fact, which is how an empty query lists
        // them all.
        if (std::all_of(words.begin(), words.end(), [&](const std::string& w) { return text.find(w) != std::string::npos; }))
            out.push_back(&fact);
    }
    return out;
}

void research_readings_section(ui::Shell& shell, const ui::Palette& p, std::string_view project_id, std::string& query,
    std::size_t& shown, const ReadingsInput& input, std::vector<assist::ContinuityPanelAction>& actions)
{
    ui::SectionKey key { "continuity-facts", std::string(project_id) };
    bool open = ui::section_header(shell, p, key, "Facts read by these checks", ui::StartsOpen::No);
    // ImGui reports the rectangle of the last item, so it has to be read right after the header,
    // before another item is drawn.
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    log_drawn("Facts read by these checks", { min.x, min.y, max.x, max.y }, p[ui::PaletteRole::Text], DrawnAs::Button);
    if (!open)
        return;
    {
        hint_text(shell, p,
            "Source-linked readings of supported facts and recorded relationships. Context-dependent readings and reported accounts remain "
            "provisional. Use project search for material these checks do not recognize.");
        panel_label(shell, "Find a fact", ui::FACE_LABEL, p[ui::PaletteRole::Text]);
        // An edit returns to the first 20 matches. This comes before the filtering, so the new
        // text takes effect in the same frame.
        if (ui::single_line_field(shell, "##fact-query", query, { ui::FACE_LABEL, 320, 0 }))
            shown = FACTS_STEP;
        auto matching = filter_readings(input.facts, query);
        std::string count = fmt::format("{} matching records in this view. ", matching.size());
        if (input.cut)
            count += "The fact view is limited to the first 250 records; project search covers the indexed source material.";
        hint_text(shell, p, count);
        // With 45 matches, 20 are drawn at first, then 40, then all 45; the shown count is then 60
        // and the button is gone.
        std::size_t drawn = std::min(shown, matching.size());
        for (std::size_t i = 0; i < drawn; ++i) {
            // Rows repeat the same widgets, and the row number keeps their ImGui ids apart when
            // labels are equal.
            ui::IdScope id_scope(static_cast<int>(i));
            fact_row(shell, p, *matching[i], input.passages, actions);
        }
        if (matching.size() > shown && small_button(shell, p, "Show more fact records").clicked)
            shown += FACTS_STEP;
    }
}

void derived_names_section(ui::Shell& shell, const ui::Palette& p, const continuity::EntityEntry& entity,
    std::vector<assist::ContinuityPanelAction>& actions)
{
    ui::SectionKey key { "alias-suggestions", entity.id };
    ui::collapsible_section(shell, p, key, "Suggested names for " + entity.title, ui::StartsOpen::No, [&] {
        hint_text(shell, p, "Derived from the card title. Shared names remain ambiguous until the question identifies a person.");
        for (const continuity::EntityName& name : entity.names) {
            // Names from other sources are skipped, as only derived ones are suggestions to decide
            // on.
            if (name.source != "derived")
                continue;
            ui::IdScope id_scope(name.name.c_str());
            ui::small_body_label(shell, p, name.name);
            ImGui::SameLine();
            // Both buttons send the same kind of action and differ only in the status, "confirmed"
            // or "ignored". The entity's names are not changed here.
            if (small_button(shell, p, "Confirm " + name.name).clicked)
                actions.push_back(assist::panel_action::SaveAlias { entity.id, name.name, std::nullopt, "confirmed", false });
            ImGui::SameLine();
            if (small_button(shell, p, "Ignore " + name.name).clicked)
                actions.push_back(assist::panel_action::SaveAlias { entity.id, name.name, std::nullopt, "ignored", false });
        }
    });
}

}
