#include "ui/frame_damage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <imgui.h>
#include <utility>

namespace mirefold::ui {

namespace {

// Rasterising writes no pixel outside a triangle's bounding box; one pixel more on each side
// keeps rounding at the edges out of the question.
constexpr int BOUNDS_MARGIN = 1;
// Damage over this share of the frame is drawn as one whole frame: one pass is cheaper then.
constexpr double FULL_SHARE = 0.5;
// Up to this many boxes are merged exactly; more (a reflowed paragraph, a scroll) go through a
// grid of tiles first so merging stays linear in their number.
constexpr std::size_t EXACT_MERGE_LIMIT = 64;
constexpr int DAMAGE_TILE = 16;
// Tiles are as low as this where the boxes span few rows of tiles: lines of text lie a few pixels
// apart, and tiles that bridge the gap would join a line's empty end to the full line beside it.
constexpr int LOW_TILE = 4;
constexpr int TILE_ROWS = 64;
// How far the pairing looks ahead for the next pair after an inserted or removed run.
constexpr std::size_t LOOKAHEAD = 24;

std::uint64_t hash_mix(std::uint64_t h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

std::uint64_t float_bits(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

std::uint64_t vertex_hash(std::uint64_t h, const ImDrawVert& v)
{
    h = hash_mix(h, float_bits(v.pos.x) | (float_bits(v.pos.y) << 32));
    h = hash_mix(h, float_bits(v.uv.x) | (float_bits(v.uv.y) << 32));
    return hash_mix(h, v.col);
}

PixelBox bounds_of(const ImDrawVert* const (&v)[3], float ox, float oy, float sx, float sy)
{
    float min_x = v[0]->pos.x, max_x = v[0]->pos.x, min_y = v[0]->pos.y, max_y = v[0]->pos.y;
    for (int k = 1; k < 3; ++k) {
        min_x = std::min(min_x, v[k]->pos.x);
        max_x = std::max(max_x, v[k]->pos.x);
        min_y = std::min(min_y, v[k]->pos.y);
        max_y = std::max(max_y, v[k]->pos.y);
    }
    // A vertex far off screen (or not a number) only widens the box, which the scissor cuts.
    auto floor_px = [](float f) { return std::isfinite(f) ? static_cast<int>(std::clamp(std::floor(f), -1e6f, 1e6f)) : -1000000; };
    auto ceil_px = [](float f) { return std::isfinite(f) ? static_cast<int>(std::clamp(std::ceil(f), -1e6f, 1e6f)) : 1000000; };
    return { floor_px((min_x - ox) * sx) - BOUNDS_MARGIN, floor_px((min_y - oy) * sy) - BOUNDS_MARGIN,
        ceil_px((max_x - ox) * sx) + BOUNDS_MARGIN, ceil_px((max_y - oy) * sy) + BOUNDS_MARGIN };
}

// Pairs the elements of two sequences in order: the common head and tail, then in the middle
// each next pair within a short look-ahead, so an inserted or removed run costs only itself. At
// most about BUDGET comparisons are made; what is left after that stays unpaired.
template<class Same>
void pair_in_order(std::size_t n, std::size_t m, Same same, std::vector<bool>& paired_a, std::vector<bool>& paired_b,
    std::vector<std::pair<std::size_t, std::size_t>>* pairs)
{
    paired_a.assign(n, false);
    paired_b.assign(m, false);
    auto pair = [&](std::size_t i, std::size_t j) {
        paired_a[i] = true;
        paired_b[j] = true;
        if (pairs)
            pairs->emplace_back(i, j);
    };
    std::size_t head = 0;
    while (head < n && head < m && same(head, head)) {
        pair(head, head);
        ++head;
    }
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && same(n - 1 - tail, m - 1 - tail))
        ++tail;
    std::size_t i = head, j = head, end_a = n - tail, end_b = m - tail;
    std::size_t budget = 8 * (end_a - i + end_b - j) + 1024;
    while (i < end_a && j < end_b && budget > 0) {
        if (same(i, j)) {
            pair(i, j);
            ++i;
            ++j;
            --budget;
            continue;
        }
        bool found = false;
        for (std::size_t d = 1; d <= LOOKAHEAD && !found && budget > 0; ++d) {
            for (std::size_t di = 0; di <= d && budget > 0; ++di) {
                std::size_t dj = d - di;
                if (i + di >= end_a || j + dj >= end_b)
                    continue;
                --budget;
                if (same(i + di, j + dj)) {
                    i += di;
                    j += dj;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            ++i;
            ++j;
        }
    }
    for (std::size_t k = 0; k < tail; ++k) {
        // The tail was found equal above; pairing it here keeps the pairs in order.
        pair(end_a + k, end_b + k);
    }
}

bool touching(const PixelBox& a, const PixelBox& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Whether drawing A and B as one box redraws no more pixels than drawing them apart: boxes that
// overlap enough or line up along a shared edge. The rows of a rewrapped paragraph share edges
// but differ in width; their union would redraw the empty corners beside the shorter rows.
bool merges_for_free(const PixelBox& a, const PixelBox& b)
{
    return touching(a, b) && unite(a, b).area() <= a.area() + b.area();
}

// Merges touching boxes until none touch; with ONLY_FREE, only those whose union redraws no
// more pixels than the two apart.
void merge_touching(std::vector<PixelBox>& boxes, bool only_free)
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t a = 0; a < boxes.size() && !merged; ++a)
            for (std::size_t b = a + 1; b < boxes.size(); ++b)
                if (only_free ? merges_for_free(boxes[a], boxes[b]) : touching(boxes[a], boxes[b])) {
                    boxes[a] = unite(boxes[a], boxes[b]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(b));
                    merged = true;
                    break;
                }
    }
}

// The tiles BOXES touch, as rectangles: runs of tiles in a row, stacked while the rows below run
// the same.
std::vector<PixelBox> tile_boxes(const std::vector<PixelBox>& boxes, int width, int height)
{
    PixelBox around;
    for (auto const& b : boxes)
        around = unite(around, b);
    // Low tiles over a short span, square ones over a tall one: about TILE_ROWS rows of tiles at
    // most over the boxes, so the runs stay few enough to merge quickly.
    int tile_height = std::clamp((around.y1 - around.y0 + TILE_ROWS - 1) / TILE_ROWS, LOW_TILE, DAMAGE_TILE);
    int cols = (width + DAMAGE_TILE - 1) / DAMAGE_TILE, rows = (height + tile_height - 1) / tile_height;
    std::vector<bool> touched(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), false);
    for (auto const& b : boxes)
        for (int r = b.y0 / tile_height; r <= (b.y1 - 1) / tile_height; ++r)
            for (int c = b.x0 / DAMAGE_TILE; c <= (b.x1 - 1) / DAMAGE_TILE; ++c)
                touched[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] = true;
    std::vector<PixelBox> out;
    std::vector<std::size_t> open;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::size_t> still_open;
        for (int c = 0; c < cols;) {
            if (!touched[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)]) {
                ++c;
                continue;
            }
            int start = c;
            while (c < cols && touched[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)])
                ++c;
            PixelBox run { start * DAMAGE_TILE, r * tile_height, c * DAMAGE_TILE, (r + 1) * tile_height };
            auto same_columns = std::ranges::find_if(open, [&](std::size_t k) { return out[k].x0 == run.x0 && out[k].x1 == run.x1; });
            if (same_columns != open.end()) {
                out[*same_columns].y1 = run.y1;
                still_open.push_back(*same_columns);
            } else {
                out.push_back(run);
                still_open.push_back(out.size() - 1);
            }
        }
        open = std::move(still_open);
    }
    return out;
}

}

