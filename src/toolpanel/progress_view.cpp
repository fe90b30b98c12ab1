/*
 * Draws the writing progress tab: a wide card with the manuscript's word count, a row of three
 * cards for today, the goal bar with its status line, the goal editor and the collapsible counting
 * rules. The ledger is fetched once through the cache and today's figures are computed once from
 * it, so cards, bar and status line agree within a frame. Saving a goal only appends an action to
 * the caller's list; the text being typed lives in the panel state between frames.
 */
#include "toolpanel/framed_box.hpp"
#include "toolpanel/progress_tools.hpp"
#include "toolpanel/tool_fields.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/formats.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/sections.hpp"
#include "ui/text_field.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <imgui.h>
#include <string>

namespace mirefold::toolpanel {

namespace {

using Role = ui::PaletteRole;

constexpr float SMALL_CARD_HEIGHT = 76;
constexpr float GOAL_FIELD_WIDTH = 104;
constexpr ui::Color32 GOAL_REACHED_GREEN = ui::rgba(0x41, 0x9b, 0x83);

// A small card of the row of figures, or the wide one under it with the larger figure.
enum class CardSize : bool { Small, Wide };

// Lays out icon, value and label from top to bottom at the current cursor. It draws no frame of
// its own, so callers open a FramedBox first and pass the width left inside it.
void stat_card(ui::Shell& shell, std::string_view value, std::string_view icon, std::string_view label, const ui::Palette& p,
    float content_width, CardSize size)
{
    bool wide = size == CardSize::Wide;
    ui::StyleVars vars;
    // Only the vertical spacing is tightened, to 2, which keeps the value and its label close
    // together; the horizontal spacing is carried over from the current style.
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
    float top = ImGui::GetCursorScreenPos().y;
    if (!icon.empty()) {
        ImVec2 at = ImGui::GetCursorScreenPos();
        ui::paint_icon(shell, icon, ui::Rect { at.x, at.y, at.x + 15, at.y + 15 }, p[Role::Accent]);
        // Painting the icon does not move the layout cursor, so the same 15 by 15 area is reserved
        // here; the value would otherwise be drawn over it.
        ImGui::Dummy(ImVec2(15, 15));
    }
    wrapped(shell, value, { ui::FAMILY_SERIF_BOLD, wide ? 30.0f : 20.0f }, p[Role::Text], content_width);
    wrapped(shell, label, ui::FACE_SMALL, p[Role::Muted], content_width);
    float used = ImGui::GetCursorScreenPos().y - top;
    // The 24 stands for the top and bottom margins of 12 in the box around a small card, leaving
    // 52 for content. Content that used 40 is padded by 12, and taller content by nothing, so
    // short cards in the row end level. The filler also keeps the content at full width when its
    // text is narrow.
    float least = wide ? 0.0f : SMALL_CARD_HEIGHT - 24;
    ImGui::Dummy(ImVec2(content_width, std::max(0.0f, least - used)));
}

void writing_progress_section(ui::Shell& shell, float width, const ui::Palette& p, std::int64_t net, std::uint64_t streak,
    std::uint64_t sessions)
{
    // Each box is the content width plus 24 for its margins, and two gaps of 8 lie between the
    // three. A width of 394 gives a content width of 100, boxes of 124 and a row of 388, which
    // stays just inside the section.
    float card = (width - 94) / 3;
    struct Figure {
        std::string_view icon;
        std::string value;
        std::string_view label;
    };
    const Figure figures[] = { { "write", net_words_text(net), "net words today" }, { "flame", std::to_string(streak), "day streak" },
        { "progress", std::to_string(sessions), "sessions today" } };
    ui::StyleVars vars;
    // Fixes the gap that SameLine leaves between boxes at 8, the value the width calculation above
    // counts on.
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(8, ImGui::GetStyle().ItemSpacing.y));
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        if (i > 0)
            ImGui::SameLine();
        // Must be created after SameLine, as its constructor takes the cursor position for its
        // corner. It is destroyed at the end of each pass, which makes the finished box the item
        // that the next SameLine continues from.
        FramedBox box(card + 24, 12, 10, p[Role::Subtle], p[Role::Border]);
        stat_card(shell, figures[i].value, figures[i].icon, figures[i].label, p, card, CardSize::Small);
    }
}

