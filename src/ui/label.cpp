#include "ui/label.hpp"

#include "ui/font_library.hpp"
#include "ui/frame_log.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/gui_fonts.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <imgui.h>
#include <imgui_internal.h>
#include <ranges>
#include <string_view>
#include <unordered_map>

namespace mirefold::ui {

namespace {

// One run of text in one face and colour, laid out at the width.
LayoutJob one_face_job(std::string_view text, TextFace face, Color32 color, float wrap_width)
{
    LayoutJob job;
    job.text = std::string(text);
    job.wrap_width = wrap_width;
    // Labels are only drawn: a right-to-left title reads joined and right to left.
    job.visual_order = true;
    LayoutSection section;
    section.byte_end = job.text.size();
    section.format.family = std::string(face.family);
    section.format.size = face.size;
    section.format.color = color;
    job.sections.push_back(std::move(section));
    return job;
}

// The window lays its labels out again every frame, mostly the same texts in the same faces: the
// galleys of this frame and the one before are kept, and a label asked for again is copied
// rather than shaped again. A galley follows from its job and the fonts alone.
class LabelGalleys {
public:
    Galley layout(Shell& shell, LayoutJob job)
    {
        FontLibrary& fonts = shell.fonts();
        if (fonts.generation() != m_fonts_generation) {
            m_entries.clear();
            m_fonts_generation = fonts.generation();
        }
        std::uint64_t frame = shell.frame_count();
        if (frame != m_frame) {
            std::erase_if(m_entries, [&](auto const& entry) { return entry.second.used != m_frame; });
            m_frame = frame;
        }
        std::size_t key = hash(job);
        auto [first, last] = m_entries.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (it->second.galley.job == job) {
                it->second.used = frame;
                return it->second.galley;
            }
        Galley galley = layout_text(fonts, std::move(job));
        m_entries.emplace(key, Entry { galley, frame });
        return galley;
    }

private:
    struct Entry {
        Galley galley;
        std::uint64_t used = 0;
    };

    // Over what tells labels apart most often; the job's equality settles the rest.
    static std::size_t hash(const LayoutJob& job)
    {
        std::size_t h = std::hash<std::string_view> {}(job.text);
        auto mix = [&](std::uint64_t v) { h = (h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2))) * 0xff51afd7ed558ccdull; };
        mix(std::bit_cast<std::uint32_t>(job.wrap_width));
        mix(job.sections.size());
        for (auto const& section : job.sections) {
            mix(std::bit_cast<std::uint32_t>(section.format.size) | static_cast<std::uint64_t>(section.format.color) << 32);
            mix(std::hash<std::string_view> {}(section.format.family));
        }
        return h;
    }

    std::unordered_multimap<std::size_t, Entry> m_entries;
    std::uint64_t m_fonts_generation = 0;
    std::uint64_t m_frame = 0;
};

Galley kept_label_galley(Shell& shell, LayoutJob job)
{
    // Each thread that draws has its own.
    thread_local LabelGalleys galleys;
    return galleys.layout(shell, std::move(job));
}

// A text of fewer rows is painted whole: cutting it would cost more than it saves.
constexpr std::size_t MIN_ROWS_TO_CLIP = 64;
// Glyphs may reach past their row (a tall accent, a hanging superscript); rows this far outside
// the clip rectangle are painted too.
constexpr float CLIP_MARGIN = 128.0f;

// The rows of a laid-out text that can show inside the draw list's clip rectangle, when that
// leaves some out: a long paragraph is painted for the part in view, not all its glyphs.
std::optional<Galley> rows_in_clip(const Galley& galley, float y, const ImDrawList& list)
{
    if (galley.rows.size() < MIN_ROWS_TO_CLIP)
        return std::nullopt;
    float top = list.GetClipRectMin().y - y - CLIP_MARGIN;
    float bottom = list.GetClipRectMax().y - y + CLIP_MARGIN;
    auto first = std::ranges::partition_point(galley.rows, [&](const Row& row) { return row.bottom() < top; });
    auto last = std::partition_point(first, galley.rows.end(), [&](const Row& row) { return row.top <= bottom; });
    if (first == galley.rows.begin() && last == galley.rows.end())
        return std::nullopt;
    Galley part;
    part.job.sections = galley.job.sections;
    part.selection = galley.selection;
    part.selection_color = galley.selection_color;
    part.width = galley.width;
    part.height = galley.height;
    if (first == last)
        return part;
    std::uint32_t c0 = first->cluster_start;
    std::uint32_t c1 = (last - 1)->cluster_end;
    std::uint32_t g0 = c0 < c1 ? galley.clusters[c0].glyph_start : 0;
    std::uint32_t g1 = c0 < c1 ? galley.clusters[c1 - 1].glyph_end : 0;
    for (auto row = first; row != last; ++row) {
        Row& kept = part.rows.emplace_back(*row);
        kept.cluster_start -= c0;
        kept.cluster_end -= c0;
    }
    part.clusters.assign(galley.clusters.begin() + c0, galley.clusters.begin() + c1);
    for (Cluster& c : part.clusters) {
        c.glyph_start -= g0;
        c.glyph_end -= g0;
    }
    part.glyphs.assign(galley.glyphs.begin() + g0, galley.glyphs.begin() + g1);
    return part;
}

}

