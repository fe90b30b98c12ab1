/*
 * Checks what the tools panel's actions do to recovery copies and backups: keeping, restoring,
 * saving to a file, reviewing a deletion and importing again. A test prepares the project, hands
 * its actions to run, then reads the outcome from the store, from the written file, or from the
 * fixture's error_text, notices and tool_tab. DialogAnswer stands in for the file dialog and
 * records what was asked of it. The hooks that recovery_host installs write back into the fixture,
 * so the results outlast the host that a run builds and drops.
 */
#include "panel_fixture.hpp"

#include "../support/file_dialog_answer.hpp"

#include "../support/time_zone.hpp"

#include "core/backup.hpp"
#include "core/ids.hpp"
#include "core/lookup.hpp"
#include "toolpanel/recovery_copies.hpp"
#include "store/atomic_write.hpp"
#include "store/project_files.hpp"
#include "store/recovery.hpp"

using namespace mirefold;
using namespace mirefold::toolpanel;
using mirefold::test::DialogAnswer;
using mirefold::test_support::in_zone;

namespace {

// The parameters are not in the order of the struct's fields: created comes third here but is the
// last field, so a new field in RecoveryCopy means checking this positional list again. The
// content "{}" is no importable project, which the test of an unreadable copy relies on.
store::RecoveryCopy copy_of(std::string id, std::string project, std::string created, std::string reason, bool is_protected)
{
    return { std::move(id), std::move(project), "Marsh Book", "{}", std::move(reason), is_protected, std::move(created) };
}

class RecoveryToolsTest : public test::PanelSession {
protected:
    // The hooks capture this, so the host must not outlive the fixture.
    toolpanel::ToolHost recovery_host()
    {
        auto h = host();
        // On failure the reason goes into error_text and only false goes back to the caller, which
        // is how the tests tell a refused import from a finished one.
        h.import_project = [this](std::string_view text) {
            auto imported = store::import_backup_and_open(*open_store, text);
            if (!imported) {
                error_text = imported.error().to_string();
                return false;
            }
            return true;
        };
        // Recording the id stands in for the dialog, so a review can be tested without anything
        // being deleted.
        h.open_delete_dialog = [this](const store::RecoveryCopy& copy) { reviewed.push_back(copy.id); };
        h.library_changed = [this] { ++library_changes; };
        return h;
    }

    void run(std::vector<ToolAction> actions)
    {
        auto h = recovery_host();
        carry_out_tool_actions(h, actions);
    }

    // Reads the list from the store anew, so a test sees what was written and not what an action
    // reported. EXPECT is used because ASSERT cannot stand in a function that returns a value; a
    // failed listing is reported and then yields an empty list.
    std::vector<store::RecoveryCopy> copies() const
    {
        auto listed = store::list_recovery_copies(*open_store);
        EXPECT_TRUE(listed);
        return listed ? *listed : std::vector<store::RecoveryCopy> {};
    }

    std::vector<std::string> reviewed;
    int library_changes = 0;
};

}

TEST(RecoveryRows, NewestFirstWithTheirDateReasonAndProtection)
{
    std::vector<store::RecoveryCopy> copies { copy_of("a", "p1", "2024-03-05T14:07:00.000Z", "Kept before a revision", false),
        copy_of("b", "p2", "2024-03-06T09:00:00.000Z", "Unresolved window conflict", true),
        copy_of("c", "p1", "yesterday", "From the earlier edition", false) };
    // The expected order is c, b, a. The word "yesterday" is no date, yet it comes first: compared
    // as text, its "y" sorts after the "2" that opens the other two times.
    auto rows = recovery_rows(copies);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->id, "c");
    EXPECT_EQ(rows[2]->id, "a");

    // The line shows local time, so the zone is fixed: under UTC0 the stored 14:07Z reads 14:07 on
    // any machine. The bytes C2 B7 are the middle dot in UTF-8.
    in_zone("UTC0", [&] {
        EXPECT_EQ(recovery_copy_detail_line(copies[0]), "5 Mar 2024, 14:07 \xC2\xB7 Kept before a revision");
        EXPECT_EQ(recovery_copy_detail_line(copies[1]), "6 Mar 2024, 09:00 \xC2\xB7 Unresolved window conflict \xC2\xB7 protected");
        EXPECT_EQ(recovery_copy_detail_line(copies[2]), "yesterday \xC2\xB7 From the earlier edition") << "an unreadable time is shown as stored";
    });
}

