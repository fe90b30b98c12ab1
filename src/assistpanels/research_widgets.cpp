/*
 * Draws the parts of a research answer: small labels, highlighted text cards, source chips, pill
 * buttons, a progress bar and framed boxes. The row functions stack a header, a card and a line of
 * actions, which FlowRow places by widths measured before drawing. Nothing is opened or saved
 * here: a click appends a request to the context's actions for the caller to carry out. Laid-out
 * cards and chip numbers sit in static storage tied to ImGui's frame count, so the code must run
 * inside a frame, on the thread that draws it.
 */
#include "assistpanels/research_widgets.hpp"

#include "core/text_offsets.hpp"
#include "assistpanels/continuity_widgets.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/window_shell.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace mirefold::assistpanels {

namespace {

using Role = ui::PaletteRole;

// Shared by chip_width and chip_button. The measured and the drawn width must use the same
// padding, or FlowRow would break lines in the wrong place.
constexpr float CHIP_PADDING = 8;
constexpr float CHIP_HEIGHT = 20;

// Chips of the same label may appear many times in a frame; each takes the next number of the
// frame as its id, which stays the same while the results keep their order.
int next_chip_number()
{
    // The count starts over at the first call of a new frame. Source chips and save buttons draw
    // from the same sequence, so a chip numbered 0 is followed by its save button as 1.
    static int frame = -1, number = 0;
    if (ImGui::GetFrameCount() != frame) {
        frame = ImGui::GetFrameCount();
        number = 0;
    }
    return number++;
}

// A passage row's spaced-out capitals over its card.
void block_header(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    constexpr float LETTER_SPACING = 0.6f;
    ui::Galley galley = ui::spaced_label_galley(shell, text, ui::FACE_SMALL, p[Role::Muted], LETTER_SPACING);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ui::paint_galley(shell, galley, pos.x, pos.y);
    // The text is painted at plain coordinates, so this item is what claims its space in the
    // layout and gives item_rect() the rectangle to log.
    ImGui::Dummy(ImVec2(galley.width, galley.height));
    log_drawn(text, ui::item_rect(), p[Role::Muted], DrawnAs::Text);
}

// The result cards of six exchanges are laid out once and kept while they are drawn in every frame.
const ui::Galley& card_layout(ui::Shell& shell, const ui::Palette& p, std::string_view text, std::span<const research::ByteRange> highlights,
    float size, float wrap)
{
    struct Cached {
        ui::Galley galley;
        int used_frame = 0;
    };
    // References to elements of an unordered_map survive later insertions, so a galley returned
    // earlier in the frame stays valid while further cards are added. It must not be kept beyond
    // the frame, because a later sweep may erase it.
    static std::unordered_map<std::string, Cached> cache;
    static int swept = -1;
    int frame = ImGui::GetFrameCount();
    if (frame != swept) {
        // The sweep runs at the first call of a frame, before that frame has handed out a
        // reference. In frame 100 an entry last used in 99 stays and one last used in 98 goes. A
        // number above the current frame can be left over when the frame count starts again, and
        // is dropped too.
        std::erase_if(cache, [&](const auto& entry) { return entry.second.used_frame < frame - 1 || entry.second.used_frame > frame; });
        swept = frame;
    }
    // The colours are part of the key because they are stored in the laid-out sections; without
    // them a palette change would go on showing the old ones. The text comes last, so separators
    // inside it cannot be confused with the fields before it.
    std::string key = fmt::format("{}|{}|{}|{}|{}|{}|", static_cast<const void*>(&shell.fonts()), size, wrap, p[Role::Text], p[Role::Accent],
        p[Role::Paper]);
    for (const research::ByteRange& range : highlights)
        key += fmt::format("{}-{},", range.start, range.end);
    key += '|';
    key += text;
    auto found = cache.find(key);
    // The layout work is done on a miss; a hit just renews the frame number that keeps the entry
    // through the next sweep.
    if (found == cache.end())
        found = cache.emplace(std::move(key), Cached { ui::layout_text(shell.fonts(), result_card_job(p, text, highlights, size, wrap)), frame }).first;
    found->second.used_frame = frame;
    return found->second.galley;
}

}

