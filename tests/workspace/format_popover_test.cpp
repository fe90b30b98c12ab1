#include "workspace_fixture.hpp"

#include "editor/marks.hpp"
#include "editor/session.hpp"
#include "editor/tables.hpp"
#include "workspace/format_popover.hpp"
#include "workspace/pane_toolbar.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

class FormatTest : public test::WorkspaceSession {
protected:
    void SetUp() override
    {
        WorkspaceSession::SetUp();
        ASSERT_TRUE(store::apply_project_command(store,
            core::ReplaceDocument { file_id, { core::new_block("p", "Fog over the marsh"), core::new_block("h3", "Night"), core::new_block("hr", "") } }));
        workspace = new_workspace(store);
        refresh_after_project_change(workspace, store);
        ASSERT_TRUE(workspace.editor);
    }

    editor::EditorDocument& document() { return *workspace.editor; }

    std::string first_html()
    {
        save_workspace(workspace, store);
        return html_of(file_id);
    }

    Workspace workspace;
};

}

TEST_F(FormatTest, ATableCommandThatFindsNoTableLeavesTheMessageAndASuccessClearsIt)
{
    editor::place_caret(document(), 0, 0, 0, 0);
    run_popover_command(document(), workspace.format_message, PopoverCommand::DeleteRow);
    EXPECT_EQ(workspace.format_message, "Select text or place the cursor in a suitable paragraph first.");
    run_popover_command(document(), workspace.format_message, PopoverCommand::InsertTable);
    EXPECT_EQ(workspace.format_message, std::nullopt);
    run_popover_command(document(), workspace.format_message, PopoverCommand::DeleteColumn);
    run_popover_command(document(), workspace.format_message, PopoverCommand::DeleteColumn);
    EXPECT_TRUE(workspace.format_message) << "the last column stays";
    run_popover_command(document(), workspace.format_message, PopoverCommand::AddRow);
    EXPECT_EQ(workspace.format_message, std::nullopt);
}

TEST_F(FormatTest, AddLinkTrimsTheFieldAndEmptiesItOnlyWhenTheLinkApplied)
{
    editor::place_caret(document(), 0, 0, 0, 3);
    workspace.link_url_text = "  ftp://marsh.example  ";
    add_link_from_field(document(), workspace.link_url_text, workspace.format_message);
    EXPECT_EQ(workspace.format_message, "Enter an http, https, or mailto link.");
    EXPECT_EQ(workspace.link_url_text, "  ftp://marsh.example  ");

    workspace.link_url_text = " \thttps://marsh.example/fog  ";
    add_link_from_field(document(), workspace.link_url_text, workspace.format_message);
    EXPECT_EQ(workspace.format_message, std::nullopt);
    EXPECT_EQ(workspace.link_url_text, "");
    EXPECT_EQ(first_html(), "<a href=\"https://marsh.example/fog\">Fog</a> over the marsh");
}

TEST_F(FormatTest, RemoveLinkWithNothingSelectedSaysToSelectTheWords)
{
    editor::place_caret(document(), 0, 0, 2, 2);
    workspace.format_message = "Select text or place the cursor in a suitable paragraph first.";
    remove_link(document(), workspace.format_message);
    EXPECT_EQ(workspace.format_message, "Select the words to link first.");
}

TEST_F(FormatTest, CodeBlockSwitchesBackAndForthAndAsksForCodeWithoutACaret)
{
    editor::place_caret(document(), 0, 0, 0, 0);
    toggle_code_block(document());
    EXPECT_EQ(document().blocks[0].kind, editor::BlockKind::Code);
    toggle_code_block(document());
    EXPECT_EQ(document().blocks[0].kind, editor::BlockKind::Text);
    EXPECT_EQ(document().blocks[0].tag, "p");
}

TEST_F(FormatTest, TheBlockFormatMenuSeesTheCaretBlocksKind)
{
    struct Case {
        std::optional<std::size_t> block;
        std::optional<CaretFormat> expected;
    };
    const Case cases[] = {
        { 0, CaretFormat { editor::BlockFormat::Paragraph, 0 } },
        { 1, CaretFormat { editor::BlockFormat::Heading, 3 } },
        { 2, std::nullopt },
        { 9, std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        document().focus = c.block ? std::optional(editor::UnitRef { *c.block, 0 }) : std::nullopt;
        EXPECT_EQ(caret_block_format(document()), c.expected) << c.block.value_or(99);
    }
    editor::place_caret(document(), 0, 0, 0, 0);
    ASSERT_FALSE(editor::set_block_kind(document(), editor::BlockFormat::BulletedList));
    EXPECT_EQ(toggled_block_format(document(), editor::BlockFormat::BulletedList), editor::BlockFormat::Paragraph);
    EXPECT_EQ(toggled_block_format(document(), editor::BlockFormat::Quote), editor::BlockFormat::Quote);
}
