#include "editor/unit_spelling.hpp"

#include "editor/spelling_spans.hpp"
#include "platform/clock.hpp"
#include "ui/gui_scope.hpp"
#include "document/text_unit.hpp"
#include "ui/window_shell.hpp"

#include <imgui.h>
#include <mutex>

namespace mirefold::editor {

using document::EditorBlock;
using document::EditorDocument;
using document::TextUnit;
using document::unit_exists;

namespace {

using Role = ui::PaletteRole;

// While the suggestions of a menu opened before the checker was ready are awaited, the menu looks
// again this often.
constexpr double SUGGESTION_POLL_SECONDS = 0.05;
constexpr float MENU_PADDING_X = 8;
constexpr float MENU_PADDING_Y = 6;
constexpr float MENU_ROW_GAP = 4;

void draw_underlines(const ui::Galley& galley, ui::Point origin, std::span<const WordSpan> spans, ui::Color32 color)
{
    ImDrawList& list = *ImGui::GetWindowDrawList();
    for (const auto& line : underline_polylines(galley, spans)) {
        std::vector<ImVec2> points;
        points.reserve(line.size());
        for (const auto& p : line)
            points.emplace_back(origin.x + p.x, origin.y + p.y);
        list.AddPolyline(points.data(), static_cast<int>(points.size()), color, ImDrawFlags_None, 1.0f);
    }
}

// A secondary click on a marked word opens its menu; anywhere else it closes any menu.
void open_menu_at_click(std::optional<OpenSpellingMenu>& menu, const EditorDocument& document, const UnitSpellingInput& in,
    std::span<const WordSpan> marked, SharedSpellingState& spelling)
{
    ImVec2 mouse = ImGui::GetIO().MousePos;
    std::size_t at = ui::caret_at(in.galley, mouse.x - in.origin.x, mouse.y - in.origin.y).index;
    auto span = span_at_character(marked, at);
    if (!span) {
        menu.reset();
        return;
    }
    const std::string& text = document.blocks[in.unit.block].units[in.unit.unit].text;
    std::string word = text.substr(span->byte_start, span->byte_end - span->byte_start);
    menu = OpenSpellingMenu { in.widget,
        open_spelling_target(spelling, std::move(word), in.unit, span->char_start, span->char_end, platform::monotonic_millis()) };
}

// The menu's rows; gives the row clicked, if any.
std::optional<SpellingMenuRow> spelling_menu_body(const SpellingTarget& target, const ui::Palette& palette)
{
    ui::StyleVars spacing;
    spacing.push(ImGuiStyleVar_ItemSpacing, ImVec2(MENU_PADDING_X, MENU_ROW_GAP));
    ImGui::Dummy(ImVec2(SPELLING_MENU_MIN_WIDTH, 0));
    std::optional<SpellingMenuRow> chosen;
    for (const auto& row : spelling_menu_rows(target)) {
        ui::IdScope id_scope(static_cast<int>(row.kind) * 64 + static_cast<int>(row.index));
        switch (row.kind) {
        case SpellingRowKind::Suggestion: {
            ui::StyleColors strong;
            strong.push(ImGuiCol_Text, palette[Role::Text]);
            if (ImGui::Selectable(row.text.c_str()))
                chosen = row;
            break;
        }
        case SpellingRowKind::NoSpellings:
            ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(palette[Role::Muted]), "%s", row.text.c_str());
            break;
        case SpellingRowKind::Separator:
            ImGui::Separator();
            break;
        case SpellingRowKind::AddToDictionary:
        case SpellingRowKind::Ignore:
            if (ImGui::Selectable(row.text.c_str()))
                chosen = row;
            break;
        }
    }
    return chosen;
}

// Runs the open menu of this unit: a choice is carried out and closes it; a menu closed by a click
// elsewhere or whose word changed under it is forgotten.
std::optional<StructureEdit> run_spelling_menu(ui::Shell& shell, std::optional<OpenSpellingMenu>& menu, const EditorDocument& document,
    const UnitSpellingInput& in, SharedSpellingState& spelling, const ui::Palette& palette, bool opened)
{
    ui::IdScope id_scope(static_cast<int>(in.widget));
    if (opened)
        ImGui::OpenPopup("##spelling");
    std::optional<StructureEdit> edit;
    bool shown = false;
    {
        // The document column lays its blocks out without spacing; the menu has its own.
        ui::StyleVars padding;
        padding.push(ImGuiStyleVar_WindowPadding, ImVec2(MENU_PADDING_X, MENU_PADDING_Y));
        shown = ImGui::BeginPopup("##spelling", ImGuiWindowFlags_NoSavedSettings);
    }
    if (!shown) {
        menu.reset();
        return edit;
    }
    if (opened)
        shell.request_repaint();
    if (!spelling_target_fits(document, menu->target)) {
        menu.reset();
        ImGui::CloseCurrentPopup();
    } else if (refresh_spelling_target(spelling, menu->target, platform::monotonic_millis())) {
        shell.request_repaint_after(SUGGESTION_POLL_SECONDS);
    }
    if (menu) {
        if (auto row = spelling_menu_body(menu->target, palette)) {
            SpellingMenuOutcome outcome = choose_spelling_row(spelling, menu->target, *row);
            menu.reset();
            ImGui::CloseCurrentPopup();
            if (outcome.replacement)
                edit = *outcome.replacement;
            shell.request_repaint();
        }
    }
    ImGui::EndPopup();
    return edit;
}

}