// The ellipsis comes on top of the limit. A text of exactly 2,000 units is returned without one,
// while one of 2,001 is cut and marked. The length test reads the full text, since the cut copy no
// longer tells whether something was removed.
std::string card_text_excerpt(std::string_view text)
{
    std::string cut = cut_to_utf16_units(text, CARD_TEXT_UNITS);
    if (core::utf16_length(text) > CARD_TEXT_UNITS)
        cut += "\u2026";
    return cut;
}

ui::Response small_label(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    return panel_label(shell, text, ui::FACE_BODY, p[Role::Text]);
}

ui::Response status_label(ui::Shell& shell, ui::Color32 color, std::string_view text)
{
    return panel_label(shell, text, ui::FACE_BODY, color);
}

ui::Response caption_label(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    return panel_label(shell, text, ui::FACE_LABEL, p[Role::Muted]);
}

ui::Response small_hint_label(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    return panel_label(shell, text, ui::FACE_SMALL, p[Role::Muted]);
}

// Walks the highlights once, with `at` marking the end of what is already covered, and emits the
// plain gap before each range and then the range itself. The sections therefore cover the text in
// order without holes or overlaps.
ui::LayoutJob result_card_job(const ui::Palette& p, std::string_view text, std::span<const research::ByteRange> highlights, float size,
    float wrap_width)
{
    ui::LayoutJob job;
    job.text = std::string(text);
    job.wrap_width = wrap_width;
    ui::TextFormat plain;
    plain.family = std::string(ui::FAMILY_PROPORTIONAL);
    plain.size = size;
    plain.color = p[Role::Text];
    plain.line_height = 1.5f * size;
    ui::TextFormat marked = plain;
    marked.color = p[Role::Paper];
    marked.background = p[Role::Accent];
    // Drops empty pieces, such as the gap before a highlight that starts at byte 0 or between two
    // that touch.
    auto piece = [&](std::size_t start, std::size_t end, const ui::TextFormat& format) {
        if (end > start)
            job.sections.push_back({ 0.0f, start, end, format });
    };
    std::size_t at = 0;
    for (const research::ByteRange& range : highlights) {
        // Ranges come ascending and apart on character boundaries; anything else is kept inside the text.
        std::size_t start = std::clamp<std::size_t>(range.start, at, text.size());
        // Since `at` never passes the text's size, both clamps have valid bounds. With 10 bytes
        // and ranges 2-5 and 4-8, the second range starts at 5, giving plain 0-2, marked 2-5,
        // marked 5-8 and plain 8-10.
        std::size_t end = std::clamp<std::size_t>(range.end, start, text.size());
        piece(at, start, plain);
        piece(start, end, marked);
        at = end;
    }
    piece(at, text.size(), plain);
    // An empty text still gets one zero-length section, so that the job carries a font and a line
    // height.
    if (job.sections.empty())
        job.sections.push_back({ 0.0f, 0, 0, plain });
    return job;
}

// The frame's height is known only after the content has been drawn, yet the fill must lie under
// it. The content therefore goes to channel 1 and the fill and border to channel 0, and the merge
// puts channel 0 first.
ui::Rect framed_box(const BoxStyle& style, const std::function<void()>& content)
{
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ImVec2 start = ImGui::GetCursorScreenPos();
    float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // A local splitter, so that boxes may sit inside boxes.
    ImDrawListSplitter splitter;
    splitter.Split(&draw, 2);
    splitter.SetCurrentChannel(&draw, 1);
    ImGui::SetCursorScreenPos(ImVec2(start.x + style.left, start.y + style.top));
    {
        ui::GroupScope group;
        RightEdge edge(start.x + width - style.right);
        content();
    }
    // Closing the group made the whole content the last item, so this is the bottom of everything
    // drawn in it and not just of its final widget.
    ImVec2 end = ImGui::GetItemRectMax();
    ImVec2 max(start.x + width, end.y + style.bottom);
    splitter.SetCurrentChannel(&draw, 0);
    draw.AddRectFilled(start, max, style.fill, style.rounding);
    // The half-pixel inset centres the one-pixel line on pixels at the frame's edge, which keeps
    // it sharp and inside the fill.
    if (style.border)
        draw.AddRect(ImVec2(start.x + 0.5f, start.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), *style.border, style.rounding, 0, 1.0f);
    splitter.Merge(&draw);
    // Going back to the start and submitting one item of the full size makes the frame, margins
    // included, the last item for whatever follows.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(max.x - start.x, max.y - start.y));
    return { start.x, start.y, max.x, max.y };
}

