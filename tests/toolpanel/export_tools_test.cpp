/*
 * Follows a manuscript export from its preview to a saved file or an opened browser page. Requests
 * run as actions through carry_out() and leave their outcome in the panel's status message and
 * preview. A preview is tied to its scope and to the store's change count, so refresh() has to
 * come after an edit and before the export. The file dialog and the desktop opener are replaced by
 * objects that answer in their place while they live, and the print preview tests also point the
 * runtime folder at a temporary one.
 */
#include "panel_fixture.hpp"

#include "../support/file_dialog_answer.hpp"

#include "../store/temp_folder.hpp"
#include "toolpanel/export_tools.hpp"
#include "toolpanel/tool_files.hpp"
#include "platform/desktop_open.hpp"
#include "platform/file_dialog.hpp"

#include <cstdlib>
#include <sys/stat.h>

using namespace mirefold;
using namespace mirefold::toolpanel;
using mirefold::test::DialogAnswer;

namespace {

// Records what would be handed to the browser, failing with `error` when given.
class OpenerAnswer {
public:
    explicit OpenerAnswer(std::optional<int> error = std::nullopt)
    {
        // The handler captures `this`, so the object must stay alive and in place while it is
        // installed; the destructor takes the handler out again.
        platform::set_desktop_opener([this, error](const std::filesystem::path& file) {
            // Recorded before the answer is given, so a file whose opening fails is listed too.
            opened.push_back(file);
            return error;
        });
    }
    ~OpenerAnswer() { platform::set_desktop_opener({}); }

    std::vector<std::filesystem::path> opened;
};

class ExportToolsTest : public test::PanelSession {
protected:
    void SetUp() override
    {
        PanelSession::SetUp();
        auto folder = core::new_folder_node("Part: One?");
        // The id is copied before the folder is moved into the command; the tests use it as an
        // export scope.
        folder_id = folder.id;
        ASSERT_TRUE(store::apply_project_command(*open_store, core::InsertItem { project().tree.id, std::nullopt, core::ManuscriptNode(std::move(folder)) }));
        // Zed goes in before Alpha, so the manuscript order and the title order differ, which the
        // ordering tests rest on.
        auto zed = core::new_file_node("Zed");
        zed.blocks.push_back(core::new_block("p", "Last *word* here"));
        auto alpha = core::new_file_node("Alpha");
        alpha.blocks.push_back(core::new_block("p", "First <strong>bold</strong> line"));
        ASSERT_TRUE(store::apply_project_command(*open_store, core::InsertItem { folder_id, std::nullopt, core::ManuscriptNode(std::move(zed)) }));
        ASSERT_TRUE(store::apply_project_command(*open_store, core::InsertItem { folder_id, std::nullopt, core::ManuscriptNode(std::move(alpha)) }));
        // Gives the panel a valid scope and its default format and page size, so a test can call
        // refresh() at once.
        settle_export_options(panel, project());
    }

    void refresh() { carry_out({ tool_action::RefreshExportPreview {} }); }
    // A preview is compared with this number to tell whether the project has changed since it was
    // made.
    std::uint64_t counter() const { return open_store->change_count; }

    std::string folder_id;
};

}

TEST_F(ExportToolsTest, ScopeChoicesAndDefaults)
{
    EXPECT_EQ(panel.export_scope, project().tree.id);
    EXPECT_EQ(panel.export_format, "txt");
    EXPECT_EQ(panel.page_preset, "a4");
    auto choices = export_scope_choices(project());
    // Five entries: the whole manuscript, "One", the folder and its two documents. The dashes show
    // the depth, one at the top level and two inside the folder.
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_EQ(choices[0].label, "Entire manuscript");
    EXPECT_EQ(choices[1].label, "\u2014 Document: One");
    EXPECT_EQ(choices[2].label, "\u2014 Folder: Part: One?");
    EXPECT_EQ(choices[3].label, "\u2014\u2014 Document: Zed");

    panel.export_scope = "gone";
    settle_export_options(panel, project());
    EXPECT_EQ(panel.export_scope, project().tree.id) << "a scope that vanished falls back to the whole manuscript";
}

TEST_F(ExportToolsTest, APreviewListsTheDocumentsAndGoesStaleWithAnEditOrAnotherScope)
{
    refresh();
    EXPECT_EQ(panel.status_message, PREVIEW_READY_TEXT);
    ASSERT_TRUE(panel.export_preview);
    EXPECT_EQ(export_summary_line(*panel.export_preview), "3 documents · Manual manuscript order");
    EXPECT_EQ(export_order_lines(*panel.export_preview), (std::vector<std::string> { "1. One", "2. Zed", "3. Alpha" }));
    EXPECT_TRUE(can_export_preview(panel, counter()));

    panel.export_format = "md";
    panel.use_page_boundaries = true;
    EXPECT_TRUE(preview_is_current(panel, counter())) << "format and layout are not part of the preview";

    panel.export_scope = folder_id;
    EXPECT_FALSE(preview_is_current(panel, counter()));
    // The scope is put back first, so that the next stale answer comes from the edit alone.
    panel.export_scope = project().tree.id;
    ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { file_id, { core::new_block("p", "x") } }));
    EXPECT_FALSE(preview_is_current(panel, counter()));

    // The export action checks the preview for itself and reports a stale one.
    carry_out({ tool_action::ExportManuscript {} });
    EXPECT_EQ(panel.status_message, STALE_EXPORT_TEXT);
}

