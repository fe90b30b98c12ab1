/*
 * Draws the research column, two collapsible cards with the research panel between them, and
 * carries out what was asked in it. draw_research_window first prepares the frame's data: the
 * entities, the index request, the review rows and the set of saved sources. The column then draws
 * from these, and its parts append their requests to one shared list. That list is applied after
 * the scroll area has closed, so the records being drawn are not changed by it halfway through.
 * The content callbacks run at once, during the call that receives them, and may refer to local
 * variables.
 */
#include "assistpanels/research_window.hpp"

#include "assistpanels/continuity_panel.hpp"
#include "assistpanels/continuity_widgets.hpp"
#include "assistpanels/names_aliases.hpp"
#include "assistpanels/research_panel_view.hpp"
#include "assistpanels/source_reviews.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"

#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::assistpanels {

namespace {

using Role = ui::PaletteRole;

constexpr float CARD_RADIUS = 10;
constexpr float HEADER_HEIGHT = 42;

// Screen y grows downwards. When open, the tip lies 3 above the centre and the ends 2 below, so
// the mark points up; when closed, the signs swap and it points down.
void chevron(ImDrawList& draw, ImVec2 centre, bool open, ui::Color32 color)
{
    float tip = open ? -3.0f : 3.0f, ends = open ? 2.0f : -2.0f;
    ImVec2 points[] = { ImVec2(centre.x - 4, centre.y + ends), ImVec2(centre.x, centre.y + tip), ImVec2(centre.x + 4, centre.y + ends) };
    draw.AddPolyline(points, 3, color, ImDrawFlags_None, 1.6f);
}

// Draws the header for the state it is given and reports the click; changing the flag is left to
// the caller. The button comes first because the hover fill needs its result and must lie beneath
// the title.
bool card_header(ui::Shell& shell, const ui::Palette& p, std::string_view title, bool open, float width)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    bool clicked = ImGui::InvisibleButton("##card-header", ImVec2(width, HEADER_HEIGHT));
    bool hovered = ImGui::IsItemHovered();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ImVec2 max(pos.x + width, pos.y + HEADER_HEIGHT);
    // An open card's body continues below the header, so just the top corners are rounded; a
    // closed card ends here and needs all four.
    if (hovered)
        draw.AddRectFilled(pos, max, p[Role::Subtle], CARD_RADIUS, open ? ImDrawFlags_RoundCornersTop : ImDrawFlags_RoundCornersAll);
    ui::Galley galley = ui::label_galley(shell, title, ui::FACE_BODY, p[Role::Text]);
    ui::paint_galley(shell, galley, pos.x + 16, pos.y + (HEADER_HEIGHT - galley.height) / 2);
    log_drawn(title, { pos.x, pos.y, max.x, max.y }, p[Role::Text], DrawnAs::Button);
    chevron(draw, ImVec2(max.x - 20, pos.y + HEADER_HEIGHT / 2), open, p[Role::Muted]);
    if (open)
        draw.AddLine(ImVec2(pos.x, max.y - 0.5f), ImVec2(max.x, max.y - 0.5f), p[Role::Border], 1);
    return clicked;
}

// Content framed as a card, drawn behind it once its height is known.
void card_frame(const ui::Palette& p, float width, const std::function<void()>& content)
{
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ImVec2 start = ImGui::GetCursorScreenPos();
    // A local splitter, so boxes may sit inside cards that split their own draw list.
    ImDrawListSplitter splitter;
    splitter.Split(&draw, 2);
    splitter.SetCurrentChannel(&draw, 1);
    {
        ui::GroupScope group;
        content();
    }
    // The width is fixed by the caller and the height comes from the closed group. A closed card
    // thus frames its header alone.
    ImVec2 max(start.x + width, ImGui::GetItemRectMax().y);
    splitter.SetCurrentChannel(&draw, 0);
    draw.AddRectFilled(start, max, p[Role::Surface], CARD_RADIUS);
    draw.AddRect(ImVec2(start.x + 0.5f, start.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), p[Role::Border], CARD_RADIUS, 0, 1);
    splitter.Merge(&draw);
}

// The body inside its margins: 16 left and right, 12 above and 14 below.
void card_body(float width, const std::function<void()>& body)
{
    ImVec2 start = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(start.x + 16, start.y + 12));
    {
        ui::GroupScope group;
        RightEdge edge(start.x + width - 16);
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6));
        body();
    }
    // Back at the card's left edge, one item of the full width adds the lower margin. Being a real
    // item, it counts towards the group in card_frame, so the frame is drawn around the margin
    // too.
    ImGui::SetCursorScreenPos(ImVec2(start.x, ImGui::GetItemRectMax().y));
    ImGui::Dummy(ImVec2(width, 14));
}

}

