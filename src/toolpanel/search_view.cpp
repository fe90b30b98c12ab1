#include "toolpanel/framed_box.hpp"
#include "toolpanel/project_search.hpp"
#include "toolpanel/search_replace.hpp"
#include "toolpanel/snapshots.hpp"
#include "toolpanel/tool_fields.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/font_families.hpp"
#include "ui/formats.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/sections.hpp"
#include "ui/widgets.hpp"

#include <imgui.h>
#include <string_view>

namespace mirefold::toolpanel {

namespace {

using Role = ui::PaletteRole;


void result_card(ui::Shell& shell, const ShownSearchHit& hit, float width, const ui::Palette& p, std::vector<ToolAction>& actions)
{
    FramedBox box(width, 10, 10, p[Role::Surface], p[Role::Border]);
    float inner = width - 22;
    wrapped(shell, hit.entry->title, ui::FACE_BODY_BOLD, p[Role::Text], inner);
    wrapped(shell, search_hit_kind_line(hit), ui::FACE_SMALL, p[Role::Muted], inner);
    wrapped(shell, search_hit_excerpt(hit), { ui::FAMILY_SERIF, 13.5f }, p[Role::Text], inner);
    if (auto target = search_hit_target(hit)) {
        ui::IdScope id_scope(hit.entry->id.c_str());
        // Drawn with the interface's own text, whose fonts have the arrow.
        if (ui::compact_text_button(shell, p, "Go to source \u2192").clicked)
            actions.push_back(*target);
    }
}

// The result cards, each laid out (its excerpt cut, its texts shaped) only while it can be seen: a
// card out of view stands in with the height it had when last drawn at this width, so a frame
// costs the cards on screen, not all 200. A card below the view not drawn yet takes the height of
// the card before it until it is scrolled to.
void result_cards(ui::Shell& shell, const ToolsPanelState& state, const ProjectSearchHits& hits, float width, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    ImGuiStorage& heights = *ImGui::GetStateStorage();
    // Heights are kept per search: another query, option or project state has other cards.
    ui::IdScope changes(static_cast<int>(state.search_hits ? state.search_hits->change_counter : 0));
    ui::IdScope query(std::string_view(state.search_query));
    ui::IdScope options(static_cast<int>(state.match_case) * 2 + static_cast<int>(state.whole_words));
    float guess = 0;
    for (std::size_t i = 0; i < hits.shown.size(); ++i) {
        ui::IdScope card_scope(static_cast<int>(i));
        ImGuiID height_id = ImGui::GetID("height");
        ImGuiID width_id = ImGui::GetID("width");
        float kept = heights.GetFloat(height_id, -1);
        bool measured = kept >= 0 && heights.GetFloat(width_id, -1) == width;
        ImVec2 size(width, measured ? kept : guess);
        bool below_view = ImGui::GetCursorScreenPos().y > ImGui::GetWindowDrawList()->GetClipRectMax().y;
        if ((measured || below_view) && !ImGui::IsRectVisible(size)) {
            ImGui::Dummy(size);
            continue;
        }
        ImGui::BeginGroup();
        result_card(shell, hits.shown[i], width, p, actions);
        ImGui::EndGroup();
        guess = ImGui::GetItemRectSize().y;
        heights.SetFloat(height_id, guess);
        heights.SetFloat(width_id, width);
    }
}

void search_part(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    ui::small_body_label(shell, p, "Search project");
    bool focus = state.focus_search;
    state.focus_search = false;
    text_field(shell, "##search-query", state.search_query, width, focus);
    ImGui::Checkbox("Match case", &state.match_case);
    ImGui::SameLine();
    ImGui::Checkbox("Whole words", &state.whole_words);
    const ProjectSearchHits& hits = project_search_hits(state, store);
    if (state.search_query.empty()) {
        wrapped(shell, SEARCH_HINT, ui::FACE_LABEL, p[Role::Muted], width);
    } else {
        ui::small_text_label(shell, p, search_count_line(hits.total));
        result_cards(shell, state, hits, width, p, actions);
    }
    gap(8);
}

// One document of the review: its heading, the changes shown with the text around each, and the
// count of the rest.
void review_row(ui::Shell& shell, const ReviewRow& row, const ui::Palette& p, float inner)
{
    wrapped(shell, review_row_heading(row), ui::FACE_ROW_HEADING, p[Role::Text], inner);
    // Each change with the text around it: the document's opening would hide what is approved.
    for (const ReviewChange& change : row.changes) {
        wrapped(shell, "Before: " + change.before, ui::FACE_LABEL, p[Role::Muted], inner);
        wrapped(shell, "After: " + change.after, ui::FACE_LABEL, p[Role::Text], inner);
    }
    if (auto more = review_more_line(row))
        wrapped(shell, *more, ui::FACE_LABEL, p[Role::Muted], inner);
}

// The rows of the review, each laid out only while it can be seen: a row out of view stands in
// with the height it had when last drawn at this width, so a frame costs the rows on screen however
// many documents the replacement changes. A row below the view not drawn yet takes the height of
// the row before it until it is scrolled to.
void review_rows(ui::Shell& shell, const ReplaceReview& review, const ui::Palette& p, float inner)
{
    ImGuiStorage& heights = *ImGui::GetStateStorage();
    // Heights are kept per review: another query, replacement, scope or project state has other rows.
    ui::IdScope modified(std::string_view(review.reviewed_modified));
    ui::IdScope query(std::string_view(review.query));
    ui::IdScope replacement(std::string_view(review.replacement));
    ui::IdScope scope(review.scope ? std::string_view(*review.scope) : std::string_view(""));
    ui::IdScope options(static_cast<int>(review.match_case) * 2 + static_cast<int>(review.whole_words));
    float guess = 0;
    for (std::size_t i = 0; i < review.rows.size(); ++i) {
        ui::IdScope row_scope(static_cast<int>(i));
        ImGuiID height_id = ImGui::GetID("height");
        ImGuiID width_id = ImGui::GetID("width");
        float kept = heights.GetFloat(height_id, -1);
        bool measured = kept >= 0 && heights.GetFloat(width_id, -1) == inner;
        ImVec2 size(inner, measured ? kept : guess);
        bool below_view = ImGui::GetCursorScreenPos().y > ImGui::GetWindowDrawList()->GetClipRectMax().y;
        if ((measured || below_view) && !ImGui::IsRectVisible(size)) {
            ImGui::Dummy(size);
            continue;
        }
        ImGui::BeginGroup();
        review_row(shell, review.rows[i], p, inner);
        ImGui::EndGroup();
        guess = ImGui::GetItemRectSize().y;
        heights.SetFloat(height_id, guess);
        heights.SetFloat(width_id, inner);
    }
}

void review_box(ui::Shell& shell, float width, const ReplaceReview& review, const ui::Palette& p, const core::Project& project,
    std::vector<ToolAction>& actions)
{
    FramedBox box(width, 16, 10, p[Role::Surface], p[Role::Border]);
    float inner = box.inner_width();
    wrapped(shell, review_summary(review), ui::FACE_LABEL, p[Role::Text], inner);
    review_rows(shell, review, p, inner);
    if (review_is_stale(review, project))
        wrapped(shell, STALE_REVIEW_TEXT, ui::FACE_LABEL, p[Role::Danger], inner);
    {
        ui::EnabledArea enabled(can_apply_review(review, project));
        if (ui::colored_text_button(shell, p, "Apply reviewed replacement", BUTTON_HEIGHT).clicked)
            apply_review(review, actions);
    }
    ImGui::SameLine();
    if (ui::colored_text_button(shell, p, "Cancel", BUTTON_HEIGHT).clicked)
        cancel_review(actions);
}

void replace_part(ui::Shell& shell, float width, ToolsPanelState& state, const core::Project& project, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    auto choices = replace_scope_choices(project);
    ui::small_body_label(shell, p, "Replace in");
    ui::choice_dropdown(shell, p, "replace-scope", state.replace_scope, choices, width, DROPDOWN_HEIGHT, ui::FACE_LABEL);
    gap(6);
    ui::small_body_label(shell, p, "Replacement text");
    text_field(shell, "##replacement-text", state.replacement_text, width);
    wrapped(shell,
        "Literal text only. Replacement changes manuscript passages, including text split by inline formatting. It leaves titles, "
        "cards, links and URL attributes unchanged. Matches do not cross paragraph or list-item breaks.",
        ui::FACE_LABEL, p[Role::Muted], width);
    {
        ui::EnabledArea enabled(!state.search_query.empty());
        if (ui::colored_text_button(shell, p, "Review replacement", BUTTON_HEIGHT).clicked)
            state.replace_review = review_replacement(state, project);
    }
    if (state.replace_review)
        review_box(shell, width, *state.replace_review, p, project, actions);
}

void snapshot_chosen(ui::Shell& shell, float width, ToolsPanelState& state, const core::File& file, const core::Snapshot& snapshot,
    const ui::Palette& p, std::vector<ToolAction>& actions)
{
    {
        FramedBox box(width, 10, 6, p[Role::Subtle], std::nullopt);
        wrapped(shell, snapshot_preview_text(snapshot), { ui::FAMILY_SERIF, 13 }, p[Role::Text], width - 20);
    }
    if (state.confirm_restore) {
        wrapped(shell, restore_question(snapshot), ui::FACE_LABEL, p[Role::Muted], width);
        if (ui::secondary_icon_button(shell, p, std::nullopt, "Restore reviewed snapshot").clicked)
            restore_snapshot(state, file, snapshot, actions);
    } else if (ui::colored_text_button(shell, p, "Review snapshot restore", BUTTON_HEIGHT).clicked) {
        review_restore(state);
    }
}

void snapshot_body(ui::Shell& shell, float width, ToolsPanelState& state, const core::Project& project, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    wrapped(shell, snapshot_hint(), ui::FACE_LABEL, p[Role::Muted], width);
    const core::File* file = settle_snapshot_file(state, project);
    if (!file) {
        ui::small_text_label(shell, p, "No documents");
        return;
    }
    std::vector<ui::Choice> documents;
    for (const core::File* each : manuscript_documents(project))
        documents.push_back({ each->id, each->title });
    ui::small_body_label(shell, p, "Snapshot document");
    if (ui::choice_dropdown(shell, p, "snapshot-file", state.snapshot_file, documents, width, DROPDOWN_HEIGHT, ui::FACE_LABEL)) {
        pick_snapshot_file(state);
        file = settle_snapshot_file(state, project);
    }
    gap(6);
    ui::small_text_label(shell, p, snapshot_count_line(*file));
    ui::small_body_label(shell, p, "Snapshot name");
    text_field(shell, "##snapshot-name", state.snapshot_name, width);
    if (ui::colored_text_button(shell, p, "Keep document snapshot", BUTTON_HEIGHT).clicked)
        keep_snapshot(state, *file, actions);
    ui::small_body_label(shell, p, "Saved snapshot");
    auto versions = snapshot_version_choices(*file);
    if (ui::choice_dropdown(shell, p, "snapshot-version", state.snapshot_choice, versions, width, DROPDOWN_HEIGHT, ui::FACE_LABEL))
        pick_snapshot_version(state);
    gap(6);
    if (const core::Snapshot* snapshot = chosen_snapshot(state, *file))
        snapshot_chosen(shell, width, state, *file, *snapshot, p, actions);
}

}

void draw_search_tools(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    const core::Project& project = *store.project;
    ui::collapsible_section(shell, p, ui::SectionKey { "tool-section", "Search and replace" }, "Search and replace", ui::StartsOpen::Yes, [&] {
        search_part(shell, width, state, store, p, actions);
        replace_part(shell, width, state, project, p, actions);
        gap(6);
    });
    discard_review_after_actions(state, actions);
    ui::collapsible_section(shell, p, ui::SectionKey { "tool-section", "Document snapshots" }, "Document snapshots", ui::StartsOpen::No, [&] {
        snapshot_body(shell, width, state, project, p, actions);
        gap(6);
    });
}

}