Galley label_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float wrap_width,
    std::optional<float> line_height)
{
    LayoutJob job = one_face_job(text, face, color, wrap_width);
    job.sections.front().format.line_height = line_height;
    return kept_label_galley(shell, std::move(job));
}

Galley edited_text_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float wrap_width,
    std::optional<float> line_height)
{
    LayoutJob job = one_face_job(text, face, color, wrap_width);
    job.visual_order = false;
    job.sections.front().format.line_height = line_height;
    return kept_label_galley(shell, std::move(job));
}

std::string fit_with_ellipsis(Shell& shell, std::string_view text, TextFace face, float width)
{
    return fit_with_middle_ellipsis(shell, text, face, width, 0.0f);
}

std::string fit_with_middle_ellipsis(Shell& shell, std::string_view text, TextFace face, float width, float tail_share)
{
    static constexpr std::string_view ELLIPSIS = "\u2026";
    // One line: a line break would make the text taller than its space, not just wider.
    std::string line(text);
    std::ranges::replace(line, '\n', ' ');
    Galley whole = label_galley(shell, line, face, 0);
    if (whole.width <= width)
        return line;
    float room = width - label_galley(shell, ELLIPSIS, face, 0).width;
    // The end kept: the longest run of whole clusters from the text's end within its share of the
    // room; the start takes what is left.
    // Widths are summed in text order: a right-to-left run stands in visual order on the row.
    std::size_t tail = line.size();
    float suffix = 0.0f;
    for (const Cluster& cluster : whole.clusters | std::views::reverse) {
        if (tail_share <= 0.0f)
            break;
        suffix += cluster.width;
        if (suffix > room * std::clamp(tail_share, 0.0f, 1.0f))
            break;
        tail = cluster.byte_start;
    }
    auto joined = [&](std::size_t head_end, std::size_t tail_start) {
        std::string_view head = std::string_view(line).substr(0, head_end);
        std::string_view end = std::string_view(line).substr(tail_start);
        while (!head.empty() && (head.back() == ' ' || head.back() == '\t'))
            head.remove_suffix(1);
        while (!end.empty() && (end.front() == ' ' || end.front() == '\t'))
            end.remove_prefix(1);
        return std::string(head) + std::string(ELLIPSIS) + std::string(end);
    };
    // A cut inside a word starts the end at that word's successor, as long as most of the end stays.
    if (tail > 0 && tail < line.size() && line[tail - 1] != ' ') {
        std::size_t word = line.find(' ', tail);
        while (word != std::string::npos && word < line.size() && line[word] == ' ')
            ++word;
        if (word != std::string::npos && word < line.size() && (line.size() - word) * 5 >= (line.size() - tail) * 3)
            tail = word;
    }
    float tail_width = tail < line.size() ? label_galley(shell, std::string_view(line).substr(tail), face, 0).width : 0.0f;
    std::size_t keep = 0;
    float prefix = 0.0f;
    for (const Cluster& cluster : whole.clusters) {
        prefix += cluster.width;
        if (cluster.byte_end > tail || prefix > room - tail_width)
            break;
        keep = cluster.byte_end;
    }
    // Shaping across the cut may differ a little: the start steps back, then the end gives way,
    // until the text measures within the width.
    std::string cut = joined(keep, tail);
    while (label_galley(shell, cut, face, 0).width > width && (keep > 0 || tail < line.size())) {
        if (keep > 0) {
            auto earlier = std::ranges::find_if(whole.clusters | std::views::reverse, [&](const Cluster& c) { return c.byte_end < keep; });
            keep = earlier == (whole.clusters | std::views::reverse).end() ? 0 : earlier->byte_end;
        } else {
            auto later = std::ranges::find_if(whole.clusters, [&](const Cluster& c) { return c.byte_start > tail; });
            tail = later == whole.clusters.end() ? line.size() : later->byte_start;
        }
        cut = joined(keep, tail);
    }
    return cut;
}

