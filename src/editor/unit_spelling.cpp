/*
 * Finds the misspelled words of a text unit, draws zigzag underlines below them and runs the menu
 * that a secondary click on one opens. Each frame the unit's text is checked, with the text
 * spelled before it as a hint, so that after an edit just the touched tokens are looked up again.
 * The spelling state is shared and its span cache is read and changed under the state's mutex. The
 * menu remembers a word by unit and character range, and is dropped once that range no longer
 * reads as the word. A chosen replacement is returned as a structure edit, since the document is
 * read-only here.
 */
#include "editor/unit_spelling.hpp"

#include "editor/spelling_spans.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "platform/clock.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "document/text_unit.hpp"
#include "ui/window_shell.hpp"

#include <imgui.h>
#include <algorithm>
#include <cstdint>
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

// The bytes an edit changed, widened to whole white-space separated tokens: the spelling words of
// a text lie inside its tokens, so the words outside the range are those of the text before.
struct EditedTokens {
    std::size_t start = 0;
    // Where the range ends in the text before and in the text after.
    std::size_t old_end = 0;
    std::size_t new_end = 0;
};

// UTF-8 bytes after the first of a character have the form 10xxxxxx.
bool continues_char(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Both texts well-formed UTF-8 and different.
EditedTokens edited_tokens(std::string_view before, std::string_view after)
{
    // For "the cat sat" turned into "the cart sat" the common start is 6 bytes and the common end
    // 5. Widened to whole tokens, the range starts at 4 and ends at 7 in the old text ("cat") and
    // at 8 in the new one ("cart").
    const std::size_t limit = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // Stopping at limit - prefix keeps the common end from overlapping the common start, as it
    // otherwise would when "aa" becomes "aaa".
    while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // Back to just after a white-space character that lies wholly in the common start.
    std::size_t start = prefix;
    while (start > 0) {
        std::size_t from = start - 1;
        while (from > 0 && continues_char(after[from]))
            --from;
        std::size_t end = from;
        char32_t c = core::decode_utf8(after, end);
        // A white-space character reaching past the common start may be a different character in
        // the old text, so it cannot serve as a boundary.
        if (end <= prefix && core::is_unicode_white_space(c))
            break;
        start = from;
    }
    // On to a white-space character that lies wholly in the common end.
    std::size_t stop = after.size() - suffix;
    // Different characters can share their last bytes (é is C3 A9, ũ is C5 A9), so the common end
    // may begin inside a character; decoding has to start at a boundary.
    while (stop < after.size() && continues_char(after[stop]))
        ++stop;
    while (stop < after.size()) {
        std::size_t next = stop;
        if (core::is_unicode_white_space(core::decode_utf8(after, next)))
            break;
        stop = next;
    }
    // What follows stop is the same in both texts, so the old end lies equally far from the end of
    // the old text.
    return { start, before.size() - (after.size() - stop), stop };
}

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
    // The hit test works in the galley's own coordinates, hence the origin taken off the mouse
    // position.
    std::size_t at = ui::caret_at(in.galley, mouse.x - in.origin.x, mouse.y - in.origin.y).index;
    auto span = span_at_character(marked, at);
    if (!span) {
        menu.reset();
        return;
    }
    const std::string& text = document.blocks[in.unit.block].units[in.unit.unit].text;
    // The word is cut out by byte offsets, while the target keeps character offsets, which
    // spelling_target_fits converts again on later frames.
    std::string word = text.substr(span->byte_start, span->byte_end - span->byte_start);
    menu = OpenSpellingMenu { in.widget,
        open_spelling_target(spelling, std::move(word), in.unit, span->char_start, span->char_end, platform::monotonic_millis()) };
}

