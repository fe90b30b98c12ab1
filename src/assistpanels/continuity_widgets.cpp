/*
 * Supplies the labels, buttons, boxes and note fields that the continuity panel is built from,
 * each drawn at the ImGui cursor and reported to the frame log. Text shown through panel_label and
 * small_button passes through one shared layout cache, swept on the first lookup of each frame, so
 * unchanged text is not laid out again. Widths follow the current content region, which RightEdge
 * can narrow for a while so that nested content wraps inside a box. Enabled state comes from the
 * surrounding area, so callers open that scope before drawing a widget.
 */
#include "assistpanels/continuity_widgets.hpp"

#include "core/text_offsets.hpp"
#include "ui/font_families.hpp"
#include "ui/frame_log.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/text_field.hpp"
#include "ui/tooltip.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <imgui.h>
#include <unordered_map>
#include <imgui_internal.h>

namespace mirefold::assistpanels {

namespace {

using Role = ui::PaletteRole;

// The space left can be zero or negative in a very narrow column; the floor of 1 keeps wrap widths
// and item sizes positive.
float region_width()
{
    return std::max(ImGui::GetContentRegionAvail().x, 1.0f);
}

// The column shows hundreds of excerpts that do not change while the writer types; each laid-out
// text is kept while it is drawn in every frame, and dropped after a frame without it.
struct LabelKey {
    // The address of the font set is part of the key, so text laid out with one set is not reused
    // with another.
    const void* fonts = nullptr;
    std::string text;
    std::string family;
    float size = 0;
    ui::Color32 color = 0;
    float wrap = 0;
    float line_height = 0;
};

// The same key over the caller's texts, so that a label already kept is found without copying them.
struct LabelKeyView {
    // Holds views into the caller's strings and so must not outlive the lookup; what is stored in
    // the map is a LabelKey that owns its text.
    const void* fonts = nullptr;
    std::string_view text;
    std::string_view family;
    float size = 0;
    ui::Color32 color = 0;
    float wrap = 0;
    float line_height = 0;

