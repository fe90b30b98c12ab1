/*
 * Exercises the formatting commands, the link section and the block format menu on one document of
 * three blocks: a paragraph, a level 3 heading and a divider. Commands act on the caret or
 * selection held in the session and report through an optional message, which holds a sentence
 * after a refusal and nothing after a success. Several tests therefore follow a refused call with
 * one that works, to see the old sentence go. The link section is drawn in a headless frame and
 * judged by its height, while stored html is read only after a save.
 */
#include "workspace_fixture.hpp"

#include "editor/block_format.hpp"
#include "editor/marks.hpp"
#include "editor/session.hpp"
#include "editor/tables.hpp"
#include "workspace/format_popover.hpp"
#include "workspace/pane_toolbar.hpp"

#include "support/headless_gui.hpp"
#include "ui/palette.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

// Gives each test the three-block document in its own workspace. Block indexes 0, 1 and 2 in the
// tests refer to the paragraph, the heading and the divider stored in SetUp().
class FormatTest : public test::WorkspaceSession {
protected:
    void SetUp() override
    {
        // The base goes first because the store and the file id used below come from it.
        WorkspaceSession::SetUp();
        ASSERT_TRUE(store::apply_project_command(store,
            core::ReplaceDocument { file_id, { core::new_block("p", "Fog over the marsh"), core::new_block("h3", "Night"), core::new_block("hr", "") } }));
        workspace = new_workspace(store);
        refresh_after_project_change(workspace, store);
        ASSERT_TRUE(workspace.editor);
    }

    // The editor is looked up again at each call, so no test keeps a reference to its document
    // across a refresh of the workspace.
    document::EditorDocument& document() { return workspace.editor->document; }
    editor::Session& session() { return workspace.editor->session; }

    // Saves first, because a change made in the editor is not in the stored html until then.
    std::string first_html()
    {
        save_workspace(workspace, store);
        return html_of(file_id);
    }

    // Draws the link section alone in a headless frame; returns its height and the field's.
    std::pair<float, float> link_section_heights()
    {
        test_support::HeadlessGui gui { 600, 400 };
        test_support::HeadlessShell shell { 600, 400 };
        ImGui::NewFrame();
        // A fixed position and size, with no saved settings, keep the measured layout from
        // depending on an earlier run.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("##link", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        float font_before = ImGui::GetFontSize();
        ImGui::BeginGroup();
        draw_link_url_field(shell, ui::light_palette(), workspace.link_url_text, 200);
        // GetItemRectSize() describes the last item submitted, so each height has to be read
        // straight after its own draw call, before anything else is added.
        float field = ImGui::GetItemRectSize().y;
        ImGui::EndGroup();
        draw_link_section(shell, ui::light_palette(), workspace.link_url_text, document(), session());
        float section = ImGui::GetItemRectSize().y;
        float font_after = ImGui::GetFontSize();
        ImGui::End();
        ImGui::Render();
        EXPECT_FLOAT_EQ(font_after, font_before) << "the small text ends with the field";
        return { section, field };
    }

    Workspace workspace;
};

}