// The menu's rows; gives the row clicked, if any.
std::optional<SpellingMenuRow> spelling_menu_body(ui::Shell& shell, const SpellingTarget& target, const ui::Palette& palette)
{
    ui::StyleVars spacing;
    spacing.push(ImGuiStyleVar_ItemSpacing, ImVec2(MENU_PADDING_X, MENU_ROW_GAP));
    ImGui::Dummy(ImVec2(SPELLING_MENU_MIN_WIDTH, 0));
    std::optional<SpellingMenuRow> chosen;
    for (const auto& row : spelling_menu_rows(target)) {
        // The selectable rows share the label "row", so this scope is what tells them apart. Kind
        // 2 with index 3 gives 131; the numbers stay distinct while indices are below 64.
        ui::IdScope id_scope(static_cast<int>(row.kind) * 64 + static_cast<int>(row.index));
        switch (row.kind) {
        case SpellingRowKind::Suggestion: {
            ui::StyleColors strong;
            strong.push(ImGuiCol_Text, palette[Role::Text]);
            if (ui::galley_selectable(shell, "row", ui::gui_text_galley(shell, row.text)))
                chosen = row;
            break;
        }
        case SpellingRowKind::NoSpellings: {
            (void)ui::text_label(shell, row.text, ui::current_gui_face(), palette[Role::Muted]);
            break;
        }
        case SpellingRowKind::Separator:
            ImGui::Separator();
            break;
        case SpellingRowKind::AddToDictionary:
        case SpellingRowKind::Ignore:
            if (ui::galley_selectable(shell, "row", ui::gui_text_galley(shell, row.text)))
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
    // OpenPopup and BeginPopup must run under the same id scope, or ImGui would treat the name as
    // two popups.
    if (opened)
        ImGui::OpenPopup("##spelling");
    std::optional<StructureEdit> edit;
    bool shown = false;
    {
        // The document column lays its blocks out without spacing; the menu has its own.
        ui::StyleVars padding;
        // ImGui takes the window padding when the popup begins, so the style can be popped before
        // the rows are drawn.
        padding.push(ImGuiStyleVar_WindowPadding, ImVec2(MENU_PADDING_X, MENU_PADDING_Y));
        shown = ImGui::BeginPopup("##spelling", ImGuiWindowFlags_NoSavedSettings);
    }
    // ImGui has closed the popup, for instance after a click elsewhere. EndPopup may be called
    // just when BeginPopup returned true, hence the early return.
    if (!shown) {
        menu.reset();
        return edit;
    }
    if (opened)
        shell.request_repaint();
    // Checked before the rows are drawn, so a choice can't replace text that has moved or changed.
    // The reset also makes the block below skip the rows, while EndPopup still runs.
    if (!spelling_target_fits(document, menu->target)) {
        menu.reset();
        ImGui::CloseCurrentPopup();
    } else if (refresh_spelling_target(spelling, menu->target, platform::monotonic_millis())) {
        shell.request_repaint_after(SUGGESTION_POLL_SECONDS);
    }
    if (menu) {
        if (auto row = spelling_menu_body(shell, menu->target, palette)) {
            // The target lives inside the menu, so the choice is carried out before the menu is
            // reset.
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

// Gives the spans of the new text by reusing the cached spans of the previous one around the edit.
// It falls back to the ordinary check when the text is cached or unchanged, when the previous text
// has no cached spans, when there is no engine, or when either text is not valid UTF-8, which
// edited_tokens needs. The caller holds the lock on the state.
SpanList respell_edited_text(SpellingState& state, std::string_view text, std::string_view previous)
{
    if (state.span_cache.contains(text) || previous == text)
        return check_spelling_words(state, text);
    auto known = state.span_cache.find(previous);
    const auto engine = state.checker->engine();
    if (known == state.span_cache.end() || !engine || !core::is_valid_utf8(text) || !core::is_valid_utf8(previous))
        return check_spelling_words(state, text);
    EditedTokens edit = edited_tokens(previous, text);
    // Refers into the cache entry, so that entry must stay until the spans after the edit have
    // been copied.
    const std::vector<WordSpan>& before = *known->second;
    std::vector<WordSpan> spans;
    spans.reserve(before.size() + 4);
    // Relies on the cached spans being in text order: everything before the first span at or past
    // the edit is kept with its offsets unchanged.
    auto after = std::ranges::find_if(before, [&](const WordSpan& s) { return s.byte_start >= edit.start; });
    spans.insert(spans.end(), before.begin(), after);
    // The tokens the edit touched, checked in place: their offsets are those of the whole text.
    const std::uint64_t char_start = core::utf8_char_count(text.substr(0, edit.start));
    // The candidates' offsets count from the start of the cut-out piece, so they are moved to
    // whole-text offsets before the check, which is given the whole text.
    std::vector<WordSpan> candidates = spelling_candidates(text.substr(edit.start, edit.new_end - edit.start));
    for (auto& c : candidates) {
        c.char_start += char_start;
        c.char_end += char_start;
        c.byte_start += edit.start;
        c.byte_end += edit.start;
    }
    for (const auto& s : keep_misspelled_spans(candidates, state, *engine, text))
        spans.push_back(s);
    // The words after the edit moved by its length.
    const auto new_chars = static_cast<std::int64_t>(core::utf8_char_count(text.substr(edit.start, edit.new_end - edit.start)));
    const auto old_chars = static_cast<std::int64_t>(core::utf8_char_count(previous.substr(edit.start, edit.old_end - edit.start)));
    // Characters and bytes shift separately: "cafe" turned into "café" moves later words by 0
    // characters and 1 byte. The arithmetic is signed because a deletion gives a negative shift.
    const std::int64_t char_shift = new_chars - old_chars;
    const std::int64_t byte_shift = static_cast<std::int64_t>(edit.new_end) - static_cast<std::int64_t>(edit.old_end);
    for (auto it = std::ranges::find_if(before, [&](const WordSpan& s) { return s.byte_start >= edit.old_end; }); it != before.end(); ++it)
        spans.push_back({ static_cast<std::uint64_t>(static_cast<std::int64_t>(it->char_start) + char_shift),
            static_cast<std::uint64_t>(static_cast<std::int64_t>(it->char_end) + char_shift),
            static_cast<std::uint64_t>(static_cast<std::int64_t>(it->byte_start) + byte_shift),
            static_cast<std::uint64_t>(static_cast<std::int64_t>(it->byte_end) + byte_shift) });
    auto result = std::make_shared<const std::vector<WordSpan>>(std::move(spans));
    // The new text takes the old one's place, so typing in a paragraph doesn't add an entry per
    // keystroke. Erasing first also keeps a full cache from being cleared for a mere replacement.
    state.span_cache.erase(known);
    if (state.span_cache.size() >= MAX_CACHED_PARAGRAPHS)
        state.span_cache.clear();
    state.span_cache.emplace(std::string(text), result);
    return result;
}

std::vector<WordSpan> unit_spans_to_mark(SharedSpellingState& spelling, const TextUnit& unit, std::optional<std::size_t> caret,
    std::string_view previous)
{
    SpanList spans;
    {
        // The lock covers just the lookup. The list is shared and constant, so it can be filtered
        // after the lock is released, even if another thread drops it from the cache.
        std::lock_guard lock(spelling.mutex);
        spans = previous.empty() ? check_spelling_words(spelling.state, unit.text) : respell_edited_text(spelling.state, unit.text, previous);
    }
    return spans_not_in_list(*spans, caret, collect_flagged_run_offsets(unit.runs));
}

std::vector<std::vector<ui::Point>> underline_polylines(const ui::Galley& galley, std::span<const WordSpan> spans)
{
    std::vector<std::vector<ui::Point>> lines;
    for (const auto& span : spans) {
        // One word can give several segments, and so several polylines; segments that yield no
        // points are left out.
        auto edges = galley_char_edges(galley, span.char_start, span.char_end);
        for (const auto& segment : underline_segments(edges))
            if (auto points = zigzag_points(segment); !points.empty())
                lines.push_back(std::move(points));
    }
    return lines;
}

bool spelling_target_fits(const EditorDocument& document, const SpellingTarget& target)
{
    // The unit must exist before it is indexed, and a reversed range would make the unsigned
    // length below wrap around.
    if (!unit_exists(document, target.unit) || target.range_end < target.range_start)
        return false;
    const std::string& text = document.blocks[target.unit.block].units[target.unit.unit].text;
    std::size_t start = document::char_to_byte_offset(text, target.range_start);
    std::size_t end = document::char_to_byte_offset(text, target.range_end);
    // With "teh" at characters 4 to 7 of "see teh", typing an x in front makes the range read "
    // te", so the target no longer fits.
    return std::string_view(text).substr(start, end - start) == target.word;
}

std::optional<StructureEdit> draw_unit_spelling(ui::Shell& shell, std::optional<OpenSpellingMenu>& menu, const EditorDocument& document,
    const UnitSpellingInput& in, const SpellingHandle& spelling, const ui::Palette& palette)
{
    const EditorBlock& block = document.blocks[in.unit.block];
    const TextUnit& unit = block.units[in.unit.unit];
    // The laid-out text is compared with the unit's text because the spans are offsets into the
    // latter. Past this switch the handle is dereferenced, so Underline must not be given for a
    // null one.
    switch (spelling_step(spelling != nullptr, block.kind, in.galley.job.text, unit.text)) {
    case SpellingStep::Nothing:
        return std::nullopt;
    case SpellingStep::WaitForLayout:
        shell.request_repaint();
        return std::nullopt;
    case SpellingStep::Underline:
        break;
    }
    std::string_view previous;
    // The text last spelled is a useful hint just for the same widget; for another one it stays
    // empty, which leads to the ordinary check.
    if (in.spelled && in.spelled->widget == in.widget)
        previous = in.spelled->text;
    std::vector<WordSpan> marked = unit_spans_to_mark(*spelling, unit, in.caret, previous);
    // Must come after the check, since previous is a view of the string replaced here. The
    // comparison avoids copying the text on frames where nothing changed.
    if (in.spelled && (in.spelled->widget != in.widget || in.spelled->text != unit.text))
        *in.spelled = { in.widget, unit.text };
    draw_underlines(in.galley, in.origin, marked, palette[Role::Danger]);
    bool opened = false;
    if (in.secondary_click) {
        open_menu_at_click(menu, document, in, marked, *spelling);
        // A click off the marked words has just reset the menu, so this stays false then.
        opened = menu && menu->widget == in.widget;
    }
    // The menu is shared between widgets; one that belongs to another widget is left for that
    // widget to run.
    if (!menu || menu->widget != in.widget)
        return std::nullopt;
    return run_spelling_menu(shell, menu, document, in, *spelling, palette, opened);
}

}