    LabelKeyView(const void* fonts, std::string_view text, std::string_view family, float size, ui::Color32 color, float wrap,
        float line_height)
        : fonts(fonts), text(text), family(family), size(size), color(color), wrap(wrap), line_height(line_height)
    {
    }
    // Left implicit on purpose of use: stored keys convert to views, so one hash and one
    // comparison serve both kinds and a stored label hashes the same as the view that looks for
    // it.
    LabelKeyView(const LabelKey& k)
        : LabelKeyView(k.fonts, k.text, k.family, k.size, k.color, k.wrap, k.line_height)
    {
    }
    bool operator==(const LabelKeyView&) const = default;
};

// The is_transparent marks here and on LabelKeyEqual are both needed before unordered_map accepts
// a LabelKeyView in find; without either, a lookup would need a full LabelKey with copied strings.
struct LabelKeyHash {
    using is_transparent = void;
    std::size_t operator()(const LabelKeyView& k) const
    {
        // Each step mixes in the hash so far, which makes the order count: the same two numbers
        // swapped between wrap and line height normally hash differently. A new key member belongs
        // here and, above all, in the comparison.
        std::size_t h = std::hash<std::string_view>()(k.text);
        for (std::size_t part : { std::hash<std::string_view>()(k.family), std::hash<float>()(k.size), std::hash<ui::Color32>()(k.color),
                 std::hash<float>()(k.wrap), std::hash<float>()(k.line_height), std::hash<const void*>()(k.fonts) })
            h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

struct LabelKeyEqual {
    using is_transparent = void;
    bool operator()(const LabelKeyView& a, const LabelKeyView& b) const { return a == b; }
};

struct CachedLabel {
    ui::Galley galley;
    int used_frame = 0;
};

// The returned reference stays good when other labels are added, since unordered_map does not move
// its elements. It ends when a sweep in a later frame drops the entry, so callers use it within
// the frame and do not store it.
const ui::Galley& label_layout(ui::Shell& shell, std::string_view text, ui::TextFace face, ui::Color32 color,
    float wrap, std::optional<float> line_height)
{
    static std::unordered_map<LabelKey, CachedLabel, LabelKeyHash, LabelKeyEqual> cache;
    static int swept = -1;
    int frame = ImGui::GetFrameCount();
    if (frame != swept) {
        // An entry last used in frame 10 survives the sweep of frame 11 but goes in frame 12 if
        // frame 11 did not draw it. A stamp ahead of the present frame means the counter started
        // again, and such entries go too.
        std::erase_if(cache, [&](const auto& entry) { return entry.second.used_frame < frame - 1 || entry.second.used_frame > frame; });
        swept = frame;
    }
    auto found = cache.find(LabelKeyView { &shell.fonts(), text, face.family, face.size, color, wrap, line_height.value_or(0.0f) });
    if (found == cache.end())
        found = cache
                    .emplace(LabelKey { &shell.fonts(), std::string(text), std::string(face.family), face.size, color, wrap, line_height.value_or(0.0f) },
                        CachedLabel { ui::label_galley(shell, text, face, color, wrap, line_height), frame })
                    .first;
    // Refreshed on every hit, or a label drawn in each frame would still be swept out and laid out
    // again.
    found->second.used_frame = frame;
    return found->second.galley;
}

}

const ui::Galley& cached_label_galley(ui::Shell& shell, std::string_view text, ui::TextFace face, ui::Color32 color,
    float wrap, std::optional<float> line_height)
{
    return label_layout(shell, text, face, color, wrap, line_height);
}

RightEdge::RightEdge(float max_x)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    m_work = window->WorkRect.Max.x;
    m_content = window->ContentRegionRect.Max.x;
    // ImGui takes the remaining width from one rectangle or the other, depending on tables and
    // columns, so both are narrowed. The minimum means a nested edge can only tighten the region,
    // never widen it.
    window->WorkRect.Max.x = std::min(m_work, max_x);
    window->ContentRegionRect.Max.x = std::min(m_content, max_x);
}

RightEdge::~RightEdge()
{
    // Restores into the window that is current now, so the object must end inside the same window
    // it began in, and nested ones must end in reverse order.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->WorkRect.Max.x = m_work;
    window->ContentRegionRect.Max.x = m_content;
}

void log_drawn(std::string_view text, ui::Rect rect, ui::Color32 color, DrawnAs kind)
{
    // The enabled state is read at the moment of the call, so a widget has to log itself while its
    // EnabledArea is still open.
    ui::frame_log::add_drawn(text, rect, color, kind == DrawnAs::Button, ui::area_enabled());
}

ui::Response panel_label(ui::Shell& shell, std::string_view text, ui::TextFace face, ui::Color32 color,
    std::optional<float> line_height)
{
    const ui::Galley& galley = label_layout(shell, text, face, color, region_width(), line_height);
    // An empty text still takes one line.
    float height = std::max(galley.height, line_height.value_or(0.0f));
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // Text scrolled out of view is not painted, but the Dummy below still takes its space, so the
    // scroll height and the positions of later items do not change.
    if (ImGui::IsRectVisible(pos, ImVec2(pos.x + galley.width, pos.y + height)))
        ui::paint_galley(shell, galley, pos.x, pos.y);
    ImGui::Dummy(ImVec2(galley.width, height));
    ui::Response r;
    r.rect = ui::item_rect();
    r.hovered = ImGui::IsItemHovered();
    log_drawn(text, r.rect, color, DrawnAs::Text);
    return r;
}

bool panel_checkbox(ui::Shell& shell, const ui::Palette& p, std::string_view label, bool& flag)
{
    // "##check" and "##label" are the same in every checkbox, so the label text has to be unique
    // within the caller's id scope.
    ui::IdScope id_scope(label);
    bool changed = ImGui::Checkbox("##check", &flag);
    ImVec2 box_min = ImGui::GetItemRectMin();
    ImGui::SameLine();
    // The label toggles the flag too, as a checkbox's own label does.
    ui::Galley galley = ui::label_galley(shell, label, ui::FACE_BODY, p[Role::Text]);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    float height = ImGui::GetFrameHeight();
    // Clicks on the label are tested against the enabled area here, so a disabled row cannot flip.
    // The width floor is needed because ImGui does not accept a button of zero width.
    if (ImGui::InvisibleButton("##label", ImVec2(std::max(galley.width, 1.0f), height)) && ui::area_enabled()) {
        flag = !flag;
        changed = true;
    }
    ui::paint_galley(shell, galley, pos.x, pos.y + (height - galley.height) / 2);
    // Logged as one rectangle from the box's corner to the end of the label, so the two click
    // targets read as a single button.
    log_drawn(label, { box_min.x, box_min.y, pos.x + galley.width, pos.y + height }, p[Role::Text], DrawnAs::Button);
    return changed;
}

ui::Response hint_text(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    return panel_label(shell, text, ui::FACE_LABEL, p[Role::Muted], 19.0f);
}

ui::Color32 small_button_caption(const ui::Palette& p, bool enabled)
{
    return enabled ? p[Role::Text] : ui::scale_color(p[Role::Muted], ui::DISABLED_TEXT_FACTOR);
}

ui::Response small_button(ui::Shell& shell, const ui::Palette& p, std::string_view caption)
{
    constexpr float RADIUS = 6, MIN_HEIGHT = 28;
    bool enabled = ui::area_enabled();
    ui::Color32 ink = small_button_caption(p, enabled);
    // The huge wrap width keeps the caption from wrapping. The ink is part of the cache key, so
    // the enabled and dimmed forms are kept as separate layouts.
    const ui::Galley& galley = label_layout(shell, caption, ui::FACE_LABEL, ink, 1e9f, std::nullopt);
    ImVec2 padding = ImGui::GetStyle().FramePadding;
    // With a caption 16 high and a vertical padding of 4 the sum is 24, so the minimum of 28
    // applies; taller text grows the button.
    ImVec2 size(galley.width + 2 * padding.x, std::max(galley.height + 2 * padding.y, MIN_HEIGHT));
    ui::IdScope id_scope(caption);
    ui::Response r;
    // Only the click is masked by the enabled state; hovering is still reported, so a disabled
    // evidence chip can show its full caption.
    r.clicked = ImGui::InvisibleButton("##small", size) && enabled;
    r.hovered = ImGui::IsItemHovered();
    r.rect = ui::item_rect();
    bool held = ImGui::IsItemActive();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ui::Color32 fill = p[Role::Surface];
    if (enabled && (r.hovered || held))
        fill = ui::mix_color(fill, ink, held ? 0.12f : 0.06f);
    ImVec2 min(r.rect.min_x, r.rect.min_y), max(r.rect.max_x, r.rect.max_y);
    draw.AddRectFilled(min, max, fill, RADIUS);
    // Moving the border in by half a pixel centres its one-pixel line on whole pixels and keeps it
    // inside the filled shape.
    draw.AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), p[Role::Border], RADIUS, 0, 1.0f);
    ui::paint_galley(shell, galley, min.x + (size.x - galley.width) / 2, (min.y + max.y - galley.height) / 2);
    if (r.hovered && enabled)
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    log_drawn(caption, r.rect, ink, DrawnAs::Button);
    return r;
}

