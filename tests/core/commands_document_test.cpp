/*
 * Covers the commands that change a manuscript file: replacing and merging blocks, snapshots,
 * metadata and text replacement. Most cases are tables for check_cases; the snapshot tests that
 * need several steps or a prepared history call run directly and look at the resulting file. Much
 * of what is pinned is side effects, namely which notes, anchors and links survive when blocks go.
 * The expected projects rely on the sample's layout: note n1 is anchored in b2 of ch1, and link L2
 * joins b1 to c1.
 */
#include "commands_fixture.hpp"

using namespace mirefold::core;
using namespace mirefold::core::command_testing;

namespace {

// Copies the blocks and notes as they are at the time of the call, so an expected "Before restore"
// snapshot must be built before the lambda overwrites the file. A file without a notes list gives
// a snapshot without one.
Snapshot snapshot_of(const File& f, std::string id, std::string label)
{
    Snapshot s;
    s.id = std::move(id);
    s.created = NOW;
    s.label = std::move(label);
    s.blocks = f.blocks;
    s.notes = f.notes;
    return s;
}

}

TEST(ReplaceDocumentCommand, Cases)
{
    const Project input = sample_project();
    std::vector<Block> kept_b1 = { block("b1", "Changed text."), block("bx", "New.") };
    // Sending the same blocks back still counts as a change, since modified moves from T0 to NOW.
    // The unknown anchor "nope" is cut out of the text, which leaves "Seven." as it was, so that
    // case too expects nothing but the stamp. Block ids must be unique within the file and across
    // files: b1 already belongs to ch1.
    check_cases(input, {
        { "replaces blocks, drops the note without anchor and links to gone blocks",
            ReplaceDocument { "ch1", kept_b1 },
            [&](Project& p) {
                File& f = file_at(p, "ch1");
                f.blocks = kept_b1;
                // The only anchor of n1 was in b2, which is gone, so the note goes too. The list
                // becomes empty rather than absent. L2 stays because b1 keeps its id although its
                // text changed.
                f.notes = std::vector<Note> {};
                f.modified = NOW;
            } },
        { "a link to a surviving block stays; a link to a dropped one goes",
            ReplaceDocument { "ch2", { block("c2", "Other.") } },
            [](Project& p) {
                File& f = file_at(p, "ch2");
                f.blocks = { block("c2", "Other.") };
                f.modified = NOW;
                std::erase_if(p.links, [](const Link& l) { return l.id == "L2"; });
            } },
        { "the same blocks still stamp modified",
            ReplaceDocument { "ch2", { block("c1", "Seven.") } },
            [](Project& p) { file_at(p, "ch2").modified = NOW; } },
        { "a second anchor of one note gets a copy of the note",
            ReplaceDocument { "ch1", { block("b1", "x" + anchor("n1")), block("b2", "y" + anchor("n1")) } },
            [](Project& p) {
                File& f = file_at(p, "ch1");
                // One note has one anchor. The first in block order keeps n1; the second is
                // rewritten to the fresh id g1, and a note with that id and the same text joins
                // the list.
                f.blocks = { block("b1", "x" + anchor("n1")), block("b2", "y" + anchor("g1")) };
                f.notes = std::vector<Note> { note("n1", "A footnote."), note("g1", "A footnote.") };
                f.modified = NOW;
            } },
        { "an anchor of an unknown note is removed",
            ReplaceDocument { "ch2", { block("c1", "Seven." + anchor("nope")) } },
            [](Project& p) { file_at(p, "ch2").modified = NOW; } },
        { "a folder id is no file", ReplaceDocument { "part", {} }, {}, "missing or incorrectly typed command target part" },
        { "an unknown id", ReplaceDocument { "zz", {} }, {}, "missing or incorrectly typed command target zz" },
        { "a duplicate block id fails validation",
            ReplaceDocument { "ch2", { block("c1", "a"), block("c1", "b") } }, {}, "duplicate block in document or snapshot" },
        { "a block id of another file fails validation",
            ReplaceDocument { "ch2", { block("b1", "a") } }, {}, "duplicate ID b1" },
    });
}