TEST_F(RecoveryToolsTest, KeepingACopyWritesItWithItsReasonAndRefreshesTheList)
{
    type_unsaved("Marsh lights ");
    run({ tool_action::KeepRecoveryCopy {} });

    // The text after << is evaluated only when the assertion fails, which is when error_text holds
    // a value to read.
    ASSERT_FALSE(error_text) << *error_text;
    auto listed = copies();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].reason, "Kept before a revision");
    EXPECT_FALSE(listed[0].is_protected);
    EXPECT_EQ(listed[0].project_id, project().id);
    EXPECT_NE(listed[0].content.find("Marsh lights"), std::string::npos) << "the copy holds the typing committed first";
    EXPECT_EQ(library_changes, 1);
    EXPECT_EQ(notices, (std::vector<std::string> { "Recovery copy kept on this device." }));
}

TEST_F(RecoveryToolsTest, RestoringImportsTheCopyAsASecondProjectAndClosesThePanel)
{
    std::string original = project().id;
    run({ tool_action::KeepRecoveryCopy {} });
    auto kept = copies();
    ASSERT_EQ(kept.size(), 1u);
    // An open tab is set first so that the empty tool_tab at the end shows that the restore closed
    // the panel.
    tool_tab = 4;

    run({ restore_copy_action(kept[0]) });

    ASSERT_FALSE(error_text) << *error_text;
    EXPECT_NE(project().id, original) << "the restored project is a new one, now open";
    EXPECT_EQ(project().project_name, "Marsh Book (copy)") << "beside the project it came from, it says it is a copy";
    auto projects = store::list_projects(*open_store);
    ASSERT_TRUE(projects);
    EXPECT_EQ(projects->size(), 2u) << "both projects are in the library";
    EXPECT_FALSE(tool_tab);
}

TEST_F(RecoveryToolsTest, AnUnreadableCopyIsReportedAndChangesNothing)
{
    std::string original = project().id;
    tool_tab = 4;
    // This copy was never put in the store. The action carries the copy itself, and its content
    // "{}" is what makes import_project return false.
    run({ restore_copy_action(copy_of("bad", original, "2024-03-05T14:07:00.000Z", "Kept before a revision", false)) });
    EXPECT_TRUE(error_text);
    EXPECT_EQ(project().id, original);
    EXPECT_EQ(tool_tab, 4) << "the panel stays open to show the failure";
}

TEST_F(RecoveryToolsTest, ReviewingADeletionOpensTheDialogOverThatCopy)
{
    auto copy = copy_of("c1", project().id, "2024-03-05T14:07:00.000Z", "Kept before a revision", true);
    run({ review_deletion_action(copy) });
    EXPECT_EQ(reviewed, (std::vector<std::string> { "c1" }));
    EXPECT_TRUE(error_text == std::nullopt);
}

TEST_F(RecoveryToolsTest, SavingACopyWritesItsProjectTextToTheChosenFile)
{
    type_unsaved("Marsh lights ");
    run({ tool_action::KeepRecoveryCopy {} });
    auto kept = copies();
    ASSERT_EQ(kept.size(), 1u);
    // Keeping the copy has already left a notice, and the comparison further down expects the
    // save's notice alone.
    notices.clear();
    // Edited after keeping, so the file can only match the copy, not the open project.
    type_unsaved("Later words ");

    // The test does not make the folder "saved" itself, so a save that succeeds also covers a
    // target whose folder is missing.
    std::filesystem::path target = tmp.path() / "saved" / "copy.json";
    {
        DialogAnswer dialog(target);
        run({ save_copy_action(kept[0]) });
        // The proposed name is the copy's name with ".recovery" before the backup ending, which
        // keeps it apart from the name a complete backup proposes.
        dialog.expect_one_save("Marsh Book.recovery.mirefold.json", "Mirefold backup", "json");
    }
    ASSERT_FALSE(error_text) << *error_text;
    EXPECT_EQ(test::read_bytes(target), kept[0].content);
    EXPECT_EQ(test::read_bytes(target).find("Later words"), std::string::npos);
    EXPECT_EQ(notices, (std::vector<std::string> { "Recovery copy saved to " + target.string()
                           + ". Use Import project as a separate copy to check it." }));
    EXPECT_EQ(copies(), kept) << "saving a copy elsewhere leaves the library's copies alone";
}