ui::Response evidence_chip(ui::Shell& shell, const ui::Palette& p, std::string_view caption)
{
    // Leaves out the padding that small_button adds back: in a region of 200 with a padding of 8
    // the caption gets 184, and the button comes to 200 again.
    float room = std::max(region_width() - 2 * ImGui::GetStyle().FramePadding.x, 1.0f);
    std::string shown = ui::fit_with_ellipsis(shell, caption, ui::FACE_LABEL, room);
    // Two long paths may cut to the same caption; the whole one keeps their buttons apart.
    ui::IdScope id_scope(caption);
    ui::Response r = small_button(shell, p, shown);
    if (shown != caption && r.hovered)
        ui::tooltip(shell, r.rect, caption);
    return r;
}

// The height is known only after the content has been laid out, yet the background must lie
// beneath it. The content is therefore drawn first into channel 1, the fill and bar afterwards
// into channel 0, and the merge puts channel 0 underneath.
ui::Response draw_note_box(ui::Shell&, const ui::Palette& p, const std::function<void()>& content)
{
    constexpr float LEFT = 11, OTHER = 8, RADIUS = 6, BAR = 3;
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ImVec2 start = ImGui::GetCursorScreenPos();
    float width = region_width();
    // A local splitter, so boxes may sit inside cards that split their own draw list.
    ImDrawListSplitter splitter;
    splitter.Split(&draw, 2);
    splitter.SetCurrentChannel(&draw, 1);
    ImGui::SetCursorScreenPos(ImVec2(start.x + LEFT, start.y + OTHER));
    {
        // Closing the group turns everything inside into one item, which is what lets
        // GetItemRectMax below return the corner of the whole content and not of its last label.
        ui::GroupScope group;
        // The content lays out in the width inside the margins.
        RightEdge edge(start.x + width - OTHER);
        content();
    }
    ImVec2 end = ImGui::GetItemRectMax();
    ImVec2 max(start.x + width, end.y + OTHER);
    splitter.SetCurrentChannel(&draw, 0);
    draw.AddRectFilled(start, max, p[Role::Subtle], RADIUS, ImDrawFlags_RoundCornersRight);
    draw.AddRectFilled(start, ImVec2(start.x + BAR, max.y), p[Role::Accent]);
    splitter.Merge(&draw);
    // Goes back to the top corner and submits the box as one item, margins included, so the next
    // widget starts below the bottom margin and the response covers the full frame.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(max.x - start.x, max.y - start.y));
    ui::Response r;
    r.rect = ui::item_rect();
    r.hovered = ImGui::IsItemHovered();
    return r;
}