TEST_F(ExportToolsTest, BinderOrderIsComparedOnlyWhenSavingAndOnlyWhenChosen)
{
    // Sorted by title, Alpha moves from third place to second, ahead of Zed.
    open_workspace->sort_by_title = true;
    panel.use_binder_order = true;
    refresh();
    EXPECT_EQ(export_summary_line(*panel.export_preview), "3 documents · Title A–Z within each folder");
    EXPECT_EQ(export_order_lines(*panel.export_preview)[1], "2. Alpha");

    // Set on the workspace directly and not by a store command, so the change count stays as it
    // was. The two calls below are given the binder's present sorting as their last argument and
    // refuse the preview because it was made with the other one.
    open_workspace->sort_by_title = false;
    EXPECT_TRUE(preview_is_current(panel, counter())) << "the drawing test leaves the binder out";
    EXPECT_EQ(export_from_preview(panel, counter(), false).error(), STALE_EXPORT_TEXT);
    EXPECT_EQ(print_preview_html(panel, counter(), false).error(), STALE_EXPORT_TEXT);

    panel.use_binder_order = false;
    refresh();
    // The argument disagrees with the workspace's sorting and is still accepted, because the
    // preview was made without the binder's order.
    EXPECT_TRUE(export_from_preview(panel, counter(), true)) << "with the canonical order the binder plays no part";
}

TEST_F(ExportToolsTest, AFailedRefreshKeepsTheEarlierPreview)
{
    refresh();
    // Settling the options would replace this scope by the whole manuscript. Without it the
    // refresh meets an unknown scope and fails, and the panel still holds the preview of the
    // earlier one.
    panel.export_scope = "gone";
    refresh();
    EXPECT_EQ(panel.status_message, "The export scope is no longer available.");
    ASSERT_TRUE(panel.export_preview);
    EXPECT_EQ(panel.export_preview->scope, project().tree.id);
}

