/*
 * Checks what carrying out a list of ToolActions does to the project, the workspace and the
 * messages shown. Actions run in list order, and a notice marked ConfirmsCommand::Yes depends on
 * how the command before it went. Opening an item also changes which space is visible and closes
 * the Tools panel. The tests set the flags they expect to change to the opposite value first, so
 * that a missing change is noticed.
 */
#include "panel_fixture.hpp"

#include "core/lookup.hpp"
#include "core/text.hpp"
#include "toolpanel/tools_panel.hpp"

using namespace mirefold;
using namespace mirefold::toolpanel;

namespace {

class ToolActionsTest : public test::PanelSession { };

// A handy command for these tests: success shows up in the file's versions, and an unknown file id
// is enough to have it refused.
tool_action::RunCommand snapshot_of(const std::string& file_id, const std::string& label)
{
    return { core::CreateSnapshot { file_id, label }, std::nullopt };
}

}

TEST_F(ToolActionsTest, ActionsRunInOrderAndARefusedCommandStopsOnlyItsOwnNotice)
{
    // The first command is refused, so the "Yes" notice after it is dropped, while the "No" notice
    // depends on no command and is shown. The second command succeeds and its notice appears,
    // which leaves two notices from four.
    carry_out({
        snapshot_of("no-such-file", "Lost"),
        tool_action::Notice { "Snapshot saved with this document.", ConfirmsCommand::Yes },
        tool_action::Notice { "Goal must be a whole number.", ConfirmsCommand::No },
        snapshot_of(file_id, "Kept"),
        tool_action::Notice { "Snapshot saved with this document.", ConfirmsCommand::Yes },
        tool_action::Notice {},
    });

    // The later successful command does not wipe the error of the earlier one.
    ASSERT_TRUE(error_text);
    EXPECT_EQ(*error_text, "Invalid project: missing or incorrectly typed command target no-such-file");
    EXPECT_EQ(notices, (std::vector<std::string> { "Goal must be a whole number.", "Snapshot saved with this document." }))
        << "the refused command's notice is dropped, the list goes on, and an empty notice shows nothing";
    ASSERT_EQ(document(file_id).versions.size(), 1u);
    EXPECT_EQ(document(file_id).versions[0].label, "Kept");
    EXPECT_EQ(tool_tab, 0) << "only opening something closes the panel";
}

TEST_F(ToolActionsTest, PendingTypingIsCommittedBeforeEachAction)
{
    type_unsaved("Marsh lights ");
    // Guards the premise: if the typing were already committed, the snapshot would hold it anyway
    // and the test would prove nothing.
    ASSERT_TRUE(open_workspace->editor->document.dirty);
    carry_out({ snapshot_of(file_id, "Typed") });

    ASSERT_EQ(document(file_id).versions.size(), 1u);
    EXPECT_EQ(core::blocks_plain_text(document(file_id).versions[0].blocks), "Marsh lights ")
        << "the snapshot holds what was typed but not yet autosaved";
    EXPECT_FALSE(open_workspace->editor->document.dirty);
}

TEST_F(ToolActionsTest, OpeningAFolderSelectsItInTheBinderWithoutOpeningADocument)
{
    auto folder = core::new_folder_node("Part One");
    // The id is copied now because the folder is moved into the command below.
    std::string folder_id = folder.id;
    ASSERT_TRUE(store::apply_project_command(*open_store, core::InsertItem { project().tree.id, std::nullopt, core::ManuscriptNode(std::move(folder)) }));
    auto tabs = open_workspace->tabs;
    auto active = open_workspace->active_tab;
    // Starts in the boards space so that the switch back to the manuscript can be seen.
    boards_space = true;

    carry_out({ tool_action::OpenItem { OpenKind::FolderItem, folder_id } });

    EXPECT_EQ(open_workspace->selected_item, folder_id);
    EXPECT_EQ(open_workspace->tabs, tabs);
    EXPECT_EQ(open_workspace->active_tab, active);
    EXPECT_FALSE(boards_space);
    EXPECT_FALSE(tool_tab) << "opening something closes the Tools panel";
}

TEST_F(ToolActionsTest, OpeningADocumentOrABoardSwitchesTheSpaceAndClosesThePanel)
{
    std::string second = add_document("Two", { "Fen" });
    open_workspace->outline_mode = true;
    carry_out({ tool_action::OpenItem { OpenKind::DocumentItem, second } });
    EXPECT_EQ(open_workspace->active_tab, second);
    EXPECT_FALSE(open_workspace->outline_mode) << "the document is shown, not hidden behind the outline";
    EXPECT_FALSE(tool_tab);

    // The document opened above closed the panel, so it is opened again. Tab 0 is an open panel; a
    // closed one has no value at all.
    tool_tab = 0;
    carry_out({ tool_action::OpenItem { OpenKind::BoardItem, "board-1" } });
    EXPECT_TRUE(boards_space);
    EXPECT_EQ(opened_boards, std::vector<std::string> { "board-1" });
    EXPECT_FALSE(tool_tab);
}

TEST_F(ToolActionsTest, WithoutAStoreCommandsAndTheirNoticesAreDropped)
{
    open_workspace.reset();
    open_store.reset();
    // Without a store the command is not refused with an error but passed over silently, and its
    // "Yes" notice goes with it. The export and preview actions must likewise leave no message.
    carry_out({
        snapshot_of(file_id, "Kept"),
        tool_action::Notice { "Snapshot saved with this document.", ConfirmsCommand::Yes },
        tool_action::RefreshExportPreview {},
        tool_action::ExportManuscript {},
        tool_action::OpenPrintPreview {},
        tool_action::OpenItem { OpenKind::DocumentItem, file_id },
    });
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(error_text);
    EXPECT_TRUE(panel.status_message.empty());
    EXPECT_FALSE(tool_tab) << "opening still closes the panel";
}

TEST_F(ToolActionsTest, ClosingThePanelInTheFrameOfAnActionStillCarriesItOut)
{
    std::vector<ToolAction> actions { snapshot_of(file_id, "Kept"), tool_action::Notice { "Snapshot saved with this document.", ConfirmsCommand::Yes } };
    auto h = host();
    // The frame asks to close the panel and has actions waiting. Both must happen, and the list
    // must come back empty so that the next frame does not run the same actions again.
    finish_tools_frame(h, true, actions);
    EXPECT_FALSE(tool_tab);
    EXPECT_EQ(document(file_id).versions.size(), 1u);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(actions.empty());
}