void excerpt_box(ui::Shell& shell, const ui::Palette& p, std::string_view excerpt)
{
    draw_note_box(shell, p, [&] { panel_label(shell, excerpt, ui::FACE_BODY, p[Role::Text], 20.0f); });
}

void memory_heading(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    panel_label(shell, text, ui::FACE_SMALL_HEADING, p[Role::Muted]);
}

std::string cut_to_utf16_units(std::string_view text, std::size_t units)
{
    // The limit counts UTF-16 units while the string is cut in bytes. A character that needs two
    // units is left out whole when only one remains: a letter followed by such a character, cut to
    // 2 units, keeps just the letter.
    auto end = core::utf16_advance_leaving_out_straddler(text, core::ByteOffset { 0 }, units);
    return std::string(text.substr(0, static_cast<std::size_t>(end)));
}

bool note_field(ui::Shell& shell, std::string_view id, std::string& text, int rows, std::size_t max_units, float font_size, bool enabled)
{
    ui::EnabledArea area(enabled);
    // Scales the current line height to the requested font size: a line of 16 at size 16 becomes
    // 12 for size 12, so two rows take 24 plus the padding above and below.
    float line = ImGui::GetTextLineHeight() * font_size / ImGui::GetFontSize();
    ui::TextFieldOptions options;
    options.rules.multiline = true;
    options.width = region_width();
    options.height = line * static_cast<float>(rows) + 2 * ImGui::GetStyle().FramePadding.y;
    // An edit past the units keeps the note's start.
    options.refit = [max_units](std::string_view, std::string& edited, std::size_t caret) {
        if (core::utf16_length(edited) > max_units)
            edited = cut_to_utf16_units(edited, max_units);
        // The caret may have stood in the part that was cut, so it is pulled back to the new end:
        // a caret at 1004 in a text cut to 1000 bytes becomes 1000.
        return std::min(caret, edited.size());
    };
    std::string label = "##" + std::string(id);
    bool changed = ui::text_field(shell, label.c_str(), text, options).changed;
    log_drawn(id, ui::item_rect(), 0, DrawnAs::Text);
    // A text set from outside the field keeps the same bound.
    if (core::utf16_length(text) > max_units) {
        text = cut_to_utf16_units(text, max_units);
        // The cut counts as a change even if nothing was typed, so the caller learns that its
        // string is now shorter.
        changed = true;
    }
    return changed;
}

}
