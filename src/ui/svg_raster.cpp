/*
 * Turns an SVG document into straight-alpha RGBA pixels through librsvg and cairo, both reached by
 * function pointers found at run time. rasterize_svg checks the size, gets the function table that
 * svg_functions loads at its first call, reads the document, draws it onto a cairo surface and
 * converts the pixels. Small owning structs release the library objects on each return path, and
 * failures come back as a text for the user.
 */
#include "ui/svg_raster.hpp"

#include "platform/shared_library.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <librsvg/rsvg.h>

namespace mirefold::ui {

namespace {

// The SVG library and the drawing and object libraries it depends on, whose functions are found
// through its handle. It is loaded only when an icon is wanted at a size the build did not bake:
// linked, it would cost every start its relocations and start-up work.
struct SvgFunctions {
    // decltype takes the pointer types from the library headers without referring to the functions
    // themselves, so the calls are type-checked while the program stays unlinked from the library.
    decltype(&rsvg_handle_new_from_data) new_from_data = nullptr;
    decltype(&rsvg_handle_render_document) render_document = nullptr;
    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&g_error_free) error_free = nullptr;
    decltype(&cairo_image_surface_create) surface_create = nullptr;
    decltype(&cairo_surface_status) surface_status = nullptr;
    decltype(&cairo_surface_flush) surface_flush = nullptr;
    decltype(&cairo_surface_destroy) surface_destroy = nullptr;
    decltype(&cairo_image_surface_get_data) surface_data = nullptr;
    decltype(&cairo_image_surface_get_stride) surface_stride = nullptr;
    decltype(&cairo_create) context_create = nullptr;
    decltype(&cairo_destroy) context_destroy = nullptr;
};

constexpr const char* SVG_LIBRARY = "librsvg-2.so.2";

Result<SvgFunctions> load_svg_functions()
{
    auto library = platform::LoadedLibrary::open(SVG_LIBRARY);
    if (!library)
        return fail(fmt::format("The icon could not be drawn: the SVG library could not be loaded ({}).", library.error()));
    SvgFunctions f;
    platform::SymbolBinder bind(*library);
    bind(f.new_from_data, "rsvg_handle_new_from_data");
    bind(f.render_document, "rsvg_handle_render_document");
    bind(f.object_unref, "g_object_unref");
    bind(f.error_free, "g_error_free");
    bind(f.surface_create, "cairo_image_surface_create");
    bind(f.surface_status, "cairo_surface_status");
    bind(f.surface_flush, "cairo_surface_flush");
    bind(f.surface_destroy, "cairo_surface_destroy");
    bind(f.surface_data, "cairo_image_surface_get_data");
    bind(f.surface_stride, "cairo_image_surface_get_stride");
    bind(f.context_create, "cairo_create");
    bind(f.context_destroy, "cairo_destroy");
    // The binder remembers a name it could not find, so one check after the last bind covers the
    // whole table, and a table with a gap is not handed out.
    if (bind.missing())
        return fail(fmt::format("The icon could not be drawn: the SVG library {} has no {}.", SVG_LIBRARY, bind.missing()));
    return f;
}

// Loaded once for the run; a failure is kept too, since trying again would only fail again.
const Result<SvgFunctions>& svg_functions()
{
    static const Result<SvgFunctions> functions = load_svg_functions();
    return functions;
}

// The library's handles are reference counted GObjects; each is released where it leaves scope.
struct SvgHandle {
    const SvgFunctions& f;
    RsvgHandle* ptr;
    ~SvgHandle()
    {
        // Null when the document could not be read, and g_object_unref does not take a null.
        if (ptr)
            f.object_unref(ptr);
    }
};

struct CairoSurface {
    const SvgFunctions& f;
    cairo_surface_t* ptr;
    // Needs no null check: on failure cairo returns a surface in an error state, which may be
    // destroyed like another.
    ~CairoSurface() { f.surface_destroy(ptr); }
};

struct CairoContext {
    const SvgFunctions& f;
    cairo_t* ptr;
    ~CairoContext() { f.context_destroy(ptr); }
};

std::string take_error(const SvgFunctions& f, GError* error, std::string_view what)
{
    // The message belongs to the error, so it is copied into the text before the error is freed.
    std::string text = fmt::format("The icon could not be {}: {}", what, error ? error->message : "unknown error");
    if (error)
        f.error_free(error);
    return text;
}

// Cairo keeps premultiplied native-endian ARGB; the GUI library blends straight RGBA.
RgbaImage to_straight_rgba(const SvgFunctions& f, cairo_surface_t* surface, int size)
{
    RgbaImage image { size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4) };
    const unsigned char* data = f.surface_data(surface);
    // Cairo may pad its rows, so a row is found by the stride and not by size * 4; the output rows
    // have no padding.
    int stride = f.surface_stride(surface);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Read as one native integer, so alpha is in the top 8 bits whatever the machine's
            // byte order.
            std::uint32_t argb = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            std::uint32_t a = argb >> 24;
            auto channel = [&](int shift) -> std::uint8_t {
                std::uint32_t v = (argb >> shift) & 0xff;
                // Undoes the multiplication by alpha, rounded to nearest: v 64 at alpha 128 gives
                // (16320 + 64) / 128 = 128. Full transparency gives 0 instead of a division by
                // zero, and a value above its alpha is held at 255.
                return a ? static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v * 255 + a / 2) / a)) : 0;
            };
            std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            out[0] = channel(16);
            out[1] = channel(8);
            out[2] = channel(0);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

}

Result<RgbaImage> rasterize_svg(std::string_view svg, int pixel_size)
{
    // The upper bound also limits the memory: 4096 pixels square take 64 MiB on the surface and as
    // much again in the result.
    if (pixel_size <= 0 || pixel_size > 4096)
        return fail(fmt::format("The icon could not be drawn at {} pixels.", pixel_size));
    auto const& loaded = svg_functions();
    if (!loaded)
        return fail(loaded.error());
    const SvgFunctions& f = *loaded;
    GError* error = nullptr;
    SvgHandle handle { f, f.new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error) };
    if (!handle.ptr)
        return fail(take_error(f, error, "read"));
    CairoSurface surface { f, f.surface_create(CAIRO_FORMAT_ARGB32, pixel_size, pixel_size) };
    // Failure shows in the status, not as a null pointer, so it has to be asked for before
    // drawing.
    if (f.surface_status(surface.ptr) != CAIRO_STATUS_SUCCESS)
        return fail("The icon could not be drawn: no memory for its pixels.");
    {
        // The inner block ends the context before the pixels are read. The error pointer can be
        // used again here because it is still null after a successful read, as GLib requires.
        CairoContext cr { f, f.context_create(surface.ptr) };
        RsvgRectangle viewport { 0, 0, static_cast<double>(pixel_size), static_cast<double>(pixel_size) };
        if (!f.render_document(handle.ptr, cr.ptr, &viewport, &error))
            return fail(take_error(f, error, "drawn"));
    }
    // Cairo requires a flush before its pixel memory is read directly, so that pending drawing has
    // reached it.
    f.surface_flush(surface.ptr);
    return to_straight_rgba(f, surface.ptr, pixel_size);
}

}