TEST(MergeBlocksCommand, Cases)
{
    const Project input = sample_project();
    auto merged = [](std::vector<Block> blocks) {
        // Captures the blocks by copy because the returned lambda runs later, inside check_cases,
        // when the argument is gone.
        return [blocks](Project& p) {
            File& f = file_at(p, "ch1");
            f.blocks = blocks;
            f.modified = NOW;
        };
    };
    // The first block id is the one removed and the second the one kept, and the kept block takes
    // the given text. The pair may come in either order: b3 into b2 and b1 into b2 both work,
    // while b1 and b3 have b2 between them. The merged texts carry the anchor of n1, which is why
    // no change to the notes is expected.
    check_cases(input, {
        { "kept before removed", MergeBlocks { "ch1", "b3", "b2", "Four" + anchor("n1") + " Five six." },
            merged({ block("b1", "One two three."), block("b2", "Four" + anchor("n1") + " Five six.") }) },
        { "kept after removed drops links to the removed block", MergeBlocks { "ch1", "b1", "b2", "One." + anchor("n1") },
            [merged](Project& p) {
                merged({ block("b2", "One." + anchor("n1")), block("b3", "Five six.") })(p);
                // L2 starts at b1, the removed block; it is not moved over to b2.
                std::erase_if(p.links, [](const Link& l) { return l.id == "L2"; });
            } },
        { "the same id twice", MergeBlocks { "ch1", "b1", "b1", "x" }, {}, "merge requires two adjacent blocks in the same file" },
        { "two apart", MergeBlocks { "ch1", "b1", "b3", "x" }, {}, "merge requires two adjacent blocks in the same file" },
        { "block of another file", MergeBlocks { "ch1", "c1", "b1", "x" }, {}, "merge requires two adjacent blocks in the same file" },
        { "not a file", MergeBlocks { "b1", "b1", "b2", "x" }, {}, "missing or incorrectly typed command target b1" },
    });
}

TEST(SnapshotCommands, Cases)
{
    const Project input = sample_project();
    check_cases(input, {
        { "create with the default label", CreateSnapshot { "ch1", std::nullopt },
            [](Project& p) {
                File& f = file_at(p, "ch1");
                f.versions.push_back(snapshot_of(f, "g1", "Snapshot"));
                f.modified = NOW;
            } },
        { "create with a label and no notes list", CreateSnapshot { "ch2", "Draft" },
            [](Project& p) {
                File& f = file_at(p, "ch2");
                f.versions.push_back(snapshot_of(f, "g1", "Draft"));
                f.modified = NOW;
            } },
        { "a label over 1,000 units fails validation", CreateSnapshot { "ch2", std::string(1001, 'a') }, {}, "invalid snapshot label" },
        { "restore keeps the current content first", RestoreSnapshot { "ch1", "s1" },
            [](Project& p) {
                File& f = file_at(p, "ch1");
                // Has to come before the next two lines, or the snapshot would hold the restored
                // content instead of the content being replaced.
                f.versions.push_back(snapshot_of(f, "g1", "Before restore"));
                f.blocks = { block("b1", "One.") };
                // s1 holds no notes list, but ch1 has one, so the list is emptied and not removed.
                f.notes = std::vector<Note> {};
                f.modified = NOW;
            } },
        { "a snapshot of another file", RestoreSnapshot { "ch2", "s1" }, {}, "snapshot does not belong to this file" },
        { "an unknown snapshot", RestoreSnapshot { "ch1", "zz" }, {}, "snapshot does not belong to this file" },
    });
}

TEST(SnapshotCommands, RetentionKeepsTheLastTwentyFive)
{
    Project input = sample_project();
    File& f = file_at(input, "ch1");
    // Drops s1 so that the loop leaves exactly 25 snapshots, old0 to old24, and one more is enough
    // to push old0 out.
    f.versions.clear();
    for (int i = 0; i < 25; ++i) {
        Snapshot s = snapshot_of(f, "old" + std::to_string(i), "v");
        s.created = T0;
        s.blocks = { block("b1", "Version " + std::to_string(i)) };
        s.notes.reset();
        f.versions.push_back(s);
    }
    auto created = run(input, CreateSnapshot { "ch1", std::nullopt });
    ASSERT_TRUE(created) << created.error();
    const File& after = *find_file_from_root(created->project, "ch1");
    ASSERT_EQ(after.versions.size(), 25u);
    EXPECT_EQ(after.versions.front().id, "old1");
    EXPECT_EQ(after.versions.back().id, "g1");

    // Restoring the oldest still restores it although the "Before restore" snapshot pushes it out.
    auto restored = run(input, RestoreSnapshot { "ch1", "old0" });
    ASSERT_TRUE(restored) << restored.error();
    const File& r = *find_file_from_root(restored->project, "ch1");
    ASSERT_EQ(r.versions.size(), 25u);
    EXPECT_EQ(r.versions.front().id, "old1");
    EXPECT_EQ(r.blocks, (std::vector<Block> { block("b1", "Version 0") }));
    EXPECT_EQ(r.versions.back().label, "Before restore");

    // Restoring "Before restore" undoes the restore.
    auto undone = run(restored->project, RestoreSnapshot { "ch1", "g1" }, [] { return std::string("h1"); });
    ASSERT_TRUE(undone) << undone.error();
    // f refers to the input, which run leaves alone, so its blocks are still the original ones.
    // They include b2 with its anchor of n1. An anchor without its note is removed, so equality
    // here also shows that the note came back.
    EXPECT_EQ(find_file_from_root(undone->project, "ch1")->blocks, f.blocks);
}

