/*
 * Exports a small manuscript through the panel's own actions and has outside programs read the
 * saved file: python-docx and LibreOffice for DOCX, the commonmark package for Markdown. Setup
 * fills the project and refreshes the preview, save_as writes a file, and each test runs a reader
 * as a child process and searches its output. Text is matched as the reader reports it, so markup
 * that leaked into the prose would show up as a mismatch.
 */
#include "panel_fixture.hpp"

#include "../export/process_helpers.hpp"
#include "toolpanel/export_tools.hpp"
#include "platform/file_dialog.hpp"

#include <fstream>

using namespace mirefold;
using namespace mirefold::toolpanel;
using exporter::testing::find_program;
using exporter::testing::run_process;

namespace {

// Exports through the executor with the save dialog answered, as the writer does from the panel.
class OraclePanelExport : public test::PanelSession {
protected:
    void SetUp() override
    {
        PanelSession::SetUp();
        // The inline markup splits the sentence, so a reader finds the whole sentence only if
        // "slowly" was exported as formatted text and its tags were not.
        ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { file_id, { core::new_block("p", "The boats came in <strong>slowly</strong> at dawn.") } }));
        // The ampersand has to be escaped in DOCX's XML, so it shows whether text survives the
        // round trip.
        add_document("The Storm", { "By night the harbour was quiet again.", "Gulls & terns" });
        settle_export_options(panel, project());
        carry_out({ tool_action::RefreshExportPreview {} });
    }

    // ASSERT macros need a void function, so a failed save is recorded by the EXPECT and the path
    // is returned all the same.
    std::filesystem::path save_as(const std::string& format, const std::string& name)
    {
        panel.export_format = format;
        std::filesystem::path target = tmp.path() / "exports" / name;
        // The chooser holds its own copy of the path and is replaced right after the action, so no
        // later dialog gets this answer.
        platform::set_file_chooser([target](const platform::FileDialogRequest&) { return target; });
        carry_out({ tool_action::ExportManuscript {} });
        platform::set_file_chooser({});
        EXPECT_EQ(panel.status_message, "Saved the previewed draft to " + target.string() + ". Open the file to verify it.");
        return target;
    }
};

}

TEST_F(OraclePanelExport, DocxLibraryAndOfficeSuiteReadTheSavedDocument)
{
    auto docx = save_as("docx", "Marsh.docx");
    auto script = tmp.path() / "read.py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before python starts.
    std::ofstream(script) << "import sys, docx\nfor p in docx.Document(sys.argv[1]).paragraphs:\n    print(p.style.name, '|', p.text)\n";
    auto read = run_process({ "/usr/bin/python3", script.string(), docx.string() });
    ASSERT_EQ(read.status, 0) << read.out;
    // print puts a space on each side of the bar, so the style name and the text come out as
    // "Heading 1 | One".
    for (auto expected : { "Heading 1 | One", "The boats came in slowly at dawn.", "Heading 1 | The Storm", "Gulls & terns" })
        EXPECT_NE(read.out.find(expected), std::string::npos) << expected << "\n" << read.out;

    // The python checks have run by this point, so a missing LibreOffice skips only the
    // conversion.
    if (!find_program("soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup installs it)";
    // A profile of its own keeps this run apart from the user's LibreOffice settings and from an
    // instance already open.
    auto profile = tmp.path() / "profile";
    auto convert = run_process({ "soffice", "-env:UserInstallation=file://" + profile.string(), "--headless", "--convert-to", "txt:Text",
        "--outdir", tmp.path().string(), docx.string() });
    ASSERT_EQ(convert.status, 0) << convert.out;
    // LibreOffice names its output after the input's stem, so Marsh.docx becomes Marsh.txt in the
    // output directory.
    std::string text = test::read_bytes(tmp.path() / "Marsh.txt");
    for (auto expected : { "The boats came in slowly at dawn.", "By night the harbour was quiet again." })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(OraclePanelExport, CommonMarkReadsTheSavedMarkdown)
{
    auto md = save_as("md", "Marsh.md");
    auto node = find_program("node");
    std::filesystem::path module = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "../../node_modules/commonmark";
    if (!node || !std::filesystem::exists(module))
        GTEST_SKIP() << "node or the commonmark package is not installed (scripts/setup installs both)";
    auto outline = run_process({ *node, std::string(MIREFOLD_FIXTURES_DIR) + "/export/commonmark_outline.js" }, test::read_bytes(md));
    ASSERT_EQ(outline.status, 0) << outline.out;
    // The quotes are part of the expected strings, so a paragraph with leftover asterisks or an
    // escaped ampersand would not match.
    for (auto expected : { "heading 1 \"One\"", "paragraph \"The boats came in slowly at dawn.\"", "heading 1 \"The Storm\"",
             "paragraph \"Gulls & terns\"" })
        EXPECT_NE(outline.out.find(expected), std::string::npos) << expected << "\n" << outline.out;
}
