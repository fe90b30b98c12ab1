#include <cstdlib>
#include <unistd.h>
#include <vector>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <stb_image.h>
#include <string>

#include "support/window_script.hpp"

namespace fs = std::filesystem;

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    unsigned pixel(int x, int y) const
    {
        auto const* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
};

Image shoot(const std::string& extra)
{
    fs::path out = fs::temp_directory_path() / ("mirefold-text-page-" + std::to_string(::getpid()) + extra + ".png");
    fs::path run_dir = fs::temp_directory_path() / ("mirefold-text-page-" + std::to_string(::getpid()) + extra + "-run");
    std::vector<std::string> args { out.string() };
    if (!extra.empty())
        args.push_back(extra);
    // The windowing libraries keep a few allocations to the end of the process; they are not ours.
    auto run = mirefold::test_support::run_window_script({ .program = MIREFOLD_TEXT_PAGE_BIN,
        .args = args,
        .env = { { "ASAN_OPTIONS", "detect_leaks=0" } },
        .out = run_dir,
        .width = 1400 });
    EXPECT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(out.c_str(), &image.width, &image.height, &channels, 4);
    if (data) {
        image.rgba.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 4);
        stbi_image_free(data);
    }
    fs::remove(out);
    fs::remove_all(run_dir);
    return image;
}

}

// Draws the formatted-text page in a real window under a virtual display and checks the picture:
// the page surface is there, text is drawn on it in many shades (anti-aliased glyphs, marks,
// colours), and the dark palette really is dark.
TEST(OracleTextPage, DrawsTheTestPageInBothPalettes)
{
    for (std::string palette : { "", "--dark" }) {
        SCOPED_TRACE(palette.empty() ? "light" : "dark");
        Image image = shoot(palette);
        ASSERT_EQ(image.width, 1320);
        ASSERT_EQ(image.height, 860);
        unsigned surface = image.pixel(700, 800);
        std::set<unsigned> shades;
        std::size_t inked = 0;
        for (int y = 30; y < 530; ++y)
            for (int x = 40; x < 1280; ++x) {
                unsigned p = image.pixel(x, y);
                shades.insert(p);
                inked += p != surface;
            }
        EXPECT_GT(shades.size(), 200u);
        EXPECT_GT(inked, 40000u);
        unsigned luminance = (surface & 0xFF) + ((surface >> 8) & 0xFF) + ((surface >> 16) & 0xFF);
        if (palette.empty())
            EXPECT_GT(luminance, 700u);
        else
            EXPECT_LT(luminance, 200u);
    }
}