PixelBox intersect(const PixelBox& a, const PixelBox& b)
{
    return { std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1) };
}

PixelBox unite(const PixelBox& a, const PixelBox& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return { std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1) };
}

PixelBox scissor_box(const std::array<float, 4>& clip, float offset_x, float offset_y, float scale_x, float scale_y, int fb_height)
{
    // The same expressions as the renderer's, so the box is the one it hands to glScissor.
    float min_x = (clip[0] - offset_x) * scale_x, min_y = (clip[1] - offset_y) * scale_y;
    float max_x = (clip[2] - offset_x) * scale_x, max_y = (clip[3] - offset_y) * scale_y;
    if (max_x <= min_x || max_y <= min_y)
        return {};
    int x = static_cast<int>(min_x), y = static_cast<int>(static_cast<float>(fb_height) - max_y);
    int w = static_cast<int>(max_x - min_x), h = static_cast<int>(max_y - min_y);
    return { x, fb_height - y - h, x + w, fb_height - y };
}

FrameRecord FrameRecord::of(const ImDrawData& frame, const std::array<float, 4>& clear_color)
{
    FrameRecord record;
    float ox = frame.DisplayPos.x, oy = frame.DisplayPos.y, sx = frame.FramebufferScale.x, sy = frame.FramebufferScale.y;
    record.m_width = static_cast<int>(frame.DisplaySize.x * sx);
    record.m_height = static_cast<int>(frame.DisplaySize.y * sy);
    record.m_view = { ox, oy, sx, sy };
    record.m_clear = clear_color;
    PixelBox screen { 0, 0, record.m_width, record.m_height };
    for (int n = 0; n < frame.CmdListsCount; ++n) {
        const ImDrawList& list = *frame.CmdLists[n];
        for (const ImDrawCmd& command : list.CmdBuffer) {
            record.m_command_of.push_back(-1);
            if (command.UserCallback) {
                record.m_callback = true;
                continue;
            }
            Command kept;
            kept.scissor = intersect(scissor_box({ command.ClipRect.x, command.ClipRect.y, command.ClipRect.z, command.ClipRect.w }, ox, oy, sx, sy,
                                         record.m_height),
                screen);
            if (kept.scissor.empty())
                continue;
            kept.texture = reinterpret_cast<std::uintptr_t>(command.TextureId);
            kept.first = static_cast<std::uint32_t>(record.m_triangles.size());
            kept.hash = hash_mix(kept.texture, static_cast<std::uint64_t>(kept.scissor.x0) << 32 | static_cast<std::uint32_t>(kept.scissor.y0));
            unsigned end = std::min(command.IdxOffset + command.ElemCount, static_cast<unsigned>(list.IdxBuffer.Size));
            for (unsigned i = command.IdxOffset; i + 3 <= end; i += 3) {
                const ImDrawVert* v[3];
                bool valid = true;
                for (int k = 0; k < 3; ++k) {
                    std::size_t index = command.VtxOffset + list.IdxBuffer.Data[i + static_cast<unsigned>(k)];
                    valid = valid && index < static_cast<std::size_t>(list.VtxBuffer.Size);
                    v[k] = valid ? &list.VtxBuffer.Data[index] : nullptr;
                }
                if (!valid)
                    continue;
                PixelBox box = intersect(bounds_of(v, ox, oy, sx, sy), kept.scissor);
                if (box.empty())
                    continue;
                std::uint64_t h = vertex_hash(vertex_hash(vertex_hash(0x51ed27u, *v[0]), *v[1]), *v[2]);
                record.m_triangles.push_back({ h, box, i });
                kept.hash = hash_mix(kept.hash, h);
                kept.bounds = unite(kept.bounds, box);
            }
            kept.count = static_cast<std::uint32_t>(record.m_triangles.size()) - kept.first;
            if (kept.count > 0) {
                record.m_command_of.back() = static_cast<int>(record.m_commands.size());
                record.m_commands.push_back(kept);
            }
        }
    }
    return record;
}