// The header is painted with the flag as it was before the click, while the body follows the new
// value in the same frame.
void draw_collapsible_card(ui::Shell& shell, bool& open, const ui::Palette& p, std::string_view id, std::string_view title,
    const std::function<void()>& body)
{
    float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The scope must surround the header, because the header's button has the same name in each
    // card.
    ui::IdScope id_scope(id);
    card_frame(p, width, [&] {
        if (card_header(shell, p, title, open, width))
            open = !open;
        if (open)
            card_body(width, body);
    });
}

// Without a loaded memory the card shows one sentence and nothing that could edit it. Otherwise
// the sections append their requests to `actions`.
void draw_names_and_aliases(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, std::span<const continuity::EntityEntry> entities,
    bool index_current, std::vector<assist::ContinuityPanelAction>& actions)
{
    if (!state.memory) {
        hint_text(shell, p, MEMORY_UNAVAILABLE);
        return;
    }
    hint_text(shell, p,
        "Saved on this device for this project. Moving a project backup to another device starts fresh assistant memory. These records "
        "never change your manuscript. A review decision records your assessment of a source, rather than proving a story claim.");
    draw_names_section(shell, state, p, entities, actions);
    // A false result ends the card here, without the error line or the rebuild button.
    if (!draw_source_reviews(shell, state, p, index_current, actions))
        return;
    if (!state.memory_error.empty())
        panel_label(shell, state.memory_error, ui::FACE_LABEL, p[Role::Danger]);
    ImGui::Dummy(ImVec2(0, 10));
    {
        // A rebuild can be asked for only while the index at hand matches the project and memory
        // as they are now, so not while a newer one is still due.
        ui::EnabledArea area(index_current);
        if (small_button(shell, p, "Rebuild saved search index").clicked)
            actions.push_back(assist::panel_action::RebuildIndex {});
    }
    hint_text(shell, p, "Rebuilding preserves your alias and review decisions.");
}

void draw_project_memory(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, std::vector<assist::ContinuityPanelAction>& actions,
    const ProjectMemoryInputs& inputs)
{
    // Lives until the function returns, so the spacing of 6 holds between the cards as well as
    // inside the panel's group.
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6));
    std::string title = fmt::format("Quiet continuity checks · {}", assist::continuity_status_label(state.status));
    draw_collapsible_card(shell, state.continuity_open, p, "continuity-card", title,
        [&] { draw_continuity_panel(shell, state, inputs.change_count, p, actions); });
    ImGui::Dummy(ImVec2(0, 6));
    {
        ui::IdScope id_scope("research-panel");
        ui::GroupScope group;
        // Calling an empty std::function would throw, so a column without a panel skips it.
        if (inputs.research_panel)
            inputs.research_panel();
        // A zero-height item as wide as the region gives the group the column's full width, even
        // when the panel is narrow or absent.
        ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, 0));
    }
    ImGui::Dummy(ImVec2(0, 6));
    draw_collapsible_card(shell, state.memory_open, p, "memory-card", "Project memory · names and source reviews",
        [&] { draw_names_and_aliases(shell, state, p, inputs.entities, inputs.index_current, actions); });
}

// A window 800 high gives 704 - 140 = 564. One of 300 would give 124 and is raised to 200, and one
// of 1,100 would give 828 and is lowered to 760.
float research_scroll_height(float window_height)
{
    return std::clamp(window_height * 0.88f - 140.0f, 200.0f, 760.0f);
}

void extend_string_set(SavedSources& set, const std::vector<continuity::Review>& reviews)
{
    for (const continuity::Review& review : reviews)
        set.insert(review.ref);
}

// Takes the action by value so that its strings can be moved out. std::get throws for a kind it
// does not expect, so a third kind of result action needs its own branch before it.
assist::ContinuityPanelAction research_panel_action(ResearchResultAction action)
{
    if (auto* save = std::get_if<result_action::SaveSourceForReview>(&action))
        return assist::panel_action::SaveSourceReview { std::move(save->source_key), "", "pending" };
    research::ResearchSourceRef& source = std::get<result_action::OpenSource>(action).source;
    return assist::panel_action::OpenSource { { std::move(source.kind), std::move(source.id), std::move(source.document_id), std::move(source.board_id) }, {} };
}