std::vector<WordSpan> unit_spans_to_mark(SharedSpellingState& spelling, const TextUnit& unit, std::optional<std::size_t> caret)
{
    SpanList spans;
    {
        std::lock_guard lock(spelling.mutex);
        spans = check_spelling_words(spelling.state, unit.text);
    }
    return spans_not_in_list(*spans, caret, collect_flagged_run_offsets(unit.runs));
}

std::vector<std::vector<ui::Point>> underline_polylines(const ui::Galley& galley, std::span<const WordSpan> spans)
{
    std::vector<std::vector<ui::Point>> lines;
    for (const auto& span : spans) {
        auto edges = galley_char_edges(galley, span.char_start, span.char_end);
        for (const auto& segment : underline_segments(edges))
            if (auto points = zigzag_points(segment); !points.empty())
                lines.push_back(std::move(points));
    }
    return lines;
}

bool spelling_target_fits(const EditorDocument& document, const SpellingTarget& target)
{
    if (!unit_exists(document, target.unit) || target.range_end < target.range_start)
        return false;
    const std::string& text = document.blocks[target.unit.block].units[target.unit.unit].text;
    std::size_t start = document::char_to_byte_offset(text, target.range_start);
    std::size_t end = document::char_to_byte_offset(text, target.range_end);
    return std::string_view(text).substr(start, end - start) == target.word;
}

std::optional<StructureEdit> draw_unit_spelling(ui::Shell& shell, std::optional<OpenSpellingMenu>& menu, const EditorDocument& document,
    const UnitSpellingInput& in, const SpellingHandle& spelling, const ui::Palette& palette)
{
    const EditorBlock& block = document.blocks[in.unit.block];
    const TextUnit& unit = block.units[in.unit.unit];
    switch (spelling_step(spelling != nullptr, block.kind, in.galley.job.text, unit.text)) {
    case SpellingStep::Nothing:
        return std::nullopt;
    case SpellingStep::WaitForLayout:
        shell.request_repaint();
        return std::nullopt;
    case SpellingStep::Underline:
        break;
    }
    std::vector<WordSpan> marked = unit_spans_to_mark(*spelling, unit, in.caret);
    draw_underlines(in.galley, in.origin, marked, palette[Role::Danger]);
    bool opened = false;
    if (in.secondary_click) {
        open_menu_at_click(menu, document, in, marked, *spelling);
        opened = menu && menu->widget == in.widget;
    }
    if (!menu || menu->widget != in.widget)
        return std::nullopt;
    return run_spelling_menu(shell, menu, document, in, *spelling, palette, opened);
}

}