bool FrameRecord::comparable(const FrameRecord& other) const
{
    return m_width == other.m_width && m_height == other.m_height && m_view == other.m_view && m_clear == other.m_clear
        && !m_callback && !other.m_callback;
}

Damage damage_between(const FrameRecord& last, const FrameRecord& next)
{
    if (!last.comparable(next))
        return { true, {} };
    auto const& a = last.commands();
    auto const& b = next.commands();
    std::vector<bool> paired_a, paired_b;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    pair_in_order(
        a.size(), b.size(), [&](std::size_t i, std::size_t j) { return a[i].scissor == b[j].scissor && a[i].texture == b[j].texture; },
        paired_a, paired_b, &pairs);
    std::vector<PixelBox> boxes;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!paired_a[i])
            boxes.push_back(a[i].bounds);
    for (std::size_t j = 0; j < b.size(); ++j)
        if (!paired_b[j])
            boxes.push_back(b[j].bounds);
    std::vector<bool> tri_a, tri_b;
    for (auto [i, j] : pairs) {
        if (a[i].hash == b[j].hash && a[i].count == b[j].count)
            continue;
        const FrameRecord::Triangle* ta = last.triangles().data() + a[i].first;
        const FrameRecord::Triangle* tb = next.triangles().data() + b[j].first;
        pair_in_order(a[i].count, b[j].count, [&](std::size_t p, std::size_t q) { return ta[p].hash == tb[q].hash; }, tri_a, tri_b, nullptr);
        for (std::size_t p = 0; p < a[i].count; ++p)
            if (!tri_a[p])
                boxes.push_back(ta[p].box);
        for (std::size_t q = 0; q < b[j].count; ++q)
            if (!tri_b[q])
                boxes.push_back(tb[q].box);
    }
    return merge_damage(std::move(boxes), next.width(), next.height());
}

Damage merge_damage(std::vector<PixelBox> boxes, int width, int height, std::size_t max)
{
    PixelBox screen { 0, 0, width, height };
    std::erase_if(boxes, [&](PixelBox& b) {
        b = intersect(b, screen);
        return b.empty();
    });
    if (boxes.empty())
        return {};
    if (boxes.size() > EXACT_MERGE_LIMIT) {
        boxes = tile_boxes(boxes, width, height);
        for (auto& b : boxes)
            b = intersect(b, screen);
    }
    // Runs of tiles still too many to search (a scroll) are merged wherever they touch, which
    // keeps the search below quick.
    bool only_free = boxes.size() <= EXACT_MERGE_LIMIT;
    merge_touching(boxes, only_free);
    while (boxes.size() > std::max<std::size_t>(max, 1)) {
        std::size_t best_a = 0, best_b = 1;
        long long best = -1;
        for (std::size_t p = 0; p < boxes.size(); ++p)
            for (std::size_t q = p + 1; q < boxes.size(); ++q) {
                long long growth = unite(boxes[p], boxes[q]).area() - boxes[p].area() - boxes[q].area();
                if (best < 0 || growth < best) {
                    best = growth;
                    best_a = p;
                    best_b = q;
                }
            }
        boxes[best_a] = intersect(unite(boxes[best_a], boxes[best_b]), screen);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(best_b));
        merge_touching(boxes, only_free);
    }
    long long covered = 0;
    for (auto const& b : boxes)
        covered += b.area();
    if (static_cast<double>(covered) > FULL_SHARE * static_cast<double>(screen.area()))
        return { true, {} };
    return { false, std::move(boxes) };
}

}
