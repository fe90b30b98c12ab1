/*
 * Exercises saving, listing, previewing and restoring a document's snapshots without drawing any
 * panel. Saving and restoring fill a list of ToolActions, which the tests pass to carry_out before
 * they look at the project. What the user typed or chose travels in the shared panel state, while
 * notices and error_text hold what would be shown afterwards. Documents are looked up again by id
 * through document(), so the checks see the project as the last command left it.
 */
#include "panel_fixture.hpp"

#include "core/text.hpp"
#include "toolpanel/snapshots.hpp"
#include "store/library_session.hpp"

using namespace mirefold;
using namespace mirefold::toolpanel;

namespace {

class SnapshotsTest : public test::PanelSession {
protected:
    void SetUp() override
    {
        PanelSession::SetUp();
        doc = add_document("Fen", { "Reeds bend low." });
    }

    // Saves a snapshot the way the panel does: the name goes in as typed text, and the resulting
    // actions are carried out at once. The name has to be set on every call because saving clears
    // it.
    void keep(const std::string& name)
    {
        panel.snapshot_name = name;
        std::vector<ToolAction> actions;
        keep_snapshot(panel, document(doc), actions);
        carry_out(std::move(actions));
    }

    std::string doc;
};

}

TEST_F(SnapshotsTest, NamesAreTrimmedAndBlanksSaveAsSnapshot)
{
    keep("  Scene notes  ");
    // Three spaces trim to nothing, so this save gets the default label instead of an empty one.
    keep("   ");
    ASSERT_EQ(document(doc).versions.size(), 2u);
    EXPECT_EQ(document(doc).versions[0].label, "Scene notes");
    EXPECT_EQ(document(doc).versions[1].label, "Snapshot");
    EXPECT_TRUE(panel.snapshot_name.empty());
    EXPECT_EQ(notices, (std::vector<std::string>(2, "Snapshot saved with this document.")));
    EXPECT_EQ(snapshot_count_line(document(doc)), "3 words · 2/25 snapshots");
}

TEST_F(SnapshotsTest, ChoicesAreNewestFirstByIdAndTheLimitKeepsTwentyFive)
{
    // One save more than the limit of 25. The labels are all equal, so the choices can be told
    // apart by id alone.
    for (int i = 0; i < 26; ++i)
        keep("Same");
    const core::File& file = document(doc);
    ASSERT_EQ(file.versions.size(), SNAPSHOT_LIMIT);
    EXPECT_EQ(snapshot_count_line(file), "3 words · 25/25 snapshots");
    auto choices = snapshot_version_choices(file);
    // 25 snapshots plus the leading "Choose a snapshot" entry, whose value is empty.
    ASSERT_EQ(choices.size(), 26u);
    EXPECT_EQ(choices[0], (ui::Choice { "", "Choose a snapshot" }));
    // The file keeps its newest snapshot at the back, while the choices list it first, right after
    // the placeholder.
    EXPECT_EQ(choices[1].value, file.versions.back().id);
    EXPECT_NE(choices[1].value, choices[2].value) << "equal labels stay distinct choices";
}

TEST_F(SnapshotsTest, RestoreBringsBackTheTextAfterSavingBeforeRestoreAndUndoesInOneStep)
{
    keep("First");
    // The draft must differ from the snapshot, or neither the restored text nor the copy saved
    // before it could be recognised.
    ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { doc, { core::new_block("p", "Changed") } }));
    panel.snapshot_file = doc;
    panel.snapshot_choice = document(doc).versions[0].id;
    review_restore(panel);
    const core::Snapshot* chosen = chosen_snapshot(panel, document(doc));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(restore_question(*chosen),
        "Restore \u201cFirst\u201d? The current version will be saved first. Links to removed passages are cleaned up.");

    std::vector<ToolAction> actions;
    restore_snapshot(panel, document(doc), *chosen, actions);
    // restore_snapshot resets the question and the choice itself, before any action has run.
    EXPECT_FALSE(panel.confirm_restore);
    EXPECT_TRUE(panel.snapshot_choice.empty());
    carry_out(std::move(actions));

    EXPECT_EQ(core::file_plain_text(document(doc)), "Reeds bend low.");
    EXPECT_EQ(document(doc).versions.back().label, "Before restore");
    EXPECT_EQ(core::blocks_plain_text(document(doc).versions.back().blocks), "Changed");
    EXPECT_EQ(notices.back(), "Snapshot restored; the previous draft was saved first.");
    // A single undo takes back both effects: the text is "Changed" again and the two snapshots are
    // one, so "Before restore" went with it.
    ASSERT_TRUE(store::undo_or_redo(*open_store, store::HistoryStep::Undo));
    EXPECT_EQ(core::file_plain_text(document(doc)), "Changed");
    EXPECT_EQ(document(doc).versions.size(), 1u);
}

TEST_F(SnapshotsTest, ARefusedRestoreShowsOnlyItsError)
{
    std::vector<ToolAction> actions;
    // No snapshot with this id was ever saved in the document, so the command is refused and the
    // success notice queued with it must not appear.
    restore_snapshot(panel, document(doc), core::Snapshot { .id = "gone", .created = {}, .label = "Old", .blocks = {}, .notes = {} }, actions);
    carry_out(std::move(actions));
    EXPECT_EQ(error_text, "Invalid project: snapshot does not belong to this file");
    EXPECT_TRUE(notices.empty());
}

TEST_F(SnapshotsTest, PreviewText)
{
    struct Case {
        std::vector<std::string> blocks;
        std::string expected;
    };
    std::string long_text(2000, 'a');
    // One empty block counts as empty, but two are joined by a line break and so give "\n". The
    // 2000 letters are cut to 1499 plus the ellipsis, 1500 characters in all.
    const Case cases[] = {
        { { "" }, "(Empty document)" },
        { {}, "(Empty document)" },
        { { "", "" }, "\n" },
        { { "One", "Two" }, "One\nTwo" },
        { { long_text }, std::string(1499, 'a') + "\u2026" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.substr(0, 20));
        core::Snapshot snapshot;
        for (const auto& text : c.blocks)
            snapshot.blocks.push_back(core::new_block("p", text));
        EXPECT_EQ(snapshot_preview_text(snapshot), c.expected);
    }
}

TEST_F(SnapshotsTest, AChosenDocumentThatIsGoneFallsBackToTheFirstAndKeepsTheSnapshotChoice)
{
    panel.snapshot_file = "deleted";
    panel.snapshot_choice = "some-snapshot";
    // The fallback replaces the missing file id and leaves the snapshot choice as it was; it is
    // pick_snapshot_file that clears the choice.
    const core::File* settled = settle_snapshot_file(panel, project());
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->id, file_id);
    EXPECT_EQ(panel.snapshot_file, file_id);
    EXPECT_EQ(panel.snapshot_choice, "some-snapshot");
    pick_snapshot_file(panel);
    EXPECT_TRUE(panel.snapshot_choice.empty());
}