// Measures first and paints second: the wrapped text sets the card's height, which both the
// visibility test and the reserved space need. The text column is the card's width less 15 and 12,
// and at least 1.
ui::Response draw_result_card(ui::Shell& shell, const ui::Palette& p, std::string_view text, std::span<const research::ByteRange> highlights,
    float size)
{
    constexpr float LEFT = 15, RIGHT = 12, TOP = 10, BOTTOM = 10, RADIUS = 6, BAR = 3;
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ImVec2 start = ImGui::GetCursorScreenPos();
    float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ui::Galley& galley = card_layout(shell, p, text, highlights, size, std::max(width - LEFT - RIGHT, 1.0f));
    // Keeps one line's height for an empty text. At size 13 that is 19.5, so the smallest card is
    // 39.5 high with its margins.
    float height = std::max(galley.height, 1.5f * size);
    ImVec2 max(start.x + width, start.y + TOP + height + BOTTOM);
    // A card scrolled out of view skips just the painting. Its space is still reserved and its
    // text still logged, so the scroll height does not depend on what is visible.
    if (ImGui::IsRectVisible(start, max)) {
        draw.AddRectFilled(start, max, p[Role::Subtle], RADIUS, ImDrawFlags_RoundCornersRight);
        ui::paint_galley(shell, galley, start.x + LEFT, start.y + TOP);
        draw.AddRectFilled(start, ImVec2(start.x + BAR, max.y), p[Role::Accent]);
    }
    ImGui::Dummy(ImVec2(width, max.y - start.y));
    ui::Response r;
    r.rect = ui::item_rect();
    r.hovered = ImGui::IsItemHovered();
    log_drawn(text, r.rect, p[Role::Text], DrawnAs::Text);
    return r;
}

ui::Response small_pill_button(ui::Shell& shell, const ui::Palette& p, std::string_view text, bool enabled)
{
    ui::EnabledArea area(enabled);
    return small_button(shell, p, text);
}

// The colour 0 serves for measuring alone; the galley is not painted from here.
float chip_width(ui::Shell& shell, std::string_view label)
{
    return cached_label_galley(shell, label, ui::FACE_SMALL, 0).width + 2 * CHIP_PADDING;
}

float pill_width(ui::Shell& shell, std::string_view text)
{
    return cached_label_galley(shell, text, ui::FACE_LABEL, 0).width + 2 * ImGui::GetStyle().FramePadding.x;
}

