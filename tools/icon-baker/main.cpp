// Bakes the icon table at build time: rasterises every icon at every baked pixel size through the
// program's own rasteriser and writes a C++ source holding the compressed alpha planes, which the
// GUI library compiles in.
//   mirefold-icon-baker OUTPUT.cpp

#include "ui/baked_icons.hpp"
#include "ui/icon_shapes.hpp"

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using namespace mirefold;
using namespace mirefold::ui;

// The alpha plane of the image, or the reason its colours do not follow from alpha alone.
Result<std::vector<std::uint8_t>> alpha_plane(const RgbaImage& image, std::string_view name)
{
    std::vector<std::uint8_t> alpha(image.pixels.size() / 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const std::uint8_t* px = &image.pixels[i * 4];
        std::uint8_t colour = baked::colour_of_alpha(px[3]);
        if (px[0] != colour || px[1] != colour || px[2] != colour)
            return fail(fmt::format("The icon {} at {} pixels has a pixel ({}, {}, {}, {}) whose colour does not follow from its alpha.",
                name, image.width, px[0], px[1], px[2], px[3]));
        alpha[i] = px[3];
    }
    return alpha;
}

Result<std::string> compressed(const std::vector<std::uint8_t>& bytes)
{
    std::string out(compressBound(static_cast<uLong>(bytes.size())), '\0');
    uLongf length = static_cast<uLongf>(out.size());
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return fail("The icons could not be compressed.");
    out.resize(length);
    return out;
}

// Three-digit octal escapes only: a following digit can never be read into the escape.
void append_literal(std::string& source, std::string_view bytes)
{
    constexpr std::size_t PER_LINE = 40;
    for (std::size_t i = 0; i < bytes.size(); i += PER_LINE) {
        source += "    \"";
        for (unsigned char c : bytes.substr(i, PER_LINE))
            source += fmt::format("\\{:03o}", c);
        source += "\"\n";
    }
}

Result<std::string> baked_source()
{
    std::string data;
    std::string table;
    for (std::string_view name : icon_names()) {
        for (int size = BAKED_ICON_MIN_PIXELS; size <= BAKED_ICON_MAX_PIXELS; ++size) {
            auto image = rasterize_svg(icon_svg_text(name), size);
            if (!image)
                return fail(fmt::format("The icon {} at {} pixels: {}", name, size, image.error()));
            auto plane = MF_TRY(compressed(MF_TRY(alpha_plane(*image, name))));
            table += fmt::format("    {{ {}, {} }},\n", data.size(), plane.size());
            data += plane;
        }
    }
    std::string source = "// Written by mirefold-icon-baker at build time.\n#include \"ui/baked_icons.hpp\"\n\nnamespace mirefold::ui::baked {\n\n";
    source += fmt::format("extern const unsigned char DATA[{}] =\n", data.size() + 1);
    append_literal(source, data);
    source += ";\n\n";
    source += fmt::format("extern const BakedImage IMAGES[{}] = {{\n{}}};\n\n}}\n", ICON_COUNT * BAKED_ICON_SIZES, table);
    return source;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: mirefold-icon-baker OUTPUT.cpp\n", stderr);
        return 2;
    }
    auto source = baked_source();
    if (!source) {
        std::fprintf(stderr, "%s\n", source.error().c_str());
        return 1;
    }
    // Written beside the target and renamed over it, so an interrupted build leaves no half file.
    std::filesystem::path target = argv[1];
    std::filesystem::path staged = target;
    staged += ".new";
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out << *source;
        if (!out.flush()) {
            std::fprintf(stderr, "The baked icons could not be written to %s.\n", staged.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(staged, target, error);
    if (error) {
        std::fprintf(stderr, "The baked icons could not be placed at %s: %s\n", target.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
