#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>
#include "support/window_script.hpp"
#include "support/window_text.hpp"

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::slurp;

nlohmann::json document_of(const fs::path& file)
{
    nlohmann::json project = nlohmann::json::parse(slurp(file), nullptr, false);
    if (project.is_discarded())
        return nlohmann::json::object();
    return project["project"]["tree"]["children"][0];
}

}

// Keys that reach the real window together land where they were typed: Tab in a table inserted
// from the command palette steps to the next cell and never reaches the document's title, and
// typing followed at once by Return splits after the typed letters, not before them; and keys
// typed while the window is stopped land as they do in a window that draws each key.
TEST(OracleKeys, KeysThatShareAFrameLandWhereTheyWereTyped)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-keys-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "keys";
    fs::path fixture = fs::path(MIREFOLD_FIXTURES_DIR) / "app" / "toolbar_project.json";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_KEYS_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), fixture.string() },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    nlohmann::json tables = document_of(out / "tables.json");
    EXPECT_EQ(tables.value("title", ""), "Harbour") << "the title field never took the keys";
    std::vector<std::string> cells;
    for (auto const& block : tables["blocks"])
        if (block.value("tag", "") == "table")
            cells.push_back(block.value("html", ""));
    ASSERT_EQ(cells.size(), 3u) << tables["blocks"];
    for (auto const& html : cells) {
        SCOPED_TRACE(html);
        auto a = html.find(">A<"), b = html.find(">B<"), c = html.find(">C<");
        ASSERT_NE(a, std::string::npos);
        ASSERT_NE(b, std::string::npos);
        ASSERT_NE(c, std::string::npos);
        EXPECT_LT(a, b);
        EXPECT_LT(b, c);
    }

    nlohmann::json order = document_of(out / "order.json");
    std::vector<std::string> after;
    bool seen = false;
    for (auto const& block : order["blocks"]) {
        std::string html = block.value("html", "");
        seen = seen || html.starts_with("Keepers");
        if (seen && block.value("tag", "") != "p")
            break;
        if (seen)
            after.push_back(html);
    }
    EXPECT_EQ(after, (std::vector<std::string> { "Keepers counted ships until dawn. abcd", " abcd", " abcd", " abcd", " abcd", "" }))
        << order["blocks"];

    // The paragraphs after the last " abcd" one: the one typed with every key drawn, then the five
    // typed while the window was stopped.
    nlohmann::json stopped = document_of(out / "stopped.json");
    std::vector<std::string> rounds;
    for (auto const& block : stopped["blocks"]) {
        std::string html = block.value("html", "");
        if (html == " abcd")
            rounds.clear();
        else if (block.value("tag", "") == "p" && !html.empty())
            rounds.push_back(html);
    }
    ASSERT_EQ(rounds.size(), 6u) << stopped["blocks"];
    EXPECT_EQ(rounds[0], "<em>h</em>ab<strong> def</strong> <strong>g</strong>") << "the keys drawn one by one";
    for (std::size_t i = 1; i < rounds.size(); ++i)
        EXPECT_EQ(rounds[i], rounds[0]) << "stopped round " << i;
    fs::remove_all(root);
}