// An invisible button takes the input and the chip is painted over its rectangle. A label that is
// too wide is shortened before the button is made, so the clickable area matches what is drawn.
ui::Response chip_button(ui::Shell& shell, const ui::Palette& p, const research::ResearchSourceRef& source, ResearchResultsContext& context)
{
    constexpr float RADIUS = 10;
    ui::EnabledArea area(context.enabled);
    // Read after the area above has been opened, so that the answer includes the context's own
    // flag. The click is then accepted only if this is true.
    bool enabled = ui::area_enabled();
    // A label wider than the room left to the chip (its row, its column) is cut there.
    float room = std::max(ImGui::GetContentRegionAvail().x - 2 * CHIP_PADDING, 1.0f);
    // Taking the padding off again compares the bare label with the room. With 100 available the
    // room is 84, so an 80-wide label stays whole and a 90-wide one is shortened.
    std::string label = chip_width(shell, source.label) - 2 * CHIP_PADDING <= room ? source.label
                                                                                  : ui::fit_with_ellipsis(shell, source.label, ui::FACE_SMALL, room);
    const ui::Galley& galley = cached_label_galley(shell, label, ui::FACE_SMALL, p[Role::Accent]);
    ImVec2 size(galley.width + 2 * CHIP_PADDING, std::max(galley.height + 4, CHIP_HEIGHT));
    // Each chip's button has the same "##chip" name, so the number is what keeps their ids apart.
    ui::IdScope id_scope(next_chip_number());
    ui::Response r;
    r.clicked = ImGui::InvisibleButton("##chip", size) && enabled;
    r.hovered = ImGui::IsItemHovered();
    r.rect = ui::item_rect();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(ImVec2(r.rect.min_x, r.rect.min_y), ImVec2(r.rect.max_x, r.rect.max_y), p[Role::AccentSoft], RADIUS);
    ui::paint_galley(shell, galley, r.rect.min_x + CHIP_PADDING, (r.rect.min_y + r.rect.max_y - galley.height) / 2);
    if (r.hovered)
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    log_drawn(label, r.rect, p[Role::Accent], DrawnAs::Button);
    if (r.clicked)
        context.actions.push_back(result_action::OpenSource { source });
    return r;
}

// Opens a group that the destructor closes, so the whole flow counts as one item afterwards. The
// object has to end in the same window, and after any group opened within it.
FlowRow::FlowRow(float gap_x, float gap_y) : m_gap_x(gap_x), m_gap_y(gap_y)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    m_left = m_x = pos.x;
    m_top = m_bottom = pos.y;
    m_right = pos.x + std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::BeginGroup();
}

// The last item's bottom has not been counted yet, because next() does that for the item before
// it. The empty item then anchors the cursor at the lowest point reached, so the group also covers
// a last line lower than its final item.
FlowRow::~FlowRow()
{
    if (!m_first) {
        m_bottom = std::max(m_bottom, ImGui::GetItemRectMax().y);
        ImGui::SetCursorScreenPos(ImVec2(m_left, m_bottom));
    }
    ImGui::Dummy(ImVec2(0, 0));
    ImGui::EndGroup();
}

// Reads the previous item's rectangle from ImGui, so whatever is drawn between two calls must end
// as a single item. With a left edge of 0, a right edge of 100 and a gap of 4, a 60-wide item puts
// the next at 64; if that is 50 wide it would reach 114 and moves to a new line. The first item is
// never moved, however wide.
void FlowRow::next(float width)
{
    if (!m_first) {
        ImVec2 max = ImGui::GetItemRectMax();
        m_bottom = std::max(m_bottom, max.y);
        m_x = max.x + m_gap_x;
        if (m_x + width > m_right) {
            m_x = m_left;
            m_top = m_bottom + m_gap_y;
        }
    }
    m_first = false;
    ImGui::SetCursorScreenPos(ImVec2(m_x, m_top));
}

// Counts the gap before the next item as used: after an item ending at 60 of 100 with a gap of 4,
// 36 is left. The result is at least 1, even on a full line.
float FlowRow::remaining() const
{
    float x = m_first ? m_left : ImGui::GetItemRectMax().x + m_gap_x;
    return std::max(m_right - x, 1.0f);
}

// The bullet is painted by hand and the content placed beside it in a group. The row ends at the
// lower of the two, so content shorter than the bullet does not let the next row overlap it.
void bullet_row(ui::Shell& shell, const ui::Palette& p, const std::function<void()>& content)
{
    constexpr float BEFORE = 6, GAP = 6, BULLET_DROP = 3;
    ImVec2 start = ImGui::GetCursorScreenPos();
    float right = start.x + std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ui::Galley& bullet = cached_label_galley(shell, "\u2022", ui::FACE_BODY, p[Role::Text]);
    ui::paint_galley(shell, bullet, start.x + BEFORE, start.y + BULLET_DROP);
    float bottom = start.y + BULLET_DROP + bullet.height;
    ImGui::SetCursorScreenPos(ImVec2(start.x + BEFORE + bullet.width + GAP, start.y));
    {
        ui::GroupScope group;
        RightEdge edge(right);
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));
        content();
    }
    bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(right - start.x, bottom - start.y));
}