namespace {

// The memory card's review rows, built again only when the index or the memory changed.
void refresh_review_rows(assist::ResearchState& state)
{
    // While the card is closed, or the index or memory is absent, the old rows and their key stay
    // as they are. They are compared again once all three conditions hold.
    if (!state.memory_open || !state.panel.index || !state.memory)
        return;
    const research::ResearchIndexResult& index = *state.panel.index;
    // Uses the key of the index actually held, not the one wanted in this frame. The rows are
    // built from that index, so they stay consistent with it while a newer one is pending.
    std::pair key { index.key, state.memory_writes };
    if (state.review_rows && state.review_rows_key == key)
        return;
    // Worked out once and shared by all reviews, instead of searching the index again for each
    // one.
    auto sources = research::review_board_membership(index.passage_index, index.snapshot);
    std::vector<research::ReviewContext> rows;
    rows.reserve(state.memory->reviews.size());
    for (const continuity::Review& review : state.memory->reviews)
        rows.push_back(research::build_review_context(review, sources));
    // Rows and key are stored together after the loop, so the key never describes rows that were
    // not finished.
    state.review_rows = std::move(rows);
    state.review_rows_key = key;
}

}

// Prepares, draws and then applies, in that order. Without research state or a store it draws the
// hint and returns nothing.
std::optional<assist::panel_action::OpenSource> draw_research_window(ui::Shell& shell, const ui::Palette& p, std::optional<assist::ResearchState>& research,
    const store::LibraryStore* store, const assist::ActionTime& time, bool letter, ui::FrameInput* input)
{
    if (!research || !store) {
        hint_text(shell, p, RESEARCH_HELPER_OFF);
        return std::nullopt;
    }
    assist::ResearchState& state = *research;
    ui::StyleVars scroll;
    scroll.push(ImGuiStyleVar_ScrollbarSize, 10.0f).push(ImGuiStyleVar_GrabMinSize, 12.0f);
    // Owned here because the column receives it as a span; it has to outlive the drawing call. It
    // stays empty while the memory card is closed, which saves gathering entities nobody sees.
    std::vector<continuity::EntityEntry> entities;
    if (state.memory_open)
        entities = assist::cached_memory_entities(state, *store);
    // Names the exact input an index must have been built from. A change in any of the four parts
    // makes the index at hand out of date.
    research::ResearchIndexKey key { store->change_count, state.memory_revision, state.index_rebuilds, letter };
    // The state may belong to another project than the one open in the store. Indexing then would
    // mix one project's text with the other's aliases.
    if (store->project && store->project->id == state.project_id)
        research::start_research_index(state.panel, ui::wake_window_thread, *store->project, key,
            state.memory ? state.memory->aliases : std::vector<continuity::SavedAlias> {});
    refresh_review_rows(state);
    // Absent and empty mean different things to the chips. Without a memory the panel receives
    // null and shows no review buttons; a memory without reviews gives an empty set, and the
    // buttons appear.
    std::optional<SavedSources> saved;
    if (state.memory)
        extend_string_set(saved.emplace(), state.memory->reviews);
    // An older index can still be shown while a newer one is pending; this flag tells the column
    // whether the two keys agree.
    bool index_current = state.panel.index && state.panel.index->key == key;
    std::vector<assist::ContinuityPanelAction> actions;
    float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::BeginChild("##research-window", ImVec2(width, research_scroll_height(shell.inner_height())), false);
    // The panel's callback captures locals by reference and runs inside this call, so it must not
    // be stored. Its requests are converted and join the same list as those of the cards, in
    // drawing order.
    draw_project_memory(shell, state, p, actions,
        { store->change_count, entities, index_current, [&] {
             assist::MeaningSearchHandle* meaning = state.meaning ? &*state.meaning : nullptr;
             for (ResearchResultAction& asked :
                 draw_research_panel(shell, p, state.panel, key, false, saved ? &*saved : nullptr, meaning, input))
                 actions.push_back(research_panel_action(std::move(asked)));
         } });
    // ImGui requires this call after BeginChild whatever that returned, so no return may be placed
    // between them.
    ImGui::EndChild();
    // The index is handed over even if it is out of date, or as null if there is none yet.
    return assist::apply_continuity_actions(state, *store, state.panel.index ? &*state.panel.index : nullptr, std::move(actions), time);
}

}