TEST_F(ExportToolsTest, EachFormatSavesUnderItsNameAndExtension)
{
    // The new name has characters that are replaced in file names: "Book: Two?" becomes "Book_
    // Two_". The rename changes the project, so the preview is made after it.
    ASSERT_TRUE(store::apply_project_command(*open_store, core::Rename { project().id, "Book: Two?" }));
    refresh();
    struct Case {
        std::string key;
        std::string file_name;
        std::string label;
        std::string start;
        bool open_after = false;
    };
    // An empty `start` matches whatever the file begins with. "print" gives the same name and
    // label as "html" but asks for the file to be opened after saving, and "pdf" shows that a key
    // without a format of its own falls back to plain text.
    const Case cases[] = {
        { "txt", "Book_ Two_.txt", "Plain text", "", false },
        { "md", "Book_ Two_.md", "Markdown", "", false },
        { "html", "Book_ Two_.html", "HTML page", "<!doctype html>", false },
        { "docx", "Book_ Two_.docx", "Word document", "PK\x03\x04", false },
        { "print", "Book_ Two_.html", "HTML page", "<!doctype html>", true },
        { "pdf", "Book_ Two_.txt", "Plain text", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        panel.export_format = c.key;
        auto file = export_from_preview(panel, counter(), false);
        ASSERT_TRUE(file) << file.error();
        EXPECT_EQ(file->file_name, c.file_name);
        EXPECT_EQ(file->label, c.label);
        EXPECT_EQ(file->open_after_saving, c.open_after);
        EXPECT_TRUE(file->bytes.starts_with(c.start));
        // A docx file is a ZIP archive whose parts are usually compressed, so its words cannot be
        // looked for in the raw bytes.
        if (c.key != "docx") {
            EXPECT_NE(file->bytes.find("First"), std::string::npos);
        }
    }
}

TEST_F(ExportToolsTest, SavingGoesThroughTheDialogAndReportsTheOutcome)
{
    refresh();
    panel.export_format = "md";
    std::filesystem::path target = tmp.path() / "out" / "draft.md";
    {
        // Answers the dialog with `target` for this block; the blocks below install answers of
        // their own.
        DialogAnswer dialog(target);
        carry_out({ tool_action::ExportManuscript {} });
        dialog.expect_one_save("Marsh Book.md", "Markdown", "md");
    }
    EXPECT_EQ(panel.status_message, "Saved the previewed draft to " + target.string() + ". Open the file to verify it.");
    EXPECT_NE(test::read_bytes(target).find("First **bold** line"), std::string::npos);

    // A marker text, so that a message left alone can be told from one written again.
    panel.status_message = "kept";
    {
        DialogAnswer cancel(std::nullopt);
        carry_out({ tool_action::ExportManuscript {} });
    }
    EXPECT_EQ(panel.status_message, "kept") << "a cancelled dialog changes nothing";

    // The first save made draft.md a file, so a path that needs it as a folder fails whatever the
    // user's permissions are.
    std::filesystem::path blocked = tmp.path() / "out" / "draft.md" / "inside.md";
    {
        DialogAnswer dialog(blocked);
        carry_out({ tool_action::ExportManuscript {} });
    }
    EXPECT_TRUE(panel.status_message.starts_with("Could not save " + blocked.string() + ": ")) << panel.status_message;
}

TEST_F(ExportToolsTest, SavedPrintHtmlIsOpenedAndAFailedOpenSaysHowToOpenIt)
{
    refresh();
    panel.export_format = "print";
    std::filesystem::path target = tmp.path() / "print.html";
    DialogAnswer dialog(target);
    {
        // Kept in a block of its own, so that its destructor clears the opener before the next one
        // is installed. If it lived longer, it would take the second one out.
        OpenerAnswer opener;
        carry_out({ tool_action::ExportManuscript {} });
        EXPECT_EQ(opener.opened, std::vector<std::filesystem::path> { target });
    }
    EXPECT_TRUE(panel.status_message.starts_with("Print-ready HTML saved to " + target.string() + " and opened in your browser."));
    {
        // The file is saved before it is opened, so the opener's error changes the advice in the
        // message and does not turn it into a failed save.
        OpenerAnswer opener(2);
        carry_out({ tool_action::ExportManuscript {} });
    }
    EXPECT_TRUE(panel.status_message.starts_with("Print-ready HTML saved to " + target.string() + ". Open it in your browser"));
}

// Adds a runtime folder of the test's own, so the preview file lands under the temporary folder
// and not in the user's session.
class PrintPreviewTest : public ExportToolsTest {
protected:
    void SetUp() override
    {
        ExportToolsTest::SetUp();
        runtime = tmp.path() / "runtime";
        ASSERT_TRUE(platform::create_directories(runtime));
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Copied into a string, since the pointer from getenv may no longer hold after setenv. An
        // unset variable is kept as nullopt, apart from one set to an empty text, so TearDown can
        // restore either.
        saved_runtime = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        refresh();
    }
    void TearDown() override
    {
        if (saved_runtime)
            setenv("XDG_RUNTIME_DIR", saved_runtime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // Gives the permission bits of the path itself: lstat does not follow a link, and the mask
    // drops the file type, so 0100600 gives 0600.
    static unsigned mode_of(const std::filesystem::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0);
        return info.st_mode & 0777;
    }

    std::filesystem::path runtime;
    std::optional<std::string> saved_runtime;
};

TEST_F(PrintPreviewTest, ThePreviewIsPrivateToTheUserAndReplacedEachTime)
{
    OpenerAnswer opener;
    carry_out({ tool_action::OpenPrintPreview {} });
    std::filesystem::path expected = runtime / "mirefold" / "Mirefold print preview.html";
    EXPECT_EQ(panel.status_message, "Print preview opened in your browser.");
    ASSERT_EQ(opener.opened, std::vector<std::filesystem::path> { expected });
    // The folder can be entered, and the file read, by its owner alone.
    EXPECT_EQ(mode_of(expected.parent_path()), 0700u);
    EXPECT_EQ(mode_of(expected), 0600u);
    EXPECT_NE(test::read_bytes(expected).find("Alpha"), std::string::npos);

    ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { file_id, { core::new_block("p", "Second go") } }));
    // The edit has made the preview stale, so it is made again before the page is opened.
    refresh();
    carry_out({ tool_action::OpenPrintPreview {} });
    EXPECT_NE(test::read_bytes(expected).find("Second go"), std::string::npos) << "the same file is replaced";
    // Checked a second time because replacing a file can give it other permissions than the first
    // writing did.
    EXPECT_EQ(mode_of(expected), 0600u);
}

TEST_F(PrintPreviewTest, AFolderPlantedAsALinkIsNotWrittenThrough)
{
    std::filesystem::path elsewhere = tmp.path() / "elsewhere";
    ASSERT_TRUE(platform::create_directories(elsewhere));
    // The link stands where the preview's folder would be and leads to a folder that exists, so
    // following it would work. The test passes when the link itself is refused.
    std::filesystem::create_directory_symlink(elsewhere, runtime / "mirefold");
    OpenerAnswer opener;
    carry_out({ tool_action::OpenPrintPreview {} });
    EXPECT_TRUE(panel.status_message.starts_with("Could not write the print preview: ")) << panel.status_message;
    EXPECT_TRUE(opener.opened.empty());
    // Nothing may be left behind at the link's target, not even a partly written file.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(PrintPreviewTest, AnOpenerFailureNamesTheDesktopAndTheFile)
{
    // The error code given here comes back in the message, together with the full path, so the
    // user can still find the page.
    OpenerAnswer opener(3);
    carry_out({ tool_action::OpenPrintPreview {} });
    std::filesystem::path expected = runtime / "mirefold" / "Mirefold print preview.html";
    EXPECT_EQ(panel.status_message, "The desktop could not open " + expected.string() + " (error 3).");
}