TEST_F(RecoveryToolsTest, ACancelledSaveWritesNothingAndAFailedOneIsReported)
{
    auto copy = copy_of("c1", project().id, "2024-03-05T14:07:00.000Z", "Kept before a revision", false);
    {
        // With nullopt the dialog is cancelled. The single request shows that the action did get
        // as far as asking, so the missing error and notice come from the cancel and not from an
        // action that did nothing.
        DialogAnswer cancel(std::nullopt);
        run({ save_copy_action(copy) });
        EXPECT_EQ(cancel.requests.size(), 1u);
    }
    EXPECT_FALSE(error_text);
    EXPECT_TRUE(notices.empty());

    // A file standing where the folder should be.
    std::filesystem::path plain = tmp.path() / "plain";
    // A plain file used as a folder makes the save fail whatever rights the user running the tests
    // has, which a folder with write access removed would not.
    ASSERT_TRUE(store::write_file_atomic(plain, "x"));
    std::filesystem::path blocked = plain / "copy.json";
    {
        DialogAnswer dialog(blocked);
        run({ save_copy_action(copy) });
    }
    ASSERT_TRUE(error_text);
    EXPECT_TRUE(error_text->starts_with("Could not save " + blocked.string() + ": ")) << *error_text;
    // starts_with would also pass with nothing after the colon, so the length must exceed the
    // prefix. The reason itself is not compared, as its wording depends on the system.
    EXPECT_GT(error_text->size(), ("Could not save " + blocked.string() + ": ").size()) << "the system's reason follows";
    EXPECT_TRUE(notices.empty()) << "a failure is not reported as saved";
    // The failed save must not have replaced or removed the file that stood in its way.
    EXPECT_EQ(test::read_bytes(plain), "x");
}

TEST_F(RecoveryToolsTest, ABackupHoldsTheLatestTypingUnderTheProjectsSafeNameAndImportsAsASecondProject)
{
    // The colon and the question mark cannot stand in a file name on Windows. Each becomes an
    // underscore in the proposed name, "Marsh_ Book_", while the space stays.
    ASSERT_TRUE(store::apply_project_command(*open_store, core::Rename { project().id, "Marsh: Book?" }));
    type_unsaved("Marsh lights ");
    std::filesystem::path target = tmp.path() / "saved" / "backup.json";
    {
        DialogAnswer dialog(target);
        run({ tool_action::SaveBackup {} });
        dialog.expect_one_save("Marsh_ Book_.mirefold.json", "Mirefold backup", "json");
    }
    ASSERT_FALSE(error_text) << *error_text;
    EXPECT_EQ(notices, (std::vector<std::string> { "Complete backup saved to " + target.string()
                           + ". Use Import project as a separate copy to check it." }));

    std::string saved = test::read_bytes(target);
    auto read = core::read_backup(saved, [] { return core::new_uuid_text(); });
    ASSERT_TRUE(read) << read.error();
    // Only the file name is altered; the project inside the backup keeps the name as the writer
    // typed it.
    EXPECT_EQ(read->project.project_name, "Marsh: Book?");
    EXPECT_NE(saved.find("Marsh lights"), std::string::npos) << "the backup holds the typing committed first";
    EXPECT_TRUE(copies().empty()) << "a backup is no recovery copy";

    std::string original = project().id;
    // The hook is called directly with the text of the file, so this covers the whole way from
    // saving to importing. Unlike a restored recovery copy, the imported project keeps its name
    // without "(copy)".
    ASSERT_TRUE(recovery_host().import_project(saved));
    EXPECT_NE(project().id, original);
    EXPECT_EQ(project().project_name, "Marsh: Book?");
    auto projects = store::list_projects(*open_store);
    ASSERT_TRUE(projects);
    EXPECT_EQ(projects->size(), 2u);
}

TEST_F(RecoveryToolsTest, ABackupNotSavedLeavesItsReasonOrNothing)
{
    std::filesystem::path plain = tmp.path() / "plain";
    ASSERT_TRUE(store::write_file_atomic(plain, "x"));
    std::filesystem::path blocked = plain / "backup.json";
    {
        DialogAnswer cancel(std::nullopt);
        run({ tool_action::SaveBackup {} });
        EXPECT_EQ(cancel.requests.size(), 1u);
    }
    EXPECT_FALSE(error_text);
    EXPECT_TRUE(notices.empty());

    {
        DialogAnswer dialog(blocked);
        run({ tool_action::SaveBackup {} });
    }
    ASSERT_TRUE(error_text);
    EXPECT_TRUE(error_text->starts_with("Could not save " + blocked.string() + ": ")) << *error_text;
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(test::read_bytes(plain), "x");

    // Two documents of one id: the project cannot be written as a backup, and no dialog opens.
    error_text.reset();
    // The twin is a full copy of the document, id included, and is pushed straight into the tree,
    // since this state is set up without any project command. It is taken as a value first because
    // push_back may move the children in memory.
    core::File twin = *core::find_file_from_root(project(), file_id);
    project().tree.children.push_back(core::ManuscriptNode(std::move(twin)));
    {
        // The dialog has an answer ready, so if it did open the request would be recorded. An
        // empty list therefore shows that the project is checked before the writer is asked for a
        // file.
        DialogAnswer dialog(tmp.path() / "unasked.json");
        run({ tool_action::SaveBackup {} });
        EXPECT_TRUE(dialog.requests.empty());
    }
    ASSERT_TRUE(error_text);
    EXPECT_EQ(*error_text, "Invalid project: duplicate ID " + file_id);
    EXPECT_TRUE(notices.empty());
}
