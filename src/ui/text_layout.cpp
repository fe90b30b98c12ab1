#include "ui/text_layout.hpp"

#include "core/utf8.hpp"
#include "platform/unique_handle.hpp"
#include "ui/font_library.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <hb.h>
#include <span>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <utility>
#include <vector>

namespace mirefold::ui {

namespace {

constexpr float UNBOUNDED = 1e8f;

using HbBuffer = platform::UniqueHandle<hb_buffer_t*, &hb_buffer_destroy>;

bool is_space(char32_t cp)
{
    return cp == U' ' || cp == U'\t' || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x205F;
}

// Characters between which a row may break without a space (ideographic scripts).
bool breaks_anywhere(char32_t cp)
{
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF)
        || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Characters that extend the one before them (combining marks, joiners, variation selectors,
// skin tones): they are shaped with their base, whatever face has them.
bool extends_previous(char32_t cp)
{
    if (cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) || (cp >= 0x1F3FB && cp <= 0x1F3FF))
        return true;
    auto type = u_charType(static_cast<UChar32>(cp));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

struct Shaped {
    std::vector<Cluster> clusters;
    std::vector<PlacedGlyph> glyphs;
    // Extra pen advance before a cluster (a section's leading space).
    std::vector<float> lead;
    std::vector<bool> break_after;
    // Each cluster's embedding level (odd: right to left); empty unless the job asks for visual order.
    std::vector<UBiDiLevel> level;
};

struct CharInfo {
    std::size_t byte;
    std::size_t index;
    char32_t cp;
};

// Shapes one stretch of text drawn by one face, appending its clusters.
void shape_item(FontLibrary& fonts, const std::string& text, std::span<const CharInfo> chars, std::size_t item_end,
    std::uint16_t face, std::uint32_t section, float size, bool right_to_left, Shaped& out)
{
    HbBuffer owned(hb_buffer_create());
    hb_buffer_t* buffer = owned.get();
    std::size_t item_start = chars.front().byte;
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(item_start), static_cast<int>(item_end - item_start));
    hb_buffer_guess_segment_properties(buffer);
    // Text that is edited is laid out left to right in logical order, so its carets follow the
    // characters; a right-to-left run of drawn text is shaped right to left, which joins its letters,
    // and its clusters are turned back into text order here and put in visual order by the row.
    hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_shape(fonts.shaping_font(face), buffer, nullptr, 0);
    if (right_to_left)
        hb_buffer_reverse_clusters(buffer);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    float scale = fonts.scale(face, size);

    // The first character at or after a byte. Clusters come in text order, so the search walks on
    // from the last answer; a binary search over a long paragraph's characters for every cluster
    // would miss the cache at every step.
    std::size_t at = 0;
    auto char_at_byte = [&](std::size_t byte) {
        if (at > 0 && chars[at - 1].byte >= byte)
            at = static_cast<std::size_t>(std::lower_bound(chars.begin(), chars.end(), byte, [](const CharInfo& c, std::size_t b) { return c.byte < b; }) - chars.begin());
        else
            while (at < chars.size() && chars[at].byte < byte)
                ++at;
        return chars.begin() + static_cast<std::ptrdiff_t>(at);
    };

    unsigned g = 0;
    while (g < count) {
        std::size_t cluster_byte = info[g].cluster;
        Cluster cluster;
        cluster.byte_start = cluster_byte;
        cluster.section = section;
        cluster.glyph_start = static_cast<std::uint32_t>(out.glyphs.size());
        float pen = 0.0f;
        while (g < count && info[g].cluster == cluster_byte) {
            PlacedGlyph glyph;
            glyph.glyph_id = info[g].codepoint;
            glyph.face = face;
            glyph.size = size;
            glyph.x = pen + static_cast<float>(pos[g].x_offset) * scale;
            glyph.baseline = -static_cast<float>(pos[g].y_offset) * scale;
            out.glyphs.push_back(glyph);
            pen += static_cast<float>(pos[g].x_advance) * scale;
            ++g;
        }
        cluster.glyph_end = static_cast<std::uint32_t>(out.glyphs.size());
        cluster.byte_end = g < count ? info[g].cluster : item_end;
        cluster.width = pen;
        auto first = char_at_byte(cluster.byte_start);
        auto last = char_at_byte(cluster.byte_end);
        cluster.char_start = first->index;
        cluster.char_end = last != chars.end() ? last->index : chars.back().index + 1;
        cluster.is_space = cluster.char_end - cluster.char_start == 1 && is_space(first->cp);
        out.clusters.push_back(cluster);
        out.lead.push_back(0.0f);
        char32_t last_cp = (last - 1)->cp;
        out.break_after.push_back(cluster.is_space || breaks_anywhere(last_cp) || (last != chars.end() && breaks_anywhere(last->cp)));
    }
}

using Bidi = platform::UniqueHandle<UBiDi*, &ubidi_close>;

// Each character's embedding level by the bidirectional algorithm, paragraphs taking the direction
// of their first strong character (left to right when they have none); all 0 when nothing in the
// text runs right to left, or when the algorithm fails.
std::vector<UBiDiLevel> char_levels(const std::vector<CharInfo>& chars)
{
    std::vector<UBiDiLevel> levels(chars.size(), 0);
    bool any_rtl = std::ranges::any_of(chars, [](const CharInfo& c) {
        auto d = u_charDirection(static_cast<UChar32>(c.cp));
        return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC || d == U_RIGHT_TO_LEFT_EMBEDDING || d == U_RIGHT_TO_LEFT_OVERRIDE
            || d == U_RIGHT_TO_LEFT_ISOLATE;
    });
    if (!any_rtl)
        return levels;
    std::vector<UChar> utf16;
    std::vector<std::int32_t> unit_of_char;
    utf16.reserve(chars.size());
    for (auto const& c : chars) {
        unit_of_char.push_back(static_cast<std::int32_t>(utf16.size()));
        if (c.cp > 0xFFFF) {
            utf16.push_back(static_cast<UChar>(U16_LEAD(c.cp)));
            utf16.push_back(static_cast<UChar>(U16_TRAIL(c.cp)));
        } else {
            utf16.push_back(static_cast<UChar>(c.cp));
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    Bidi bidi(ubidi_openSized(static_cast<std::int32_t>(utf16.size()), 0, &status));
    if (U_FAILURE(status) || !bidi)
        return levels;
    ubidi_setPara(bidi.get(), utf16.data(), static_cast<std::int32_t>(utf16.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
    if (U_FAILURE(status))
        return levels;
    const UBiDiLevel* unit_levels = ubidi_getLevels(bidi.get(), &status);
    if (U_FAILURE(status) || !unit_levels)
        return levels;
    for (std::size_t i = 0; i < chars.size(); ++i)
        levels[i] = unit_levels[unit_of_char[i]];
    return levels;
}

Shaped shape_job(FontLibrary& fonts, const LayoutJob& job, std::size_t& total_chars)
{
    std::vector<CharInfo> chars;
    for (std::size_t pos = 0; pos < job.text.size();) {
        std::size_t start = pos;
        char32_t cp = core::decode_utf8(job.text, pos);
        chars.push_back({ start, chars.size(), cp });
    }
    total_chars = chars.size();
    std::vector<UBiDiLevel> levels = job.visual_order ? char_levels(chars) : std::vector<UBiDiLevel>(chars.size(), 0);

    Shaped shaped;
    // A character makes at most one cluster and, but for marks a face decomposes, at most one
    // glyph: room for that many up front, which the galley keeps, instead of the spare room of
    // growing by doubling.
    shaped.clusters.reserve(chars.size());
    shaped.glyphs.reserve(chars.size());
    auto char_index_of = [&](std::size_t byte) {
        auto it = std::lower_bound(chars.begin(), chars.end(), byte, [](const CharInfo& c, std::size_t b) { return c.byte < b; });
        return static_cast<std::size_t>(it - chars.begin());
    };
    for (std::uint32_t s = 0; s < job.sections.size(); ++s) {
        auto const& section = job.sections[s];
        std::size_t begin = char_index_of(std::min(section.byte_start, job.text.size()));
        std::size_t end = char_index_of(std::min(section.byte_end, job.text.size()));
        std::size_t first_cluster = shaped.clusters.size();
        auto const& faces = fonts.family_faces(section.format.family);
        // Most text is ASCII: the family's face for each ASCII character, and whether that face
        // has it, are asked of the fonts once per section rather than for every character.
        std::array<std::int32_t, 128> ascii_face;
        ascii_face.fill(-1);
        std::array<bool, 128> ascii_has {};
        auto face_of = [&](char32_t cp) -> std::uint16_t {
            if (cp >= 128)
                return fonts.face_for(faces, cp);
            if (ascii_face[cp] < 0) {
                std::uint16_t found = fonts.face_for(faces, cp);
                ascii_face[cp] = found;
                ascii_has[cp] = fonts.has_glyph(found, cp);
            }
            return static_cast<std::uint16_t>(ascii_face[cp]);
        };
        std::size_t i = begin;
        while (i < end) {
            if (chars[i].cp == U'\n') {
                Cluster newline;
                newline.byte_start = chars[i].byte;
                newline.byte_end = chars[i].byte + 1;
                newline.char_start = i;
                newline.char_end = i + 1;
                newline.section = s;
                newline.glyph_start = newline.glyph_end = static_cast<std::uint32_t>(shaped.glyphs.size());
                newline.is_newline = true;
                shaped.clusters.push_back(newline);
                shaped.lead.push_back(0.0f);
                shaped.break_after.push_back(true);
                shaped.level.push_back(levels[i]);
                ++i;
                continue;
            }
            std::uint16_t face = face_of(chars[i].cp);
            // Combining marks stay with their base even when the base's face lacks them; so does a
            // character no face of the family has.
            auto joins_item = [&](char32_t cp) {
                if (cp >= 128 && extends_previous(cp))
                    return true;
                std::uint16_t own = face_of(cp);
                return own == face || !(cp < 128 ? ascii_has[cp] : fonts.has_glyph(own, cp));
            };
            // A run of one direction is shaped as one: a change of level ends the item.
            std::size_t j = i + 1;
            while (j < end && chars[j].cp != U'\n' && levels[j] == levels[i] && joins_item(chars[j].cp))
                ++j;
            std::size_t item_end = j < chars.size() ? chars[j].byte : job.text.size();
            std::size_t item_first = shaped.clusters.size();
            shape_item(fonts, job.text, std::span<const CharInfo>(chars.data() + i, chars.size() - i), item_end, face, s, section.format.size,
                (levels[i] & 1) != 0, shaped);
            for (std::size_t c = item_first; c < shaped.clusters.size(); ++c)
                shaped.clusters[c].width += section.format.letter_spacing;
            shaped.level.resize(shaped.clusters.size(), levels[i]);
            i = j;
        }
        if (shaped.clusters.size() > first_cluster)
            shaped.lead[first_cluster] += section.leading_space;
    }
    return shaped;
}

struct RowMetrics {
    float height = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
};

RowMetrics section_metrics(FontLibrary& fonts, const LayoutSection& section)
{
    auto const& faces = fonts.family_faces(section.format.family);
    FaceMetrics m = fonts.metrics(faces.empty() ? 0 : faces.front(), section.format.size);
    return { section.format.line_height.value_or(m.height()), m.ascent, m.descent };
}

using ClusterRange = std::pair<std::size_t, std::size_t>;

// Greedy rows: break after the last opportunity that fits; a word wider than the row is cut
// between clusters; spaces at the end of a wrapped row hang past the edge. A text that is empty
// or ends in a newline ends with an empty row.
std::vector<ClusterRange> break_rows(const Shaped& shaped, float wrap)
{
    auto const& clusters = shaped.clusters;
    std::vector<ClusterRange> ranges;
    std::size_t row_start = 0;
    while (row_start < clusters.size()) {
        float x = 0.0f;
        std::size_t last_break = SIZE_MAX;
        std::size_t i = row_start;
        std::size_t row_end = clusters.size();
        for (; i < clusters.size(); ++i) {
            auto const& c = clusters[i];
            if (c.is_newline) {
                row_end = i + 1;
                break;
            }
            float next = x + shaped.lead[i] + c.width;
            if (!c.is_space && next > wrap && i > row_start) {
                row_end = last_break != SIZE_MAX ? last_break + 1 : i;
                break;
            }
            x = next;
            if (shaped.break_after[i])
                last_break = i;
        }
        ranges.emplace_back(row_start, row_end);
        row_start = row_end;
    }
    if (ranges.empty() || clusters[ranges.back().second - 1].is_newline)
        ranges.emplace_back(clusters.size(), clusters.size());
    return ranges;
}

// The section an empty row stands in: the one before it, or the first.
std::uint32_t empty_row_section(const std::vector<Cluster>& clusters, std::size_t begin)
{
    return begin > 0 ? clusters[begin - 1].section : 0;
}

struct RowHeight {
    float height = 0.0f;
    float baseline = 0.0f;
    // Where top-aligned text hangs from: the baseline less the bottom-aligned ascent.
    float content_top = 0.0f;
};

// A row's height, the tallest of its sections', and its baseline, which centres the bottom-aligned
// text (or the top-aligned, when the row has none) in that height.
RowHeight measure_row(const LayoutJob& job, std::span<const RowMetrics> metrics_of_section, const std::vector<Cluster>& clusters,
    ClusterRange range, float top_y)
{
    auto [begin, end] = range;
    RowMetrics bottom {}, top {};
    float height = 0.0f;
    auto take = [&](std::uint32_t section) {
        RowMetrics m = metrics_of_section[section];
        height = std::max(height, m.height);
        auto& side = job.sections[section].format.valign == VerticalAlign::Top ? top : bottom;
        side.ascent = std::max(side.ascent, m.ascent);
        side.descent = std::max(side.descent, m.descent);
    };
    for (std::size_t i = begin; i < end; ++i)
        take(clusters[i].section);
    if (begin == end && !job.sections.empty()) {
        // An empty row keeps the height of the section it stands in.
        take(empty_row_section(clusters, begin));
    }
    if (bottom.ascent + bottom.descent <= 0)
        bottom = top;
    float baseline = top_y + (height - (bottom.ascent + bottom.descent)) / 2.0f + bottom.ascent;
    return { height, baseline, baseline - bottom.ascent };
}

struct RowExtent {
    // The end of the row's clusters before its trailing spaces and newline.
    std::size_t visible_end = 0;
    float content_width = 0.0f;
};

// Sets each cluster's x along the row from the left edge; the row's width leaves out trailing
// spaces. An empty first row is as wide as its section's leading space.
RowExtent place_clusters(const LayoutJob& job, Shaped& shaped, ClusterRange range)
{
    auto [begin, end] = range;
    auto& clusters = shaped.clusters;
    float pen = 0.0f;
    std::size_t visible_end = end;
    while (visible_end > begin && (clusters[visible_end - 1].is_space || clusters[visible_end - 1].is_newline))
        --visible_end;
    for (std::size_t i = begin; i < end; ++i) {
        pen += shaped.lead[i];
        clusters[i].x = pen;
        pen += clusters[i].width;
    }
    float content_width = visible_end > begin ? clusters[visible_end - 1].x + clusters[visible_end - 1].width : pen;
    if (begin == end && !job.sections.empty())
        content_width = job.sections[empty_row_section(clusters, begin)].leading_space * (begin == 0 ? 1.0f : 0.0f);
    return { visible_end, content_width };
}

// Widens the visible spaces of a wrapped row evenly so that it fills the wrap width; gives the
// row's new width (unchanged when it has no space or is already full).
float justify_row(std::vector<Cluster>& clusters, ClusterRange range, RowExtent extent, float wrap)
{
    auto [begin, end] = range;
    std::size_t gaps = 0;
    for (std::size_t i = begin; i < extent.visible_end; ++i)
        gaps += clusters[i].is_space ? 1 : 0;
    float extra = wrap - extent.content_width;
    if (!(gaps > 0 && extra > 0))
        return extent.content_width;
    float add = extra / static_cast<float>(gaps);
    float shift = 0.0f;
    for (std::size_t i = begin; i < end; ++i) {
        clusters[i].x += shift;
        if (i < extent.visible_end && clusters[i].is_space) {
            clusters[i].width += add;
            shift += add;
        }
    }
    return wrap;
}

// Puts the row's clusters in visual order: runs at odd levels read right to left, nested runs
// reversed again within them (the bidirectional algorithm's reordering). Trailing spaces stay at
// the row's end. Gives the row's width without them.
float place_visually(const Shaped& shaped, std::vector<Cluster>& clusters, ClusterRange range, RowExtent extent)
{
    auto [begin, end] = range;
    std::size_t visible = extent.visible_end - begin;
    std::vector<UBiDiLevel> row_levels(shaped.level.begin() + static_cast<std::ptrdiff_t>(begin),
        shaped.level.begin() + static_cast<std::ptrdiff_t>(extent.visible_end));
    if (std::ranges::none_of(row_levels, [](UBiDiLevel l) { return l > 0; }))
        return extent.content_width;
    std::vector<std::int32_t> logical_at(visible);
    ubidi_reorderVisual(row_levels.data(), static_cast<std::int32_t>(visible), logical_at.data());
    float pen = 0.0f;
    auto place = [&](std::size_t i) {
        pen += shaped.lead[i];
        clusters[i].x = pen;
        pen += clusters[i].width;
    };
    for (std::int32_t logical : logical_at)
        place(begin + static_cast<std::size_t>(logical));
    float content_width = pen;
    for (std::size_t i = extent.visible_end; i < end; ++i)
        place(i);
    return content_width;
}

// Moves the row's glyphs to their clusters' x and onto the baseline; top-aligned sections hang
// from the content top by their own ascent.
void place_glyphs(FontLibrary& fonts, const LayoutJob& job, Galley& galley, const std::vector<Cluster>& clusters, ClusterRange range,
    RowHeight height)
{
    for (std::size_t i = range.first; i < range.second; ++i) {
        auto const& c = clusters[i];
        float glyph_baseline = job.sections[c.section].format.valign == VerticalAlign::Top
            ? height.content_top + fonts.metrics(galley.glyphs.empty() || c.glyph_start == c.glyph_end ? 0 : galley.glyphs[c.glyph_start].face, job.sections[c.section].format.size).ascent
            : height.baseline;
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) {
            galley.glyphs[g].x += c.x;
            galley.glyphs[g].baseline += glyph_baseline;
        }
    }
}

// Alignment moves whole rows once their widths are known: within the wrap width, or without one
// within the widest row.
void align_rows(Galley& galley, std::vector<Cluster>& clusters, HorizontalAlign halign, float wrap)
{
    float available = wrap < UNBOUNDED ? wrap : 0.0f;
    if (available == 0.0f)
        for (auto const& row : galley.rows)
            available = std::max(available, row.right);
    if (halign == HorizontalAlign::Left)
        return;
    for (auto& row : galley.rows) {
        float free = std::max(0.0f, available - (row.right - row.left));
        float dx = halign == HorizontalAlign::Center ? free / 2.0f : free;
        row.left += dx;
        row.right += dx;
        for (std::uint32_t i = row.cluster_start; i < row.cluster_end; ++i) {
            clusters[i].x += dx;
            for (std::uint32_t g = clusters[i].glyph_start; g < clusters[i].glyph_end; ++g)
                galley.glyphs[g].x += dx;
        }
    }
}

}

Galley layout_text(FontLibrary& fonts, LayoutJob job)
{
    Galley galley;
    Shaped shaped = shape_job(fonts, job, galley.char_count);
    galley.glyphs = std::move(shaped.glyphs);
    auto& clusters = shaped.clusters;
    float wrap = job.wrap_width > 0 ? job.wrap_width : 0.0f;
    std::vector<ClusterRange> ranges = break_rows(shaped, wrap);

    // Each section's metrics, looked up once rather than for every cluster of every row.
    std::vector<RowMetrics> metrics_of_section;
    metrics_of_section.reserve(job.sections.size());
    for (auto const& section : job.sections)
        metrics_of_section.push_back(section_metrics(fonts, section));

    std::size_t text_chars = galley.char_count;
    float y = 0.0f;
    for (ClusterRange range : ranges) {
        auto [begin, end] = range;
        Row row;
        row.top = y;
        row.cluster_start = static_cast<std::uint32_t>(begin);
        row.cluster_end = static_cast<std::uint32_t>(end);
        row.ends_with_newline = end > begin && clusters[end - 1].is_newline;
        row.char_start = begin < clusters.size() ? clusters[begin].char_start : text_chars;
        row.char_end = end > begin ? clusters[end - 1].char_end - (row.ends_with_newline ? 1 : 0) : row.char_start;

        RowHeight height = measure_row(job, metrics_of_section, clusters, range, y);
        row.height = height.height;
        RowExtent extent = place_clusters(job, shaped, range);
        bool wrapped = end < clusters.size() && !row.ends_with_newline;
        if (job.justify && wrapped && wrap < UNBOUNDED)
            extent.content_width = justify_row(clusters, range, extent, wrap);
        if (job.visual_order && end > begin)
            extent.content_width = place_visually(shaped, clusters, range, extent);
        row.left = 0.0f;
        row.right = extent.content_width;
        place_glyphs(fonts, job, galley, clusters, range, height);
        galley.rows.push_back(row);
        y += height.height;
    }

    align_rows(galley, clusters, job.halign, wrap);
    for (auto const& row : galley.rows)
        galley.width = std::max(galley.width, row.right);
    galley.height = y;
    galley.clusters = std::move(clusters);
    galley.job = std::move(job);
    return galley;
}

std::size_t missing_glyph_count(const Galley& galley)
{
    return static_cast<std::size_t>(std::ranges::count(galley.glyphs, 0u, &PlacedGlyph::glyph_id));
}

namespace {

float index_x(const Galley& galley, const Row& row, std::size_t index)
{
    for (std::uint32_t i = row.cluster_start; i < row.cluster_end; ++i) {
        auto const& c = galley.clusters[i];
        if (c.is_newline)
            break;
        if (index < c.char_end && index >= c.char_start) {
            float share = static_cast<float>(index - c.char_start) / static_cast<float>(c.char_end - c.char_start);
            return c.x + c.width * share;
        }
    }
    // At the row's end: after its last drawn cluster.
    float x = row.left;
    for (std::uint32_t i = row.cluster_start; i < row.cluster_end; ++i)
        if (!galley.clusters[i].is_newline && galley.clusters[i].char_start < index)
            x = galley.clusters[i].x + galley.clusters[i].width;
    return x;
}

}

Caret caret_at(const Galley& galley, float x, float y)
{
    if (galley.rows.empty())
        return {};
    // Rows stand one under the other: the first whose bottom is below y, else the last.
    auto below = std::partition_point(galley.rows.begin(), galley.rows.end() - 1, [&](const Row& row) { return y >= row.bottom(); });
    std::size_t r = static_cast<std::size_t>(below - galley.rows.begin());
    auto const& row = galley.rows[r];
    for (std::uint32_t i = row.cluster_start; i < row.cluster_end; ++i) {
        auto const& c = galley.clusters[i];
        if (c.is_newline)
            break;
        if (x < c.x + c.width / 2.0f)
            return { c.char_start, r };
    }
    return { row.char_end, r };
}

Caret caret_for_index(const Galley& galley, std::size_t index)
{
    index = std::min(index, galley.char_count);
    // The last row that starts at or before the index; rows start in text order, so a long
    // paragraph's caret is found without a walk over all its rows.
    auto after = std::partition_point(galley.rows.begin(), galley.rows.end(), [&](const Row& row) { return row.char_start <= index; });
    std::size_t r = after == galley.rows.begin() ? 0 : static_cast<std::size_t>(after - galley.rows.begin()) - 1;
    // Inside a cluster the caret snaps to the cluster's start.
    if (!galley.rows.empty()) {
        auto const& row = galley.rows[r];
        for (std::uint32_t i = row.cluster_start; i < row.cluster_end; ++i) {
            auto const& c = galley.clusters[i];
            if (index > c.char_start && index < c.char_end)
                index = c.char_start;
        }
    }
    return { index, r };
}

Rect caret_rect(const Galley& galley, Caret caret)
{
    if (galley.rows.empty())
        return {};
    auto const& row = galley.rows[std::min(caret.row, galley.rows.size() - 1)];
    float x = index_x(galley, row, caret.index);
    return { x, row.top, x, row.bottom() };
}

std::vector<Rect> selection_rects(const Galley& galley, std::size_t start, std::size_t end)
{
    if (start > end)
        std::swap(start, end);
    std::vector<Rect> rects;
    for (auto const& row : galley.rows) {
        std::size_t row_end = row.char_end + (row.ends_with_newline ? 1 : 0);
        if (end <= row.char_start || start >= std::max(row_end, row.char_start + 1))
            continue;
        std::size_t a = std::max(start, row.char_start);
        std::size_t b = std::min(end, row.char_end);
        float x0 = index_x(galley, row, a);
        float x1 = index_x(galley, row, b);
        // A selected line break shows as a sliver past the row's end.
        if (row.ends_with_newline && end > row.char_end)
            x1 += row.height * 0.25f;
        if (x1 > x0)
            rects.push_back({ x0, row.top, x1, row.bottom() });
    }
    return rects;
}

void paint_selection(Galley& galley, std::size_t start, std::size_t end, Color32 color)
{
    galley.selection = selection_rects(galley, start, end);
    galley.selection_color = color;
}

}
