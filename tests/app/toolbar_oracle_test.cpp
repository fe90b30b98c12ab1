#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::slurp;

// The stored blocks of the one document in a copied project file.
nlohmann::json blocks_of(const fs::path& file)
{
    nlohmann::json project = nlohmann::json::parse(slurp(file), nullptr, false);
    if (project.is_discarded())
        return nlohmann::json::array();
    return project["project"]["tree"]["children"][0]["blocks"];
}

void expect_formatted_heading(const nlohmann::json& blocks, const std::string& where)
{
    ASSERT_GE(blocks.size(), 2u) << where;
    EXPECT_EQ(blocks[0]["tag"], "h1") << where;
    EXPECT_EQ(blocks[0]["html"], "Fog rolled over the harbour wall") << where;
    const nlohmann::json& typography = blocks[0]["typography"];
    EXPECT_EQ(typography.value("align", ""), "center") << where;
    EXPECT_EQ(typography.value("line", 0.0), 1.5) << where;
    EXPECT_EQ(typography.value("indent", 0.0), 36.0) << where;
}

}

// A writer formats a two-paragraph document with the toolbars of the real window, in the classical
// layout's pane header band and in the "mirefold" layout's rail: Heading 1 from the block format
// menu, alignment, line spacing and first-line indent from the format popover, a link added from
// the popover's field (typed with spaces around it), the toolbar's Undo, and the command palette
// running "Quote" by Enter on the typed "quo". The project file on disk shows each change after its
// save, and the undone link is gone from it. In the "mirefold" layout the controls over the top
// strip take their clicks, and a command clicked in the rail's list runs in the document.
TEST(OracleToolbar, FormattingFromBothLayoutsReachesTheProjectFile)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-toolbar-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "toolbar";
    fs::path fixture = fs::path(MIREFOLD_FIXTURES_DIR) / "app" / "toolbar_project.json";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_TOOLBAR_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), fixture.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    for (std::string layout : { "classical", "mirefold" }) {
        SCOPED_TRACE(layout);
        expect_formatted_heading(blocks_of(out / (layout + "-typography.json")), "after the popover's choosers");

        nlohmann::json linked = blocks_of(out / (layout + "-linked.json"));
        expect_formatted_heading(linked, "after the link");
        ASSERT_GE(linked.size(), 2u);
        EXPECT_EQ(linked[1]["html"].get<std::string>().rfind("<a href=\"https://example.com/harbour\">Keepers", 0), 0u) << linked[1];

        nlohmann::json undone = blocks_of(out / (layout + "-undone.json"));
        expect_formatted_heading(undone, "after Undo");
        ASSERT_GE(undone.size(), 2u);
        EXPECT_EQ(undone[1]["html"], "Keepers counted ships until dawn.");

        nlohmann::json quoted = blocks_of(out / (layout + "-quoted.json"));
        expect_formatted_heading(quoted, "after the palette");
        ASSERT_GE(quoted.size(), 2u);
        EXPECT_EQ(quoted[1]["tag"], "blockquote");
        EXPECT_NE(quoted[1]["html"].get<std::string>().find("Keepers counted ships until dawn."), std::string::npos) << quoted[1];
    }

    // The "mirefold" layout's top strip: the settings gear opened the settings page and the first
    // document's tab took its click back from the second; "Quote" from the rail's Commands list
    // reached the file, and the word typed after it went into the document.
    mirefold::test_support::expect_shots(out,
        { { "controls-settings", { "Appearance", "Open projects" }, {} }, { "controls-first-again", { "Fog" }, { "Lamps" } } });
    nlohmann::json commanded = blocks_of(out / "controls-quoted.json");
    ASSERT_GE(commanded.size(), 2u);
    EXPECT_EQ(commanded[1]["tag"], "blockquote") << commanded[1];
    EXPECT_NE(commanded[1]["html"].get<std::string>().find("Keepers counted ships until dawn. Tide"), std::string::npos) << commanded[1];
    fs::remove_all(root);
}
