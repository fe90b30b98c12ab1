/*
 * Runs the built program through a window script and judges it by what the script leaves in the
 * output folder: a screenshot, the texts drawn, exit codes, frame counts and listings of the
 * library. Image loads the screenshot and answers the questions asked of it, such as where the
 * window lies and whether an area holds any drawing. The script has to finish with exit code 0
 * before its files are looked at, and the window's box has to be found first because the later
 * pixel checks are measured from it.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <array>
#include <set>
#include <sstream>
#include <unistd.h>
#include <stb_image.h>
#include <string>
#include <vector>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::lower;
using mirefold::test_support::slurp;

// Pixels are stored row by row, three bytes each. If the file cannot be decoded, the pixel list
// stays empty.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    static Image load(const fs::path& path)
    {
        Image image;
        int channels = 0;
        // The last argument asks for three channels whatever the file has, so an alpha channel
        // cannot shift the positions.
        if (unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3)) {
            image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
            stbi_image_free(data);
        }
        return image;
    }
    // Packs red into the lowest byte, then green, then blue: 255, 128, 0 gives 255 + 128 * 256 =
    // 33,023. The position is not checked, so it must lie inside the image.
    unsigned at(int x, int y) const
    {
        auto const* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    // The box of everything that is not the black root window.
    std::array<int, 4> drawn_box() const
    {
        // The box starts inside out, so the first pixel that is not black sets all four edges.
        // They are inclusive, and a wholly black image leaves the right and bottom at -1.
        std::array<int, 4> box { width, height, -1, -1 };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) != 0) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], y);
                }
        return box;
    }
    // The right and bottom edges are not counted, unlike those of drawn_box.
    std::size_t inked(int x0, int y0, int x1, int y1, unsigned background) const
    {
        std::size_t n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(x, y) != background;
        return n;
    }
};

}

// The real program in a virtual display: the window is drawn at its size, a second instance on
// the same library shows the error page and leaves the library alone, an idle window draws no
// frames, and closing writes the window state.
TEST(OracleShell, StartsSecondInstanceIdlesAndCloses)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-shell-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path data = root / "data", out = root / "out";
    fs::create_directories(data);
    fs::create_directories(out);
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_SHELL_SCRIPT,
        .args = { MIREFOLD_APP_BIN, data.string(), out.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    Image first = Image::load(out / "first.png");
    ASSERT_GT(first.width, 0);
    auto box = first.drawn_box();
    // Both edges belong to the window, hence the 1 added to each difference.
    EXPECT_EQ(box[2] - box[0] + 1, 1320);
    EXPECT_EQ(box[3] - box[1] + 1, 860);
    std::set<unsigned> shades;
    for (int y = box[1]; y <= box[3]; y += 2)
        for (int x = box[0]; x <= box[2]; x += 2)
            shades.insert(first.at(x, y));
    EXPECT_GT(shades.size(), 20u) << "the window holds drawn text, not one flat colour";
    // Minimise, maximise and close each draw their glyph inside their own 46-point cell.
    unsigned bar = first.at(box[2] - 200, box[1] + 4);
    for (int cell = 0; cell < 3; ++cell) {
        // Cell 0 begins 138 pixels from the right end and cell 2 begins 46 from it. Leaving 8
        // pixels off each side keeps a neighbour's glyph out of the count.
        int x0 = box[2] + 1 - (3 - cell) * 46;
        EXPECT_GT(first.inked(x0 + 8, box[1] + 8, x0 + 38, box[1] + 40, bar), 10u) << "window button " << cell;
    }

    // The sentences as the window drew them.
    std::string first_text = slurp(out / "first.txt"), second_text = slurp(out / "second.txt");
    EXPECT_EQ(first_text.find("could not open your library"), std::string::npos) << first_text;
    EXPECT_NE(second_text.find("Mirefold could not open your library"), std::string::npos) << second_text;
    EXPECT_NE(second_text.find("Mirefold is already open in another window. Switch to that window to keep writing"), std::string::npos)
        << second_text;
    EXPECT_EQ(slurp(out / "library-before"), slurp(out / "library-after")) << "the second instance wrote the library";
    EXPECT_EQ(slurp(out / "second.rc"), "0\n");

    std::istringstream idle(slurp(out / "idle-frames"));
    // The two starting values differ, so an empty file or one with a single number fails the
    // comparison instead of passing as idle.
    int before = -1, after = -2;
    idle >> before >> after;
    EXPECT_EQ(before, after) << "frames were drawn while idle";
    EXPECT_NE(slurp(out / "first.err").find("frame 0 at "), std::string::npos);

    EXPECT_EQ(slurp(out / "first.rc"), "0\n");
    // The window state is looked for after the program has ended, as it is written on closing.
    EXPECT_TRUE(fs::exists(data / "window.ron"));
    fs::remove_all(root);
}
