#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>
#include "support/window_script.hpp"
#include "support/window_text.hpp"
#include "ui/x11_clipboard.hpp"

namespace fs = std::filesystem;

// A long text copied in another program, which hands it to the window in increments, is pasted
// whole with Ctrl+V and saved: 300,000 characters in lines of 2,000. A program that holds the
// clipboard and never answers gives no paste, and the window says why.
TEST(OraclePaste, ALongTextFromAnotherProgramIsPastedAndSaved)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-paste-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "paste";
    fs::path fixture = fs::path(MIREFOLD_FIXTURES_DIR) / "app" / "toolbar_project.json";
    std::vector<std::string> lines;
    for (int i = 0; i < 150; ++i) {
        std::string line = "Line " + std::to_string(1000 + i) + " ";
        while (line.size() < 2000)
            line += "the tide came in over the harbour wall ";
        line.resize(2000);
        lines.push_back(line);
    }
    fs::path paste = root / "paste.txt";
    {
        std::ofstream file(paste, std::ios::binary);
        for (std::size_t i = 0; i < lines.size(); ++i)
            file << lines[i] << (i + 1 < lines.size() ? "\n" : "");
    }
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_PASTE_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), fixture.string(), paste.string(), MIREFOLD_CLIPBOARD_HOLDER_BIN },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");

    nlohmann::json project = nlohmann::json::parse(mirefold::test_support::slurp(out / "pasted.json"), nullptr, false);
    ASSERT_FALSE(project.is_discarded());
    const nlohmann::json& blocks = project["project"]["tree"]["children"][0]["blocks"];
    std::string html;
    for (auto const& block : blocks)
        html += block.value("html", "") + "\n";
    // Every line is on disk, in order, the first one after the paragraph the caret ended.
    std::size_t at = html.find("Fog rolled over the harbour wall");
    ASSERT_NE(at, std::string::npos) << "the paragraph pasted into is gone";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        std::size_t found = html.find(lines[i], at);
        ASSERT_NE(found, std::string::npos) << "line " << i << " of the paste is not on disk";
        at = found + lines[i].size();
    }

    std::string shown = mirefold::test_support::slurp(out / "silent.txt");
    std::ranges::replace(shown, '\n', ' ');
    EXPECT_TRUE(mirefold::test_support::has(shown, std::string(mirefold::ui::CLIPBOARD_TIMED_OUT))) << shown;
    fs::remove_all(root);
}