// A null set of saved reviews ends the row after the chip, while an empty set still offers the
// save button. For a source already in the set, a disabled pill takes the button's place.
void draw_source_actions_row(ui::Shell& shell, const ui::Palette& p, const research::ResearchSourceRef& source, std::string_view source_key,
    ResearchResultsContext& context)
{
    FlowRow row(4, 4);
    row.next(chip_width(shell, source.label));
    chip_button(shell, p, source, context);
    if (!context.saved_reviews)
        return;
    if (context.saved_reviews->contains(std::string(source_key))) {
        row.next(pill_width(shell, SOURCE_SAVED));
        small_pill_button(shell, p, SOURCE_SAVED, false);
        return;
    }
    row.next(pill_width(shell, SAVE_SOURCE));
    // The save button has the same text in each row, so it takes a frame number of its own as its
    // id.
    ui::IdScope id_scope(next_chip_number());
    bool clicked = small_pill_button(shell, p, SAVE_SOURCE, context.enabled).clicked;
    if (clicked)
        context.actions.push_back(result_action::SaveSourceForReview { std::string(source_key) });
}

// The group is declared before the style variables, so the spacing of 4 is undone before the group
// closes. It applies between the header, card and buttons, while the gap after the row stays the
// caller's.
void draw_passage_row(ui::Shell& shell, const ui::Palette& p, const research::MeaningHit& passage, ResearchResultsContext& context)
{
    ui::GroupScope group;
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));
    block_header(shell, p, MANUSCRIPT_PASSAGE);
    draw_result_card(shell, p, passage.excerpt, passage.highlights, 13);
    draw_source_actions_row(shell, p, passage.location, passage.ref, context);
}

// Built like draw_passage_row, but a hit carries no highlights, so its snippet is one plain piece.
// A kind other than "card" gets the manuscript header.
void draw_search_hit_row(ui::Shell& shell, const ui::Palette& p, const research::PassageHit& hit, ResearchResultsContext& context)
{
    ui::GroupScope group;
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));
    block_header(shell, p, hit.kind == "card" ? CARD_HEADER : MANUSCRIPT_PASSAGE);
    draw_result_card(shell, p, hit.snippet, {}, 13);
    draw_source_actions_row(shell, p, hit.location, hit.ref, context);
}

std::string meaning_progress_text(std::uint64_t done, std::uint64_t total)
{
    return fmt::format("Meaning search is reading this project on this device: {} of {} passages. Until it finishes, questions use word search.",
        format_thousands(done), format_thousands(total));
}

// A total of 0 gives 0 instead of a division by zero, and a count beyond the total is held at 1.
// Dividing as doubles keeps the fraction: 50 of 200 is 0.25, where integers would give 0.
float meaning_progress_fraction(std::uint64_t done, std::uint64_t total)
{
    if (total == 0)
        return 0.0f;
    return static_cast<float>(std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
}

void draw_meaning_progress(ui::Shell& shell, const ui::Palette& p, std::uint64_t done, std::uint64_t total)
{
    constexpr float BAR_HEIGHT = 4;
    caption_label(shell, p, meaning_progress_text(done, total));
    ImVec2 start = ImGui::GetCursorScreenPos();
    float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(start, ImVec2(start.x + width, start.y + BAR_HEIGHT), p[Role::Border], BAR_HEIGHT / 2);
    float filled = width * meaning_progress_fraction(done, total);
    // With nothing done the accent bar is left out altogether; at 0.25 a 300-wide bar is filled
    // for 75.
    if (filled > 0)
        draw.AddRectFilled(start, ImVec2(start.x + filled, start.y + BAR_HEIGHT), p[Role::Accent], BAR_HEIGHT / 2);
    ImGui::Dummy(ImVec2(width, BAR_HEIGHT));
    log_drawn(fmt::format("progress {:.3f}", meaning_progress_fraction(done, total)), ui::item_rect(), p[Role::Accent], DrawnAs::Text);
}

}