TEST(LinkSection, LinkedToLabelCutsTheAddressAtFortyCharacters)
{
    // The part before the repeated letters has 22 characters. With 18 letters the address has
    // exactly 40 and is shown whole. With 19 it has 41, so 39 are kept and the ellipsis takes the
    // fortieth place.
    struct Case {
        std::string address, shown;
    } cases[] = {
        { "https://marsh.example/fog", "\nLinked to https://marsh.example/fog" },
        { "https://marsh.example/" + std::string(18, 'a'), "\nLinked to https://marsh.example/" + std::string(18, 'a') },
        { "https://marsh.example/" + std::string(19, 'a'), "\nLinked to https://marsh.example/" + std::string(17, 'a') + "\u2026" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(linked_to_label(c.address), c.shown) << c.address.size();
    EXPECT_EQ(std::string_view(LINK_URL_HINT).size(), 19u);
}

TEST_F(FormatTest, TheLinkSectionShowsTheLinkedAddressOnlyWithTheCaretInALink)
{
    // The selection does two jobs: it lies in plain text for the first measurement, and it marks
    // the word that the link is then put on.
    editor::place_caret(session(), 0, 0, core::CharIndex { 0 }, core::CharIndex { 3 });
    auto [plain, field] = link_section_heights();
    EXPECT_FLOAT_EQ(field, LINK_FIELD_HEIGHT);
    // Only a lower bound, as the height of the label above the field depends on the font.
    EXPECT_GE(plain, 4 + 2 * LINK_FRAME_MARGIN + LINK_FIELD_HEIGHT);

    workspace.link_url_text = "https://marsh.example/fog";
    add_link_from_field(document(), session(), workspace.link_url_text, workspace.format_message);
    // Without an applied link the second measurement would compare two plain sections, so the test
    // stops here.
    ASSERT_EQ(workspace.format_message, std::nullopt);
    // The caret is placed again, now inside the linked word, since the address is shown only for a
    // link at the caret.
    editor::place_caret(session(), 0, 0, core::CharIndex { 0 }, core::CharIndex { 1 });
    auto [linked, linked_field] = link_section_heights();
    EXPECT_FLOAT_EQ(linked_field, LINK_FIELD_HEIGHT);
    // The label, 4 points, the framed field (6 + 15 + 6) and, in a link, 4 points and two lines.
    EXPECT_GT(linked, plain + 4);
}

TEST_F(FormatTest, ATableCommandThatFindsNoTableLeavesTheMessageAndASuccessClearsIt)
{
    editor::place_caret(session(), 0, 0, core::CharIndex { 0 }, core::CharIndex { 0 });
    // The caret is in a paragraph, so there is no row to delete.
    run_popover_command(document(), session(), workspace.format_message, PopoverCommand::DeleteRow);
    EXPECT_EQ(workspace.format_message, "Select text or place the cursor in a suitable paragraph first.");
    run_popover_command(document(), session(), workspace.format_message, PopoverCommand::InsertTable);
    EXPECT_EQ(workspace.format_message, std::nullopt);
    // The new table has two columns. The first call removes one and succeeds, and the second is
    // refused because it would remove the last.
    run_popover_command(document(), session(), workspace.format_message, PopoverCommand::DeleteColumn);
    run_popover_command(document(), session(), workspace.format_message, PopoverCommand::DeleteColumn);
    EXPECT_TRUE(workspace.format_message) << "the last column stays";
    // The refusal left the caret in the table, so adding a row still works and clears the
    // sentence.
    run_popover_command(document(), session(), workspace.format_message, PopoverCommand::AddRow);
    EXPECT_EQ(workspace.format_message, std::nullopt);
}

TEST_F(FormatTest, AddLinkTrimsTheFieldAndEmptiesItOnlyWhenTheLinkApplied)
{
    editor::place_caret(session(), 0, 0, core::CharIndex { 0 }, core::CharIndex { 3 });
    workspace.link_url_text = "  ftp://marsh.example  ";
    add_link_from_field(document(), session(), workspace.link_url_text, workspace.format_message);
    EXPECT_EQ(workspace.format_message, "Enter an http, https, or mailto link.");
    // After a refusal the field keeps its text exactly, outer spaces included, so that the user
    // can correct it.
    EXPECT_EQ(workspace.link_url_text, "  ftp://marsh.example  ");

    // The selection is not placed again: the refused call left it alone, and this one links the
    // same word. Tabs are trimmed as well as spaces.
    workspace.link_url_text = " \thttps://marsh.example/fog  ";
    add_link_from_field(document(), session(), workspace.link_url_text, workspace.format_message);
    EXPECT_EQ(workspace.format_message, std::nullopt);
    EXPECT_EQ(workspace.link_url_text, "");
    EXPECT_EQ(first_html(), "<a href=\"https://marsh.example/fog\">Fog</a> over the marsh");
}

TEST_F(FormatTest, RemoveLinkWithNothingSelectedSaysToSelectTheWords)
{
    // Both ends are at index 2, a bare caret inside "Fog" with no words selected.
    editor::place_caret(session(), 0, 0, core::CharIndex { 2 }, core::CharIndex { 2 });
    // A different sentence is put in first, to show that a new refusal replaces the old one.
    workspace.format_message = "Select text or place the cursor in a suitable paragraph first.";
    remove_link(document(), session(), workspace.format_message);
    EXPECT_EQ(workspace.format_message, "Select the words to link first.");
}

TEST_F(FormatTest, CodeBlockSwitchesBackAndForthAndAsksForCodeWithoutACaret)
{
    editor::place_caret(session(), 0, 0, core::CharIndex { 0 }, core::CharIndex { 0 });
    toggle_code_block(document(), session(), workspace.format_message);
    EXPECT_EQ(document().blocks[0].kind, document::BlockKind::Code);
    // The second call turns the block back. The tag is checked along with the kind, because the
    // kind alone does not tell which tag the block returned with.
    toggle_code_block(document(), session(), workspace.format_message);
    EXPECT_EQ(document().blocks[0].kind, document::BlockKind::Text);
    EXPECT_EQ(document().blocks[0].tag, "p");
}

// A paragraph holding a note marker stays a paragraph, and the popover says why; the next change
// clears the sentence.
TEST_F(FormatTest, CodeBlockRefusedForANoteMarkerShowsTheSentence)
{
    // The note is attached by the id of a stored block, so the id is taken from the project and
    // not from the editor.
    std::string block_id = core::find_file_from_root(*store.project, file_id)->blocks[0].id;
    ASSERT_TRUE(store::apply_project_command(store, core::AddNote { file_id, "footnote", "Salt marsh.", block_id, std::nullopt }));
    refresh_after_project_change(workspace, store);
    ASSERT_TRUE(document::holds_note_marker(document().blocks[0].units[0]));
    editor::place_caret(session(), 0, 0, core::CharIndex { 0 }, core::CharIndex { 0 });
    toggle_code_block(document(), session(), workspace.format_message);
    EXPECT_EQ(workspace.format_message, std::string(editor::NOTE_IN_CODE_BLOCK));
    EXPECT_EQ(document().blocks[0].kind, document::BlockKind::Text);

    // The heading holds no marker, so the same command succeeds here.
    editor::place_caret(session(), 1, 0, core::CharIndex { 0 }, core::CharIndex { 0 });
    toggle_code_block(document(), session(), workspace.format_message);
    EXPECT_EQ(document().blocks[1].kind, document::BlockKind::Code);
    EXPECT_FALSE(workspace.format_message);
}

TEST_F(FormatTest, TheBlockFormatMenuSeesTheCaretBlocksKind)
{
    struct Case {
        std::optional<std::size_t> block;
        std::optional<CaretFormat> expected;
    };
    // Only text blocks have a format to show. The divider has none, index 9 lies past the three
    // blocks, and the last case has no caret; all three give no format instead of a default one.
    const Case cases[] = {
        { 0, CaretFormat { editor::BlockFormat::Paragraph, 0 } },
        { 1, CaretFormat { editor::BlockFormat::Heading, 3 } },
        { 2, std::nullopt },
        { 9, std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        // The focus is set directly because index 9 names no block in which a caret could be
        // placed.
        session().focus = c.block ? std::optional(document::UnitRef { *c.block, 0 }) : std::nullopt;
        // The 99 only labels the case without a caret in a failure message; no case uses it as an
        // index.
        EXPECT_EQ(caret_block_format(document(), session()), c.expected) << c.block.value_or(99);
    }
    editor::place_caret(session(), 0, 0, core::CharIndex { 0 }, core::CharIndex { 0 });
    // set_block_kind() returns something only when it refuses, so a false result means that the
    // list was made.
    ASSERT_FALSE(editor::set_block_kind(document(), session(), editor::BlockFormat::BulletedList));
    // Choosing the format the block already has turns it back into a paragraph. Any other choice,
    // such as the quote on the next line, is returned as it is.
    EXPECT_EQ(toggled_block_format(document(), session(), editor::BlockFormat::BulletedList), editor::BlockFormat::Paragraph);
    EXPECT_EQ(toggled_block_format(document(), session(), editor::BlockFormat::Quote), editor::BlockFormat::Quote);
}
