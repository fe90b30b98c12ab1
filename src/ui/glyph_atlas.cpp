/*
 * Rasterises glyphs with FreeType on first use, packs them into one texture and draws laid-out
 * text from it. For each placed glyph draw_galley asks glyph(); a miss renders the bitmap, finds
 * room through place(), which may call grow(), and queues the pixels. The queue lasts until
 * uploaded() frees it, so the pixels must be copied out before that call. When the texture is
 * full, turns to colour or the fonts' generation moves, clear() forgets every glyph and raises the
 * atlas generation, since coordinates handed out earlier are then stale.
 */
#include "ui/glyph_atlas.hpp"

#include "ui/font_library.hpp"
#include "ui/frame_log.hpp"

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

namespace mirefold::ui {

namespace {

// Sizes are rasterised in quarter pixels, so nearby sizes share bitmaps.
int size_key(float size)
{
    // A size of 13.1 gives 52.4 and so key 52, the same as 13.0; glyph() divides the key by 4 to
    // get the size it rasterises at.
    return static_cast<int>(std::lround(size * 4.0f));
}

}

GlyphAtlas::GlyphAtlas(int width, int height, int start_rows)
    : m_width(width)
    , m_height(height)
    , m_start_rows(std::clamp(start_rows, 1, height))
    , m_rows(m_start_rows)
{
}

void GlyphAtlas::uploaded()
{
    // Swapped out, not cleared: a frame that meets much new text at once (the first one) would
    // otherwise keep room for all of it for the whole run.
    std::vector<GlyphUpload>().swap(m_uploads);
    std::vector<std::uint8_t>().swap(m_upload_bytes);
}

std::size_t GlyphAtlas::waiting_bytes() const
{
    // Capacity rather than size, because this measures the memory held, not the bytes filled.
    return m_upload_bytes.capacity() + m_uploads.capacity() * sizeof(GlyphUpload);
}

bool GlyphAtlas::grow()
{
    if (m_rows >= m_height)
        return false;
    // Rows are appended below the ones in use: every placed bitmap keeps its pixels and, since
    // coordinates refer to the whole texture, its coordinates. They come a quarter at a time, not
    // doubled: the GL driver holds every row for the whole run, and doubling left up to half of
    // them unused. A few more grows are the price, each one copy of the rows in the texture.
    int step = std::max(ATLAS_ROW_STEP, m_rows / 4);
    // Rounds up to a whole number of steps; the full height caps the result, so the last grow may
    // be shorter.
    int rows = (m_rows + step + ATLAS_ROW_STEP - 1) / ATLAS_ROW_STEP * ATLAS_ROW_STEP;
    m_rows = std::min(m_height, rows);
    dirty = true;
    return true;
}

void GlyphAtlas::clear()
{
    m_rows = m_start_rows;
    // Bitmaps still waiting belong to the glyphs dropped here; the texture starts afresh.
    uploaded();
    // Pointers returned by glyph() end here, so a caller must be done with one entry before asking
    // for the next.
    m_glyphs.clear();
    m_shelf_x = m_shelf_y = 1;
    m_shelf_h = 0;
    ++m_generation;
    dirty = true;
}

bool GlyphAtlas::place(int w, int h, int& x, int& y)
{
    // The 2 stands for an empty pixel on either side: shelves start at 1 and each bitmap is
    // followed by a free column and row, which keeps filtered sampling from picking up a
    // neighbour.
    if (w + 2 > m_width || h + 2 > m_height)
        return false;
    // In a texture 256 wide, a bitmap of 20 at x 240 would need 261, so a new shelf opens at x 1,
    // below the tallest bitmap of the old one.
    if (m_shelf_x + w + 1 > m_width) {
        m_shelf_x = 1;
        m_shelf_y += m_shelf_h + 1;
        m_shelf_h = 0;
    }
    // Tested before growing, so a bitmap that cannot fit even at full height adds no rows.
    if (m_shelf_y + h + 1 > m_height)
        return false;
    while (m_shelf_y + h + 1 > m_rows)
        if (!grow())
            return false;
    x = m_shelf_x;
    y = m_shelf_y;
    m_shelf_x += w + 1;
    m_shelf_h = std::max(m_shelf_h, h);
    return true;
}

const AtlasGlyph* GlyphAtlas::glyph(FontLibrary& fonts, std::uint16_t face_index, std::uint32_t glyph_id, float size)
{
    // Keys hold a face index, so the check comes before the lookup: a hit could otherwise return a
    // glyph of the previous generation's face.
    if (m_fonts_generation != fonts.generation()) {
        clear();
        m_fonts_generation = fonts.generation();
    }
    auto key = std::make_tuple(face_index, glyph_id, size_key(size));
    if (auto it = m_glyphs.find(key); it != m_glyphs.end())
        return &it->second;

    AtlasGlyph entry;
    float bitmap_scale = 1.0f;
    // Uses the rounded size from the key, not the caller's, so the bitmap does not depend on which
    // of the sizes sharing it came first.
    FT_Face face = fonts.raster_face(face_index, static_cast<float>(std::get<2>(key)) / 4.0f, bitmap_scale);
    // A failure is stored as an entry without a bitmap, so later calls find it and do not try the
    // face again.
    if (!face || FT_Load_Glyph(face, glyph_id, FT_LOAD_RENDER | FT_LOAD_COLOR) != 0)
        return &m_glyphs.emplace(key, entry).first->second;

    FT_Bitmap const& bitmap = face->glyph->bitmap;
    int src_w = static_cast<int>(bitmap.width);
    int src_h = static_cast<int>(bitmap.rows);
    int w = std::max(0, static_cast<int>(std::lround(src_w * bitmap_scale)));
    int h = std::max(0, static_cast<int>(std::lround(src_h * bitmap_scale)));
    entry.colored = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    entry.left = static_cast<float>(face->glyph->bitmap_left) * bitmap_scale;
    // FreeType measures bitmap_top upwards from the baseline while y grows downwards here: a top
    // of 9 becomes -9, and with the baseline at 20 the bitmap starts at 11.
    entry.top = -static_cast<float>(face->glyph->bitmap_top) * bitmap_scale;
    entry.width = static_cast<float>(w);
    entry.height = static_cast<float>(h);
    if (w > 0 && h > 0) {
        // The first colour bitmap turns the texture to colour for the rest of the run; the
        // coverage placed so far is dropped with the texture it was in.
        if (entry.colored && !m_colour) {
            clear();
            // Set only after clear() has dropped the queued one-byte pixels, as bitmaps queued
            // from here on take four bytes each.
            m_colour = true;
        }
        int x = 0, y = 0;
        if (!place(w, h, x, y)) {
            clear();
            // Failing in an empty atlas means the bitmap is larger than the whole texture, so a
            // blank entry is stored.
            if (!place(w, h, x, y))
                return &m_glyphs.emplace(key, AtlasGlyph {}).first->second;
        }
        std::size_t bytes = bytes_per_pixel();
        std::size_t offset = m_upload_bytes.size();
        // Keeps an offset, not a pointer, because the resize may move the buffer.
        m_uploads.push_back({ x, y, w, h, offset });
        m_upload_bytes.resize(offset + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * bytes);
        std::uint8_t* out = m_upload_bytes.data() + offset;
        for (int row = 0; row < h; ++row) {
            // Nearest-pixel scaling: at scale 0.5, row 3 reads source row 6. The min holds the
            // index inside the bitmap whatever the float rounding does.
            int sy = std::min(src_h - 1, static_cast<int>(static_cast<float>(row) / bitmap_scale));
            for (int col = 0; col < w; ++col) {
                int sx = std::min(src_w - 1, static_cast<int>(static_cast<float>(col) / bitmap_scale));
                const unsigned char* src = bitmap.buffer + sy * bitmap.pitch;
                std::uint8_t* pixel = out + (static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(col)) * bytes;
                if (entry.colored) {
                    const unsigned char* p = src + sx * 4;
                    // FreeType stores colour pixels as BGRA; red and blue change places to give
                    // RGBA.
                    pixel[0] = p[2];
                    pixel[1] = p[1];
                    pixel[2] = p[0];
                    pixel[3] = p[3];
                    continue;
                }
                // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: sx 10 is
                // bit 5 of byte 1.
                std::uint8_t coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (((src[sx / 8] >> (7 - sx % 8)) & 1) ? 255 : 0) : src[sx];
                if (m_colour) {
                    // White with the coverage as alpha lets the vertex colour tint plain text in a
                    // colour texture.
                    pixel[0] = pixel[1] = pixel[2] = 255;
                    pixel[3] = coverage;
                } else {
                    pixel[0] = coverage;
                }
            }
        }
        entry.u0 = static_cast<float>(x) / static_cast<float>(m_width);
        entry.v0 = static_cast<float>(y) / static_cast<float>(m_height);
        entry.u1 = static_cast<float>(x + w) / static_cast<float>(m_width);
        entry.v1 = static_cast<float>(y + h) / static_cast<float>(m_height);
        dirty = true;
    }
    return &m_glyphs.emplace(key, entry).first->second;
}

void draw_galley(ImDrawList& list, float ox, float oy, const Galley& galley, FontLibrary& fonts, GlyphAtlas& atlas, void* texture_id)
{
    if (frame_log::recording() || frame_log::memory_log_live())
        frame_log::add_galley(list, ox, oy, galley, fonts);
    for (auto const& r : galley.selection)
        list.AddRectFilled({ ox + r.min_x, oy + r.min_y }, { ox + r.max_x, oy + r.max_y }, galley.selection_color);

    auto const& sections = galley.job.sections;
    for (auto const& row : galley.rows) {
        for (std::uint32_t i = row.cluster_start; i < row.cluster_end; ++i) {
            auto const& c = galley.clusters[i];
            auto const& format = sections[c.section].format;
            if (format.background && !c.is_newline)
                list.AddRectFilled({ ox + c.x, oy + row.top }, { ox + c.x + c.width, oy + row.bottom() }, *format.background);
        }
    }

    list.PushTextureID(texture_id);
    for (auto const& c : galley.clusters) {
        auto const& format = sections[c.section].format;
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) {
            auto const& placed = galley.glyphs[g];
            const AtlasGlyph* entry = atlas.glyph(fonts, placed.face, placed.glyph_id, placed.size);
            if (!entry || entry->width <= 0)
                continue;
            // Whole pixels keep small text crisp.
            float x = std::round(ox + placed.x + entry->left);
            float y = std::round(oy + placed.baseline + entry->top);
            // Colour glyphs keep their own colours and take only the text's alpha: 0x80 in the top
            // byte gives white at alpha 128.
            ImU32 color = entry->colored ? IM_COL32(255, 255, 255, (format.color >> 24) & 0xFF) : format.color;
            // Six indices and four vertices make one quad, reserved after the skip above so that
            // blank glyphs leave no unfilled room.
            list.PrimReserve(6, 4);
            list.PrimRectUV({ x, y }, { x + entry->width, y + entry->height }, { entry->u0, entry->v0 }, { entry->u1, entry->v1 }, color);
        }
    }
    // Must come before the lines below, which ImGui draws with its own texture's white pixel.
    list.PopTextureID();

    for (auto const& row : galley.rows) {
        for (std::uint32_t i = row.cluster_start; i < row.cluster_end; ++i) {
            auto const& c = galley.clusters[i];
            if (c.is_newline || c.glyph_start == c.glyph_end)
                continue;
            auto const& format = sections[c.section].format;
            auto const& first = galley.glyphs[c.glyph_start];
            // The cluster's first glyph sets the face and baseline, so lines may shift where a
            // fallback face takes over.
            FaceMetrics m = fonts.metrics(first.face, format.size);
            float base = oy + first.baseline;
            if (format.underline) {
                // The half puts the line on the centre of a pixel row: with base 20 and descent 4,
                // 21.6 rounds to 22 and y is 22.5.
                float y = std::round(base + m.descent * 0.4f) + 0.5f;
                list.AddLine({ ox + c.x, y }, { ox + c.x + c.width, y }, format.underline->color, format.underline->width);
            }
            if (format.strikethrough) {
                float y = std::round(base - m.ascent * 0.3f) + 0.5f;
                list.AddLine({ ox + c.x, y }, { ox + c.x + c.width, y }, format.strikethrough->color, format.strikethrough->width);
            }
        }
    }
}

}
