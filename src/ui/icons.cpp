/*
 * Turns an icon's name, size and tint into a textured square in the current window's draw list.
 * icon_svg pairs the name's address with its SVG text, icon_pixel_size converts points to physical
 * pixels, and IconCache gives the texture for that address and size, making it at the first
 * request. Failures are remembered as well as textures, and an icon without a texture paints
 * nothing. The cache reaches GL only through the functions of IconTextures; its destructor calls
 * release, so with the GL pair the context must still be current then.
 */
#include "ui/icons.hpp"

#include "ui/baked_icons.hpp"
#include "ui/frame_log.hpp"
#include "ui/window_shell.hpp"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <imgui.h>

namespace mirefold::ui {

namespace {

// The new texture is left bound to GL_TEXTURE_2D; the binding that was there before is not
// restored.
unsigned upload_texture(const RgbaImage& image)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A row length left by another upload would make GL read the rows at the wrong stride; 0 means
    // each row is as long as the image is wide.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return texture;
}

void* texture_id(unsigned texture)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(texture));
}

float display_scale()
{
    return ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
}

}

namespace {

// Four curled fingers over the palm and the thumb of the open hand, in the icon table's 24 x 24 box.
constexpr std::string_view CLOSED_HAND_PATH = "M7 13V10.5a1.5 1.5 0 0 1 3 0V12M10 11V9.5a1.5 1.5 0 0 1 3 0V11.5"
                                              "M13 11V9.5a1.5 1.5 0 0 1 3 0V12M16 11.5a1.5 1.5 0 0 1 3 0V15a6 6 0 0 1-6 6h-2"
                                              "a6 6 0 0 1-5-2.7L4.3 14a1.5 1.5 0 0 1 2.4-1.8L7 13";

}

std::string hand_cursor_svg(HandCursor hand)
{
    std::string_view path = hand == HandCursor::Open ? icon_path_data("hand").value_or(CLOSED_HAND_PATH) : CLOSED_HAND_PATH;
    // The same outline is stroked twice, 4.4 units wide in black and then 1.8 in white, which
    // leaves (4.4 - 1.8) / 2 = 1.3 units of black on either side.
    std::string d(path);
    // The black edge first, the white stroke over it.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke-linecap=\"round\" "
           "stroke-linejoin=\"round\"><path d=\"" + d + "\" stroke=\"#000\" stroke-width=\"4.4\"/><path d=\"" + d
        + "\" stroke=\"#fff\" stroke-width=\"1.8\"/></svg>";
}

Result<RgbaImage> hand_cursor_image(HandCursor hand, int pixel_size)
{
    return rasterize_svg(hand_cursor_svg(hand), pixel_size);
}

IconImage icon_svg(std::string_view name, float size, Color32 tint)
{
    return { icon_address(name), std::make_shared<const std::string>(icon_svg_text(name)), size, tint };
}

int icon_pixel_size(float points, float scale)
{
    // 13 points at a scale of 1.5 make 19.5, which rounds to 20; a result of 0.2 rounds to 0 and
    // is raised to 1.
    return std::max(1, static_cast<int>(std::lround(points * scale)));
}

IconTextures gl_icon_textures()
{
    return { upload_texture, [](unsigned texture) { glDeleteTextures(1, &texture); } };
}

IconCache::IconCache(IconTextures textures)
    : m_textures(std::move(textures))
{
}

IconCache::~IconCache()
{
    for (auto& [key, entry] : m_entries)
        if (entry.texture)
            m_textures.release(entry.texture);
}

std::optional<RgbaImage> IconCache::draw(std::string_view bytes, int pixel_size)
{
    // Counted before the attempt, so baked images and failures are part of rasterized_count too.
    ++m_rasterized;
    if (auto image = baked_icon(bytes, pixel_size))
        return std::move(*image);
    if (auto drawn = rasterize_svg(bytes, pixel_size))
        return std::move(*drawn);
    return std::nullopt;
}

std::optional<RgbaImage> IconCache::raster(const std::string& address, std::string_view bytes, int pixel_size)
{
    auto key = std::make_pair(address, pixel_size);
    auto found = m_entries.find(key);
    // Only a failure is answered from the map here: an entry with a texture has no pixels left to
    // give, so they are drawn again.
    if (found != m_entries.end() && found->second.broken) {
        ++m_hits;
        return std::nullopt;
    }
    auto image = draw(bytes, pixel_size);
    if (!image)
        m_entries[std::move(key)].broken = true;
    return image;
}

void* IconCache::texture(const std::string& address, std::string_view bytes, int pixel_size)
{
    // One lookup serves both cases: it gives the entry already there, or a new one that is neither
    // broken nor textured and is filled in below.
    auto found = m_entries.try_emplace(std::make_pair(address, pixel_size)).first;
    Entry& e = found->second;
    if (e.broken || e.texture) {
        ++m_hits;
        return e.texture ? texture_id(e.texture) : nullptr;
    }
    // The pixels live only until the texture is made from them.
    auto image = draw(bytes, pixel_size);
    if (!image) {
        e.broken = true;
        return nullptr;
    }
    e.texture = m_textures.upload(*image);
    return texture_id(e.texture);
}

namespace {

void paint_icon_image(Shell& shell, const IconImage& icon, ImVec2 min)
{
    void* texture = shell.icons().texture(icon.address, *icon.bytes, icon_pixel_size(icon.size, display_scale()));
    if (texture)
        ImGui::GetWindowDrawList()->AddImage(texture, min, ImVec2(min.x + icon.size, min.y + icon.size), ImVec2(0, 0), ImVec2(1, 1), icon.tint);
}

}

void draw_icon_image(Shell& shell, const IconImage& icon)
{
    paint_icon_image(shell, icon, ImGui::GetCursorScreenPos());
    // The room is taken even when nothing was painted, so a broken icon does not shift the layout.
    // It comes after the painting because it moves the cursor that the position was read from.
    ImGui::Dummy(ImVec2(icon.size, icon.size));
}

void paint_icon(Shell& shell, std::string_view name, Rect rect, Color32 tint)
{
    if (frame_log::recording())
        frame_log::add_icon(*ImGui::GetWindowDrawList(), name, rect.min_x, rect.min_y, rect.max_x, rect.max_y, tint);
    // The width alone sets the size: a rectangle 20 wide and 30 high gets a 20 x 20 icon at its
    // top left corner, while the log gets the whole rectangle.
    paint_icon_image(shell, icon_svg(name, rect.max_x - rect.min_x, tint), ImVec2(rect.min_x, rect.min_y));
}

}
