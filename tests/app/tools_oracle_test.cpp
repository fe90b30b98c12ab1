#include "../export/process_helpers.hpp"
#include "core/json_parse.hpp"
#include "core/load.hpp"
#include "core/text.hpp"
#include "toolpanel/tools_state.hpp"
#include "support/window_script.hpp"
#include "support/window_text.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using mirefold::exporter::testing::find_program;
using mirefold::exporter::testing::run_process;
using mirefold::test_support::has;
using mirefold::test_support::lower;
using mirefold::test_support::slurp;

const std::string WORD = "regular";
const std::string REPLACEMENT = "Quillwort";

struct Documents {
    std::string first;
    std::string rest;
    std::size_t first_snapshots = 0;
};

// The plain text of the first manuscript document apart from the others, as the library's
// project file holds them (the project inside the file's record).
Documents documents_in(const fs::path& file)
{
    auto record = mirefold::core::parse_json_text(slurp(file));
    EXPECT_TRUE(record && record->contains("project")) << file;
    if (!record || !record->contains("project"))
        return {};
    auto project = mirefold::core::load_current_project((*record)["project"]);
    EXPECT_TRUE(project) << file << ": " << (project ? "" : project.error());
    Documents documents;
    if (!project)
        return documents;
    auto list = mirefold::toolpanel::manuscript_documents(*project);
    for (std::size_t i = 0; i < list.size(); ++i)
        (i == 0 ? documents.first : documents.rest) += mirefold::core::file_plain_text(*list[i]) + "\n";
    if (!list.empty())
        documents.first_snapshots = list[0]->versions.size();
    return documents;
}

}

// The Tools panel in the real window under a virtual display: a snapshot of the first document is
// kept, a word is searched for and a result opened, the word is replaced in the whole project after
// review, and the snapshot is restored; the project file on disk shows both. The project is then
// exported to DOCX and Markdown through the save dialog, and outside readers read the files.
TEST(OracleTools, SearchReplaceSnapshotAndExportFromThePanel)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-tools-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "tools";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_TOOLS_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), WORD, REPLACEMENT },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");
    EXPECT_EQ(slurp(out / "tools.rc"), "0\n");
    EXPECT_EQ(slurp(out / "export.rc"), "0\n");

    EXPECT_TRUE(has(lower(slurp(out / "found.txt")), "3 matching items")) << slurp(out / "found.txt");
    EXPECT_TRUE(has(lower(slurp(out / "kept.txt")), "snapshot saved")) << slurp(out / "kept.txt");
    std::string opened = lower(slurp(out / "opened.txt"));
    EXPECT_FALSE(has(opened, "project tools")) << "opening a result closes the panel";
    EXPECT_TRUE(has(opened, "chapter ix")) << "and shows its document";

    Documents replaced = documents_in(out / "replaced.json");
    EXPECT_FALSE(has(replaced.first + replaced.rest, WORD));
    EXPECT_TRUE(has(replaced.first, REPLACEMENT));
    EXPECT_TRUE(has(replaced.rest, REPLACEMENT));
    EXPECT_EQ(replaced.first_snapshots, 1u);

    Documents restored = documents_in(out / "restored.json");
    EXPECT_TRUE(has(restored.first, WORD)) << "the snapshot brings the first document back";
    EXPECT_FALSE(has(restored.first, REPLACEMENT));
    EXPECT_EQ(restored.rest, replaced.rest) << "the other documents keep the replacement";

    // The complete backup saved from the panel holds the project as it stood after the restore;
    // the developer command reads it, and the library page imports it as a second project.
    EXPECT_TRUE(has(lower(slurp(out / "backup-saved.txt")), "complete backup saved to")) << slurp(out / "backup-saved.txt");
    EXPECT_TRUE(slurp(out / "backup-read.txt").starts_with("ok ")) << slurp(out / "backup-read.txt");
    auto backup = mirefold::core::parse_json_text(slurp(out / "complete-backup.json"));
    ASSERT_TRUE(backup && backup->contains("project"));
    EXPECT_EQ((*backup)["format"], "mirefold-backup");
    auto restored_record = mirefold::core::parse_json_text(slurp(out / "restored.json"));
    ASSERT_TRUE(restored_record);
    EXPECT_EQ((*backup)["project"]["id"], (*restored_record)["project"]["id"]);
    std::string original = (*restored_record)["project"]["id"].get<std::string>();
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(out / "backup-imported.projects"))
        if (entry.path().extension() == ".json" && entry.path().stem() != original)
            copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u) << "the backup is imported as a separate project";
    Documents imported = documents_in(copies[0]);
    EXPECT_EQ(imported.first, restored.first) << "the imported copy has the backup's writing";
    EXPECT_EQ(imported.rest, restored.rest);

    fs::path docx = out / "export.docx";
    auto script = out / "read_docx.py";
    std::ofstream(script) << "import sys, docx\nfor p in docx.Document(sys.argv[1]).paragraphs:\n    print(p.style.name, '|', p.text)\n";
    auto read = run_process({ "/usr/bin/python3", script.string(), docx.string() });
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_TRUE(has(read.out, "Heading 1 | ")) << read.out;
    EXPECT_TRUE(has(read.out, WORD)) << "the export has the restored first document";
    EXPECT_TRUE(has(read.out, REPLACEMENT)) << "and the replacement elsewhere";

    fs::path md = out / "export.md";
    auto node = find_program("node");
    fs::path module = fs::path(MIREFOLD_FIXTURES_DIR) / "../../node_modules/commonmark";
    if (!node || !fs::exists(module))
        GTEST_SKIP() << "node or the commonmark package is not installed (scripts/setup installs both)";
    auto outline = run_process({ *node, std::string(MIREFOLD_FIXTURES_DIR) + "/export/commonmark_outline.js" }, slurp(md));
    ASSERT_EQ(outline.status, 0) << outline.out;
    EXPECT_TRUE(has(outline.out, "heading 1 \"")) << outline.out;
    EXPECT_TRUE(has(outline.out, "paragraph \"")) << outline.out;
    EXPECT_TRUE(has(outline.out, REPLACEMENT)) << outline.out;

    if (!find_program("soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup installs it)";
    auto profile = root / "profile";
    auto convert = run_process({ "soffice", "-env:UserInstallation=file://" + profile.string(), "--headless", "--convert-to", "txt:Text",
        "--outdir", root.string(), docx.string() });
    ASSERT_EQ(convert.status, 0) << convert.out;
    std::string text = slurp(root / "export.txt");
    EXPECT_TRUE(has(text, WORD)) << text.substr(0, 2000);
    EXPECT_TRUE(has(text, REPLACEMENT)) << text.substr(0, 2000);
    fs::remove_all(root);
}
