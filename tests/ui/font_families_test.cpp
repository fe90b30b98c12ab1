/*
 * Checks which font files are picked for the font families and in what order the faces of a family
 * fall back. Each test lays out small fake font files in temporary system and user folders, builds
 * the definitions through a FontFileIndex over those folders, and compares the result. A fake file
 * contains its own folder and name, so the loaded bytes tell which file was chosen. No real font
 * is needed, since the bytes are just compared here.
 */
#include "ui/font_families.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace mirefold::ui;
namespace fs = std::filesystem;

namespace {

struct FontDirs : ::testing::Test {
    fs::path root;
    fs::path system;
    fs::path user;

    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so it needs a writable string; the path it
        // returns is unique to this test.
        std::string tmpl = (fs::temp_directory_path() / "mirefold-fonts-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        system = root / "system";
        user = root / "user";
        fs::create_directories(system / "truetype" / "nested");
        fs::create_directories(user);
    }
    void TearDown() override { fs::remove_all(root); }

    // Only the last folder's name is written: georgia.ttf put in system/truetype contains
    // "font:truetype/georgia.ttf". The folder must exist already, as the stream would otherwise
    // fail without a word.
    static void put(const fs::path& folder, const std::string& name)
    {
        std::ofstream(folder / name, std::ios::binary) << "font:" << folder.filename().string() << "/" << name;
    }

    // Starts from defaults with one built-in face of a single byte, which should end up last in
    // the families. The index belongs to the caller, so that a test can read its files_read
    // afterwards.
    FontDefinitions build(FontFileIndex& index)
    {
        FontDefinitions defaults;
        defaults.font_data.push_back({ "builtin", std::make_shared<FontBytes>(std::vector<std::uint8_t>(1, 0)), 0 });
        defaults.families[std::string(FAMILY_PROPORTIONAL)] = { "builtin" };
        return build_font_families(std::move(defaults), index);
    }

    // An empty result means that no face of this name was loaded.
    static std::string content(const FontDefinitions& d, std::string_view name)
    {
        auto const* data = d.find(name);
        return data ? std::string(data->bytes->begin(), data->bytes->end()) : "";
    }
};

}

TEST_F(FontDirs, FirstCandidatesWinAndNothingLaterIsRead)
{
    for (auto const& entry : font_candidate_table())
        put(system / "truetype", std::string(entry.files.front()));
    // The last candidates lie nearer the top of the system folder than the first ones, so a choice
    // made by place and not by rank would show up.
    for (auto const& entry : font_candidate_table())
        put(system, std::string(entry.files.back()));
    FontFileIndex index({ system, user });
    FontDefinitions d = build(index);
    // Nine faces read from files plus the built-in one. The nine reads also show that no
    // lower-ranked candidate was opened along the way.
    EXPECT_EQ(d.font_data.size(), 10u);
    EXPECT_EQ(index.files_read, 9u);
    EXPECT_EQ(content(d, "serif"), "font:truetype/georgia.ttf");
    EXPECT_EQ(d.families.at("serif"), (std::vector<std::string> { "serif", "symbols", "cjk", "builtin" }));
    EXPECT_EQ(d.families.at(std::string(FAMILY_PROPORTIONAL)), (std::vector<std::string> { "ui", "symbols", "cjk", "builtin" }));
}

TEST_F(FontDirs, SerifFallsBackThroughLiberationDejaVuAndUi)
{
    struct Case {
        std::vector<std::string> files;
        std::string serif_bold_italic;
        std::vector<std::string> serif_family;
    } cases[] = {
        { { "LiberationSerif-Regular.ttf", "LiberationSerif-BoldItalic.ttf", "DejaVuSerif.ttf" }, "font:nested/LiberationSerif-BoldItalic.ttf", { "serif", "builtin" } },
        { { "DejaVuSerif.ttf", "DejaVuSerif-BoldItalic.ttf" }, "font:nested/DejaVuSerif-BoldItalic.ttf", { "serif", "builtin" } },
        // Without any serif file the serif families draw in the interface face.
        { { "DejaVuSans.ttf" }, "", { "ui", "symbols", "builtin" } },
    };
    for (auto const& c : cases) {
        // Clears the files of the previous case, which could otherwise win over those of this one.
        fs::remove_all(system);
        fs::create_directories(system / "truetype" / "nested");
        for (auto const& f : c.files)
            put(system / "truetype" / "nested", f);
        FontFileIndex index({ system, user });
        FontDefinitions d = build(index);
        SCOPED_TRACE(c.files.front());
        EXPECT_EQ(content(d, "serif-bold-italic"), c.serif_bold_italic);
        EXPECT_EQ(d.families.at("serif"), c.serif_family);
    }
    // Only a regular serif face: bold and italic families take it.
    fs::remove_all(system);
    fs::create_directories(system);
    put(system, "LiberationSerif-Regular.ttf");
    FontFileIndex index({ system, user });
    FontDefinitions d = build(index);
    EXPECT_EQ(d.families.at("serif-bold").front(), "serif");
    EXPECT_EQ(d.families.at("serif-bold-italic").front(), "serif");
}

TEST_F(FontDirs, UserFolderIsSearchedAfterTheSystemFolder)
{
    put(user, "LiberationSans-Regular.ttf");
    {
        FontFileIndex index({ system, user });
        FontDefinitions d = build(index);
        EXPECT_EQ(content(d, "ui"), "font:user/LiberationSans-Regular.ttf");
    }
    // The same file name now exists in both folders, and the folder listed first in the index
    // wins.
    put(system, "LiberationSans-Regular.ttf");
    FontFileIndex index({ system, user });
    FontDefinitions d = build(index);
    EXPECT_EQ(content(d, "ui"), "font:system/LiberationSans-Regular.ttf");
}

TEST_F(FontDirs, UnreadableCandidateIsSkipped)
{
    // A directory with a font's file name exists but cannot be read as a file, so the search has
    // to go on to SFNS.ttf.
    fs::create_directories(system / "segoeui.ttf");
    put(system, "SFNS.ttf");
    // The last folder does not exist, which must not stop the others from being searched.
    FontFileIndex index({ system, user, root / "missing" });
    FontDefinitions d = build(index);
    EXPECT_EQ(content(d, "ui"), "font:system/SFNS.ttf");
}