Galley fitted_label_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float width)
{
    return label_galley(shell, fit_with_ellipsis(shell, text, face, width), face, color);
}

Galley spaced_label_galley(Shell& shell, std::string_view text, TextFace face, Color32 color, float letter_spacing)
{
    LayoutJob job = one_face_job(text, face, color, LayoutJob {}.wrap_width);
    job.sections.front().format.letter_spacing = letter_spacing;
    return kept_label_galley(shell, std::move(job));
}

void paint_galley(Shell& shell, const Galley& galley, float x, float y)
{
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // The frame log records the whole text, as drawn; otherwise what lies outside the clip
    // rectangle would only be cut away again by the renderer.
    if (!frame_log::recording())
        if (auto part = rows_in_clip(galley, y, list)) {
            draw_galley(list, x, y, *part, shell.fonts(), shell.atlas(), shell.glyph_texture());
            return;
        }
    draw_galley(list, x, y, galley, shell.fonts(), shell.atlas(), shell.glyph_texture());
}

Rect text_label(Shell& shell, std::string_view text, TextFace face, Color32 color, float wrap_width)
{
    Galley galley = label_galley(shell, text, face, color, wrap_width);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    paint_galley(shell, galley, pos.x, pos.y);
    ImGui::Dummy(ImVec2(galley.width, galley.height));
    return { pos.x, pos.y, pos.x + galley.width, pos.y + galley.height };
}

TextFace current_gui_face()
{
    std::string_view family = ImGui::GetFont() ? gui_font_family(*ImGui::GetFont()) : std::string_view();
    return { family.empty() ? std::string_view(FAMILY_PROPORTIONAL) : family, ImGui::GetFontSize() };
}

Galley gui_text_galley(Shell& shell, std::string_view text)
{
    // One line, as the library's items draw their labels.
    std::string line(text);
    std::ranges::replace(line, '\n', ' ');
    return label_galley(shell, line, current_gui_face(), ImGui::GetColorU32(ImGuiCol_Text));
}

namespace {

// The id with the library's mark that hides a label, so the item draws no text of its own.
std::string hidden_label(std::string_view id)
{
    return "##" + std::string(id);
}

// Paints the galley from the left edge x, centred on the height of the library's text line that
// starts at y.
void paint_in_line(Shell& shell, const Galley& galley, float x, float y)
{
    paint_galley(shell, galley, x, y + std::round((ImGui::GetTextLineHeight() - galley.height) / 2));
}

}

bool galley_selectable(Shell& shell, std::string_view id, const Galley& galley, bool selected)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImVec2 pos = ImGui::GetCursorScreenPos();
    pos.y += window->DC.CurrLineTextBaseOffset;
    // The galley's width asks for the room, as a label would; the row still spans the space it has.
    bool clicked = ImGui::Selectable(hidden_label(id).c_str(), selected, ImGuiSelectableFlags_SpanAvailWidth,
        ImVec2(std::max(galley.width, 1.0f), ImGui::GetTextLineHeight()));
    paint_in_line(shell, galley, pos.x, pos.y);
    return clicked;
}

bool galley_menu_item(Shell& shell, std::string_view id, const Galley& galley)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // The menu learns the label's width as it would from a label of the library's own, so it is
    // as wide as its widest entry.
    window->DC.MenuColumns.DeclColumns(0, galley.width, 0, std::floor(ImGui::GetFontSize() * 1.20f));
    bool chosen = ImGui::MenuItem(hidden_label(id).c_str());
    paint_in_line(shell, galley, pos.x + window->DC.MenuColumns.OffsetLabel, pos.y);
    return chosen;
}

bool galley_button(Shell& shell, std::string_view id, const Galley& galley)
{
    ImVec2 padding = ImGui::GetStyle().FramePadding;
    ImVec2 pos = ImGui::GetCursorScreenPos();
    bool clicked = ImGui::Button(hidden_label(id).c_str(), ImVec2(galley.width + 2 * padding.x, ImGui::GetTextLineHeight() + 2 * padding.y));
    paint_in_line(shell, galley, pos.x + padding.x, pos.y + padding.y);
    return clicked;
}

}