TEST(SnapshotCommands, RestoreWithoutNotesLeavesNotesAbsent)
{
    Project input = sample_project();
    File& ch2 = file_at(input, "ch2");
    Snapshot s = snapshot_of(ch2, "s2", "old");
    s.created = T0;
    s.blocks = { block("c1", "Old.") };
    ch2.versions.push_back(s);
    auto out = run(input, RestoreSnapshot { "ch2", "s2" });
    ASSERT_TRUE(out) << out.error();
    EXPECT_FALSE(find_file_from_root(out->project, "ch2")->notes.has_value());

    // The snapshot still has no notes; only the file differs, with an empty list where there was
    // none. The file's own state decides: absent stays absent and empty stays empty.
    ch2.notes = std::vector<Note> {};
    out = run(input, RestoreSnapshot { "ch2", "s2" });
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(find_file_from_root(out->project, "ch2")->notes, std::optional<std::vector<Note>>(std::vector<Note> {}));
}

TEST(UpdateFileMetadataCommand, Cases)
{
    const Project input = sample_project();
    Meta meta;
    meta.pov = "Ann";
    meta.location = "Town";
    meta.status = "revised";
    meta.notes = "Check dates.";
    // Tags and meta are replaced as a whole, not merged with what the file had. A command with no
    // field set succeeds and still stamps the file.
    check_cases(input, {
        { "no field only stamps modified", UpdateFileMetadata { "ch2", std::nullopt, std::nullopt, std::nullopt },
            [](Project& p) { file_at(p, "ch2").modified = NOW; } },
        { "every field", UpdateFileMetadata { "ch2", "New title", std::vector<std::string> { "a", "b" }, meta },
            [&](Project& p) {
                File& f = file_at(p, "ch2");
                f.title = "New title";
                f.tags = { "a", "b" };
                f.meta = meta;
                f.modified = NOW;
            } },
        { "a tag over 200 units fails validation",
            UpdateFileMetadata { "ch2", std::nullopt, std::vector<std::string> { std::string(201, 't') }, std::nullopt }, {}, "invalid tag" },
        { "a whiteboard id", UpdateFileMetadata { "w1", std::nullopt, std::nullopt, std::nullopt }, {},
            "missing or incorrectly typed command target w1" },
    });
}

TEST(ReplaceTextCommand, Cases)
{
    const Project input = sample_project();
    auto scope = [](std::optional<std::string> file, bool match_case = false) {
        ReplaceScope s;
        s.file_scope = std::move(file);
        s.match_case = match_case;
        s.whole_words = false;
        return s;
    };
    std::string units_1000(1000, 'q');
    // Limits count UTF-16 units. This text is 1,000 characters and 1,003 bytes, but the last
    // character takes two units, giving 1,001, one over the limit.
    std::string astral_1001 = std::string(999, 'q') + "\xF0\x9F\x98\x80"; // 999 + 2 units
    // The first argument is the content_modified the matches were reviewed against. The sample
    // carries T0, so any other stamp is refused as stale. An absent scope searches the whole
    // manuscript, and a given one must name a file, which the folder "part" is not.
    check_cases(input, {
        { "replaces in one file", ReplaceText { T0, "Seven", "Eleven", scope("ch2") },
            [](Project& p) {
                File& f = file_at(p, "ch2");
                f.blocks = { block("c1", "Eleven.") };
                f.modified = NOW;
            } },
        { "replaces across the manuscript regardless of case", ReplaceText { T0, "EIGHT", "Nine", scope(std::nullopt) },
            [](Project& p) {
                File& f = file_at(p, "intro");
                // Only the matched letters are replaced, so the full stop of "Eight." stays. Files
                // without a match keep their modified time.
                f.blocks[0].html = "Nine.";
                f.modified = NOW;
            } },
        { "no match changes nothing", ReplaceText { T0, "absent", "x", scope(std::nullopt) }, [](Project&) {} },
        { "a stale review", ReplaceText { "2024-01-01T00:00:00.000Z", "Seven", "x", scope(std::nullopt) }, {},
            "project changed since replacement review; review again" },
        { "an empty query", ReplaceText { T0, "", "x", scope(std::nullopt) }, {}, "invalid replacement text" },
        { "a query of 1,000 units", ReplaceText { T0, units_1000, "x", scope(std::nullopt) }, [](Project&) {} },
        { "a query of 1,001 units", ReplaceText { T0, units_1000 + "q", "x", scope(std::nullopt) }, {}, "invalid replacement text" },
        { "a character above U+FFFF counts two", ReplaceText { T0, astral_1001, "x", scope(std::nullopt) }, {}, "invalid replacement text" },
        { "a replacement of 10,001 units", ReplaceText { T0, "Seven", std::string(10001, 'r'), scope(std::nullopt) }, {},
            "invalid replacement text" },
        { "a scope that names no file", ReplaceText { T0, "Seven", "x", scope("part") }, {},
            "missing or incorrectly typed command target part" },
    });
}