void goal_bar(const ui::Palette& p, float width, float fraction, bool reached)
{
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(at, ImVec2(at.x + width, at.y + 8), p[Role::Subtle], 4);
    // Painted over the track from the same corner: a fraction of 0.25 on a width of 300 fills 75.
    // Nothing is painted for a day at or below zero.
    if (fraction > 0)
        list.AddRectFilled(at, ImVec2(at.x + width * fraction, at.y + 8), reached ? GOAL_REACHED_GREEN : p[Role::Accent], 4);
    ImGui::Dummy(ImVec2(width, 8));
}

void daily_goal_editor(ui::Shell& shell, std::string& goal_text, const ui::Palette& p, std::vector<ToolAction>& actions)
{
    // The padding applies to the text field alone and is popped before the button is drawn.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 11));
    ImGui::SetNextItemWidth(GOAL_FIELD_WIDTH);
    (void)ui::text_field(shell, "##daily-goal", goal_text);
    ImGui::PopStyleVar();
    ImGui::SameLine();
    // The text is parsed only on this click, so half-typed or invalid input can stand in the field
    // without raising a notice.
    if (ui::colored_text_button(shell, p, "Save daily goal", BUTTON_HEIGHT).clicked)
        actions.push_back(daily_goal_action(goal_text));
}

void counting_rules(ui::Shell& shell, float width, const core::Progress& progress, const ui::Palette& p)
{
    ui::collapsible_section(shell, p, ui::SectionKey { "tool-section", "Daily ledger and counting rules" }, "Daily ledger and counting rules",
        ui::StartsOpen::No, [&] {
            wrapped(shell,
                "Progress and goals stay on this device, separate from project backups. Counts include only manuscript text. Letters "
                "and numbers form words; internal apostrophes stay together; hyphens separate words. Formatting and view changes "
                "count as zero.",
                ui::FACE_LABEL, p[Role::Muted], width);
            wrapped(shell,
                "Each app session is counted once per project per local day after a saved change adds or removes words. Imports and "
                "opening projects do not count. Undo, restore and deletion contribute their actual net word change. A streak is "
                "consecutive days with positive net words, ending today or yesterday.",
                ui::FACE_LABEL, p[Role::Muted], width);
            for (const std::string& line : ledger_lines(progress))
                wrapped(shell, line, ui::FACE_LABEL, p[Role::Text], width);
        });
}

}

void draw_progress_tab(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    const core::Progress& progress = cached_progress(state, store);
    core::DayProgress today = progress_at(progress, platform::now_utc());
    // Fills the field from the stored goal only while it has no text yet. Doing this on each frame
    // would overwrite what the user is typing.
    if (!state.goal_text)
        state.goal_text = std::to_string(progress.goal);
    {
        // The inner block closes this box before the row of small cards begins; without it they
        // would be laid out inside the frame.
        FramedBox box(width, 12, 10, p[Role::Subtle], p[Role::Border]);
        stat_card(shell, ui::group_digits(static_cast<std::int64_t>(cached_word_count(state, store))), "", "manuscript words", p,
            width - 26, CardSize::Wide);
    }
    writing_progress_section(shell, width, p, today.net, today.streak, today.session_count);
    gap(4);
    goal_bar(p, width, goal_fraction(today.net, progress.goal), today.goal_met);
    wrapped(shell, goal_status_line(today, progress.goal, store.dirty), ui::FACE_LABEL, p[Role::Text], width);
    ui::small_body_label(shell, p, "Daily word goal");
    daily_goal_editor(shell, *state.goal_text, p, actions);
    counting_rules(shell, width, progress, p);
}

}
