/*
 * Checks how settings are turned into the JSON file in the data folder and read back, and which
 * spelling language follows from the system's. The file tests share a fixture that gives each test
 * its own temporary folder, where they either write raw bytes for load_settings or let
 * save_settings write the file and look at its bytes. Reading has two distinct outcomes on bad
 * input, and the tests keep them apart: an empty optional when there is no readable JSON, and the
 * default settings when the JSON is valid but has the wrong shape.
 */
#include "app/settings.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace mirefold::app;
namespace fs = std::filesystem;

namespace {

struct DataDir : ::testing::Test {
    fs::path dir;
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a string it may write to.
        std::string tmpl = (fs::temp_directory_path() / "mirefold-settings-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override
    {
        // A test may have taken away the right to write to the folder, and without it the files
        // inside could not be deleted.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the next load. Binary mode keeps line ends as given.
    void write(const std::string& bytes) { std::ofstream(dir / SETTINGS_FILE, std::ios::binary) << bytes; }
    std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
};

// Starts from the defaults, so each expected value names just the fields that differ from them.
Settings with(std::function<void(Settings&)> change)
{
    Settings s = default_settings();
    change(s);
    return s;
}

}

TEST_F(DataDir, DefaultFileMatchesTheGoldenFile)
{
    ASSERT_TRUE(save_settings(dir, default_settings()));
    std::string written = read(dir / SETTINGS_FILE);
    EXPECT_EQ(written, read(fs::path(MIREFOLD_FIXTURES_DIR) / "app" / "default-settings.json"));
    // An opening brace and fourteen fields, each on its own line, make 15 newlines, so none
    // follows the closing brace.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 15);
    EXPECT_EQ(load_settings(dir), default_settings());
}

// An unknown text for a choice leaves that field at its default and keeps the others, but a wrong
// type or a repeated key drops the whole file to defaults, even a valid dark theme beside it. An
// array is read in field order: two values set the first two fields, while 15 values for 14 fields
// give the defaults. Trailing text, a byte-order mark and invalid UTF-8 give no settings at all.
// Nesting may reach 127 levels: the object plus 126 arrays pass, the object plus 127 do not.
TEST_F(DataDir, ReadingRules)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<Settings> expected;
    } cases[] = {
        { "theme only", R"({"theme":"dark"})", with([](Settings& s) { s.theme = Theme::Dark; }) },
        { "capital Dark", R"({"theme":"Dark"})", default_settings() },
        { "unlisted texts", R"({"pageSize":"A4","uiLayout":"tiles","typewriter":true})", with([](Settings& s) { s.typewriter = true; }) },
        { "other choices", R"({"pageSize":"letter","uiLayout":"mirefold","theme":"light"})",
            with([](Settings& s) { s.page_size = PageSize::Letter; s.ui_layout = UiLayout::Mirefold; }) },
        { "text in a boolean", R"({"theme":"dark","spellcheck":"yes"})", default_settings() },
        { "null value", R"({"theme":"dark","spellcheck":null})", default_settings() },
        { "number theme", R"({"theme":1})", default_settings() },
        { "unknown key", R"({"theme":"dark","zoom":3})", with([](Settings& s) { s.theme = Theme::Dark; }) },
        { "repeated key", R"({"theme":"dark","theme":"light"})", default_settings() },
        { "array", R"(["dark",false])", with([](Settings& s) { s.theme = Theme::Dark; s.research_helper = false; }) },
        { "long array", R"(["dark",true,false,false,true,true,"",false,false,false,false,"a4","classical",false,true])", default_settings() },
        { "lone string", R"("dark")", default_settings() },
        { "null", "null", default_settings() },
        { "other language kept", R"({"spellingLanguage":"fr-FR"})", with([](Settings& s) { s.spelling_language = "fr-FR"; }) },
        { "trailing text", R"({"theme":"dark"} x)", std::nullopt },
        { "trailing whitespace", "{\"theme\":\"dark\"} \r\n\t", with([](Settings& s) { s.theme = Theme::Dark; }) },
        { "byte-order mark", "\xEF\xBB\xBF{\"theme\":\"dark\"}", std::nullopt },
        { "invalid UTF-8", "{\"spellingLanguage\":\"\xFF\"}", std::nullopt },
        { "127 levels", R"({"theme":"dark","x":)" + std::string(126, '[') + std::string(126, ']') + "}", with([](Settings& s) { s.theme = Theme::Dark; }) },
        { "128 levels", R"({"theme":"dark","x":)" + std::string(127, '[') + std::string(127, ']') + "}", std::nullopt },
        { "deep nesting", std::string(100000, '['), std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        EXPECT_EQ(load_settings(dir), c.expected);
    }
    fs::remove(dir / SETTINGS_FILE);
    // A missing file gives the same empty result as broken JSON, not the defaults.
    EXPECT_EQ(load_settings(dir), std::nullopt);
}

TEST_F(DataDir, WritesEscapesAndSurvivesReadOnlyFolders)
{
    Settings odd = with([](Settings& s) { s.spelling_language = "a\"b\\c\n\x01\xC3\xA9"; s.theme = Theme::Dark; });
    ASSERT_TRUE(save_settings(dir, odd));
    std::string written = read(dir / SETTINGS_FILE);
    // The quote, backslash, newline and control character are written as escapes, while the two
    // bytes of the accented letter stay as plain UTF-8.
    EXPECT_NE(written.find(R"("spellingLanguage": "a\"b\\c\n\u0001)" "\xC3\xA9" R"(")"), std::string::npos) << written;
    EXPECT_EQ(load_settings(dir), odd);

    // Root may write to a folder whatever its permissions say, so the failing save can be checked
    // just for other users.
    if (geteuid() != 0) {
        fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_FALSE(save_settings(dir, default_settings()));
    }
}

// English with a region is British unless the region is US or PH, so "en-usa" is British because
// "usa" is not "US". An underscore works like a hyphen. Plain "en", other languages and an empty
// name give American.
TEST(SpellingLanguage, FollowsTheSystemWhenUnset)
{
    struct Case {
        const char* system;
        const char* expected;
    } cases[] = {
        { "en-AU", "en-GB" }, { "en-IE", "en-GB" }, { "en-GB", "en-GB" }, { "en-US", "en-US" }, { "en-PH", "en-US" },
        { "en_US", "en-US" }, { "en-US-x-custom", "en-US" }, { "en-usa", "en-GB" }, { "de-DE", "en-US" }, { "en", "en-US" }, { "", "en-US" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.system);
        EXPECT_EQ(spelling_language_for_system(c.system), c.expected);
    }
    Settings chosen = default_settings();
    chosen.spelling_language = "en-GB";
    // A language the user has chosen is returned as it is.
    EXPECT_EQ(effective_spelling_language(chosen), "en-GB");
}

TEST_F(DataDir, ChoicesAreWrittenAsTheirTexts)
{
    Settings chosen = with([](Settings& s) { s.theme = Theme::Dark; s.page_size = PageSize::Letter; s.ui_layout = UiLayout::Mirefold; });
    std::string text = settings_json(chosen);
    // The texts are checked in the JSON itself, because a round trip alone would also pass if
    // writing and reading shared the same wrong word.
    for (const char* expected : { R"("theme": "dark")", R"("pageSize": "letter")", R"("uiLayout": "mirefold")" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
    ASSERT_TRUE(save_settings(dir, chosen));
    EXPECT_EQ(load_settings(dir), chosen);
}
