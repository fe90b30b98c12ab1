/*
 * These tests cover the commands that reshape the manuscript tree and the board tree: insert,
 * create board, move, delete, rename and duplicate. The expected project is built by hand from the
 * same sample the command receives, by editing vectors at known positions. Those edits therefore
 * depend on the sample's layout: part is the first child of the manuscript root and holds ch1 and
 * ch2, and bf is the first child of the board root. Links, whiteboards and modified stamps live
 * apart from the tree position of an item, so each edit must also state what happens to them.
 */
#include "commands_fixture.hpp"

#include <set>

using namespace mirefold::core;
using namespace mirefold::core::command_testing;

namespace {

// Ids that match no link are passed over in silence, so a mistyped id shows up only when the
// expected project is compared with the result.
void drop_links(Project& p, std::set<std::string> ids)
{
    std::erase_if(p.links, [&](const Link& l) { return ids.contains(l.id); });
}

// Looks the folder up by position, not by id. std::get throws if the first child is not a board
// folder, so an edit must call this before it puts anything else in front.
BoardFolder& drafts(Project& p)
{
    return std::get<BoardFolder>(p.wb_folder_tree.children[0]);
}

}

TEST(InsertItemCommand, Cases)
{
    const Project input = sample_project();
    // One file shared by the commands and the expected edits. The edits capture it by reference,
    // so it has to outlive the check_cases call.
    File extra = file("new", "New", { block("nb", "Hi.") });
    // The folder part holds two children, so the valid positions are 0, 1 and 2, where 2 appends.
    // Position 3 and position -1 are refused, and leaving the index out appends.
    check_cases(input, {
        { "a file at the front of a folder", InsertItem { "part", 0, ManuscriptNode { extra } },
            [&](Project& p) { part_folder(p).children.insert(part_folder(p).children.begin(), extra); } },
        { "index equal to the count appends", InsertItem { "part", 2, ManuscriptNode { extra } },
            [&](Project& p) { part_folder(p).children.push_back(extra); } },
        { "no index appends", InsertItem { "root", std::nullopt, ManuscriptNode { extra } },
            [&](Project& p) { p.tree.children.push_back(extra); } },
        { "a board folder", InsertItem { "broot", 1, BoardNode { board_folder("nbf", "New", {}) } },
            [](Project& p) {
                // Position 1 puts the new folder between the existing bf and what followed it.
                auto& c = p.wb_folder_tree.children;
                c.insert(c.begin() + 1, board_folder("nbf", "New", {}));
            } },
        { "one past the count", InsertItem { "part", 3, ManuscriptNode { extra } }, {}, "invalid insertion position" },
        { "a negative index", InsertItem { "part", -1, ManuscriptNode { extra } }, {}, "invalid insertion position" },
        { "a file into a board folder", InsertItem { "bf", 0, ManuscriptNode { extra } }, {}, "invalid item for parent" },
        { "a board folder into a folder", InsertItem { "part", 0, BoardNode { board_folder("x", "x", {}) } }, {},
            "invalid item for parent" },
        { "into a file", InsertItem { "ch1", 0, ManuscriptNode { extra } }, {}, "missing or incorrectly typed command target ch1" },
        { "a used id fails validation", InsertItem { "part", 0, ManuscriptNode { file("ch2", "x", {}) } }, {}, "duplicate ID ch2" },
        { "a second reference to a board fails validation", InsertItem { "broot", 0, BoardNode { board_ref("r9", "w1") } }, {},
            "dangling or duplicate board reference" },
    });
}

TEST(CreateBoardCommand, Cases)
{
    const Project input = sample_project();
    // The caller supplies the board id w3, while the id of the reference is drawn by the command
    // and becomes g1.
    Whiteboard board = whiteboard("w3", "New board", {});
    check_cases(input, {
        { "appends the board and its reference", CreateBoard { "bf", 0, board },
            [&](Project& p) {
                // The index applies only to the reference in the folder. The board itself goes to
                // the end of the whiteboard list whatever the index is.
                p.whiteboards.push_back(board);
                auto& c = drafts(p).children;
                c.insert(c.begin(), board_ref("g1", "w3"));
            } },
        { "into a folder", CreateBoard { "part", 0, board }, {}, "missing or incorrectly typed command target part" },
        { "a bad position", CreateBoard { "bf", 5, board }, {}, "invalid insertion position" },
        { "a used board id", CreateBoard { "bf", 0, whiteboard("w1", "x", {}) }, {}, "duplicate ID w1" },
    });
}

TEST(MoveItemCommand, Cases)
{
    const Project input = sample_project();
    // An index is read against the target's children after the moved item has been taken out. With
    // ch1 gone, part holds one child, so 1 appends and 2 is already out of range. No accepted case
    // here expects a modified stamp, so a move leaves the dates alone.
    check_cases(input, {
        { "first of two to the end", MoveItem { "ch1", "part", 1 },
            [](Project& p) { std::swap(part_folder(p).children[0], part_folder(p).children[1]); } },
        { "to its current place changes nothing", MoveItem { "ch1", "part", 0 }, [](Project&) {} },
        { "into another folder, appended", MoveItem { "intro", "part", std::nullopt },
            [](Project& p) {
                // Copied out first, because pop_back destroys the node. The pop removes the right
                // item only because intro is the last child of the root.
                ManuscriptNode intro = p.tree.children[1];
                p.tree.children.pop_back();
                part_folder(p).children.push_back(intro);
            } },
        { "a board reference out of its folder", MoveItem { "r1", "broot", 0 },
            [](Project& p) {
                // The order matters: once the reference is inserted at the front, the first child
                // is no longer a board folder and drafts would throw.
                drafts(p).children.clear();
                p.wb_folder_tree.children.insert(p.wb_folder_tree.children.begin(), board_ref("r1", "w1"));
            } },
        { "the index counts after removal", MoveItem { "ch1", "part", 2 }, {}, "invalid insertion position" },
        { "into itself", MoveItem { "part", "part", 0 }, {}, "cannot move an item inside itself" },
        { "the root", MoveItem { "root", "part", 0 }, {}, "cannot move, clone or delete a root" },
        { "the board root", MoveItem { "broot", "bf", 0 }, {}, "cannot move, clone or delete a root" },
        { "a file into a board folder", MoveItem { "ch1", "bf", 0 }, {}, "missing or incorrectly typed command target bf" },
        { "a card", MoveItem { "k1", "bf", 0 }, {}, "missing or incorrectly typed command target k1" },
    });
}

TEST(MoveItemCommand, IntoOwnDescendant)
{
    // The sample has no folder inside part, so one is added. The target is then a different id
    // from the moved item, and the refusal can come only from looking at what lies below it.
    Project input = sample_project();
    part_folder(input).children.push_back(folder("sub", "Sub", {}));
    auto out = run(input, MoveItem { "part", "sub", 0 });
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "cannot move an item inside itself");
}

TEST(MoveItemCommand, ThreeChildrenFirstToLast)
{
    Project input = sample_project();
    part_folder(input).children.push_back(file("ch3", "Three", {}));
    // Taking ch1 out leaves ch2 and ch3, so index 2 appends and gives ch2, ch3, ch1. Index 3 would
    // have been the end before the removal and is refused.
    auto out = run(input, MoveItem { "ch1", "part", 2 });
    ASSERT_TRUE(out) << out.error();
    const auto& c = std::get<Folder>(out->project.tree.children[0]).children;
    EXPECT_EQ(std::get<File>(c[2]).id, "ch1");
    EXPECT_EQ(run(input, MoveItem { "ch1", "part", 3 }).error(), "invalid insertion position");
}

TEST(DeleteItemCommand, Cases)
{
    const Project input = sample_project();
    // Deleting an item must take every link with an end inside it, or links would point at ids
    // that no longer exist. L2 joins a block of ch1 to one of ch2, so deleting either file's
    // blocks is enough to drop it.
    check_cases(input, {
        { "a folder takes the links to its files and blocks", DeleteItem { "part" },
            [](Project& p) {
                // The links L1, L2 and L4 each have an end in this folder. L3 joins two cards and
                // stays.
                p.tree.children.erase(p.tree.children.begin());
                drop_links(p, { "L1", "L2", "L4" });
            } },
        { "a file", DeleteItem { "ch2" },
            [](Project& p) {
                // Only L2 reaches into ch2. The links from ch1 to the boards survive, and the
                // folder gets no new stamp.
                part_folder(p).children.pop_back();
                drop_links(p, { "L2" });
            } },
        { "a snapshot stamps its file", DeleteItem { "s1" },
            [](Project& p) {
                // The file has a single snapshot, so clearing the list equals removing s1. A
                // snapshot is part of its file, which is why the file is stamped.
                file_at(p, "ch1").versions.clear();
                file_at(p, "ch1").modified = NOW;
            } },
        { "a whiteboard takes its reference, cards and their links", DeleteItem { "w1" },
            [](Project& p) {
                // The board folder stays, but empty, since r1 was its only child. The reference
                // and the whiteboard have to go together, as neither is left without the other.
                drafts(p).children.clear();
                p.whiteboards.erase(p.whiteboards.begin());
                drop_links(p, { "L1", "L3" });
            } },
        { "a board reference takes its whiteboard", DeleteItem { "r2" },
            [](Project& p) {
                // Naming the reference has the same effect as naming its board. Both r2 and its
                // whiteboard are last in their lists, so pop_back hits the right ones.
                p.wb_folder_tree.children.pop_back();
                p.whiteboards.pop_back();
                drop_links(p, { "L4" });
            } },
        { "a board folder takes the boards below it", DeleteItem { "bf" },
            [](Project& p) {
                // The whiteboards are not stored inside the folder, so they must be removed from
                // the project's list as well.
                p.wb_folder_tree.children.erase(p.wb_folder_tree.children.begin());
                p.whiteboards.erase(p.whiteboards.begin());
                drop_links(p, { "L1", "L3" });
            } },
        { "a card takes its edges and links, other cards' links stay", DeleteItem { "k2" },
            [](Project& p) {
                // The card k2 is at index 1, and the board's one edge ends at it, so clearing the
                // edges equals removing e1. L1 belongs to another card of this board and stays.
                Whiteboard& w = p.whiteboards[0];
                w.nodes.erase(w.nodes.begin() + 1);
                w.edges.clear();
                w.modified = NOW;
                drop_links(p, { "L3" });
            } },
        { "an edge goes alone", DeleteItem { "e1" },
            [](Project& p) {
                // The link L3 joins the same two cards as this edge, yet it stays, because edges
                // and links are separate things.
                p.whiteboards[0].edges.clear();
                p.whiteboards[0].modified = NOW;
            } },
        { "the root", DeleteItem { "root" }, {}, "cannot move, clone or delete a root" },
        { "the board root", DeleteItem { "broot" }, {}, "cannot move, clone or delete a root" },
        { "a block", DeleteItem { "b1" }, {}, "use document replacement or removeLink for this entity" },
        { "a note", DeleteItem { "n1" }, {}, "use document replacement or removeLink for this entity" },
        { "a link", DeleteItem { "L1" }, {}, "use document replacement or removeLink for this entity" },
        { "the project", DeleteItem { "proj" }, {}, "use document replacement or removeLink for this entity" },
        { "an unknown id", DeleteItem { "zz" }, {}, "missing or incorrectly typed command target zz" },
    });
}

TEST(RenameCommand, Cases)
{
    const Project input = sample_project();
    // Files, folders and whiteboards carry a modified stamp that a rename renews, even when the
    // title stays the same for a file. Cards and board folders get no stamp, so giving them their
    // present title leaves the project equal to the input. A board reference has no title to
    // rename and is refused.
    check_cases(input, {
        { "the project", Rename { "proj", "Book" }, [](Project& p) { p.project_name = "Book"; } },
        { "the root folder stamps it", Rename { "root", "Draft" },
            [](Project& p) {
                // The title of the root folder is separate from project_name, so renaming one must
                // not touch the other.
                p.tree.title = "Draft";
                p.tree.modified = NOW;
            } },
        { "a file to its own title still stamps it", Rename { "ch2", "Chapter two" },
            [](Project& p) { file_at(p, "ch2").modified = NOW; } },
        { "a whiteboard stamps it", Rename { "w2", "Atlas" },
            [](Project& p) {
                p.whiteboards[1].title = "Atlas";
                p.whiteboards[1].modified = NOW;
            } },
        { "a card does not stamp its board", Rename { "k3", "City" }, [](Project& p) { p.whiteboards[0].nodes[2].title = "City"; } },
        { "a card to its title changes nothing", Rename { "k3", "Town" }, [](Project&) {} },
        { "a board folder to its title changes nothing", Rename { "bf", "Drafts" }, [](Project&) {} },
        { "the board root", Rename { "broot", "Planning" }, [](Project& p) { p.wb_folder_tree.title = "Planning"; } },
        { "a title over 1,000 units fails validation", Rename { "ch2", std::string(1001, 't') }, {}, "invalid title" },
        { "a block", Rename { "b1", "x" }, {}, "missing or incorrectly typed command target b1" },
        { "a board reference", Rename { "r1", "x" }, {}, "missing or incorrectly typed command target r1" },
    });
}

TEST(DuplicateItemCommand, Cases)
{
    const Project input = sample_project();
    // Takes the file by value, so dating the copy leaves the caller's file alone. A duplicate
    // counts as created now, not when its source was.
    auto stamped = [](File f) {
        f.created = NOW;
        f.modified = NOW;
        return f;
    };
    // The last field of a case maps each old id to its copy. Ids are drawn in a fixed order: the
    // file, its notes, its blocks, its snapshots, and links after all items. A change in that
    // order would shift each later number.
    check_cases(input, {
        { "a file gets fresh ids for itself and its blocks; a link leaving the copy stays behind",
            DuplicateItem { "ch2", "part", 0 },
            [&](Project& p) {
                // The link L2 has its other end in ch1, outside the copy, so no new link is
                // expected.
                auto& c = part_folder(p).children;
                c.insert(c.begin(), stamped(file("g1", "Chapter two", { block("g2", "Seven.") })));
            },
            {}, { { "ch2", "g1" }, { "c1", "g2" } } },
        { "a file with a note and a snapshot: anchors follow the copied note, snapshot blocks share the copies' ids",
            DuplicateItem { "ch1", "root", std::nullopt },
            [&](Project& p) {
                // The note takes g2 before the blocks take g3 to g5, and the anchor in g4 must
                // name g2. If it kept n1, the copy would point at a note of the source file.
                File copy = stamped(file("g1", "Chapter one",
                    { block("g3", "One two three."), block("g4", "Four" + anchor("g2")), block("g5", "Five six.") }));
                copy.notes = std::vector<Note> { note("g2", "A footnote.") };
                // The snapshot's block was b1, whose copy in the file is g3. Using g3 here too
                // keeps the old and the current form of the block tied together.
                Snapshot s = file_at(p, "ch1").versions[0];
                s.id = "g6";
                s.blocks[0].id = "g3";
                copy.versions = { s };
                p.tree.children.push_back(copy);
            },
            {}, { { "ch1", "g1" }, { "n1", "g2" }, { "b1", "g3" }, { "b2", "g4" }, { "b3", "g5" }, { "s1", "g6" } } },
        { "a folder into itself copies it as it was, with the links inside it",
            DuplicateItem { "part", "part", std::nullopt },
            [&](Project& p) {
                // Copied by value before anything is added to part, so the copy holds the two
                // original files and not itself.
                Folder copy = part_folder(p);
                copy.id = "g1";
                copy.created = NOW;
                copy.modified = NOW;
                // The file is taken out of the node as a copy, changed and written back below.
                // Without that assignment the folder copy would keep the old ids.
                File ch1 = std::get<File>(copy.children[0]);
                ch1.id = "g2";
                ch1.created = ch1.modified = NOW;
                (*ch1.notes)[0].id = "g3";
                ch1.blocks = { block("g4", "One two three."), block("g5", "Four" + anchor("g3")), block("g6", "Five six.") };
                ch1.versions[0].id = "g7";
                ch1.versions[0].blocks[0].id = "g4";
                copy.children[0] = ch1;
                copy.children[1] = stamped(file("g8", "Chapter two", { block("g9", "Seven.") }));
                part_folder(p).children.push_back(copy);
                // Both ends of L2, b1 and c1, lie inside the folder, so the link is copied between
                // g4 and g9. L1 and L4 end on boards outside and are not. The new link id g10 does
                // not appear in the id map.
                p.links.push_back(link("g10", "block", "g4", "block", "g9"));
            },
            {},
            { { "part", "g1" }, { "ch1", "g2" }, { "n1", "g3" }, { "b1", "g4" }, { "b2", "g5" }, { "b3", "g6" }, { "s1", "g7" },
                { "ch2", "g8" }, { "c1", "g9" } } },
        { "a board folder copies its boards with cards, edges and the links among them",
            DuplicateItem { "bf", "broot", std::nullopt },
            [](Project& p) {
                // The folder takes g1 and the reference g2, so the board starts at g3, followed by
                // cards, edge and link. Titles, positions and content carry over, and only ids and
                // dates change.
                Whiteboard w = whiteboard("g3", "Plot", { card("g4", "Hero", 10, 20), card("g5", "Villain"), card("g6", "Town") },
                    { edge("g7", "g4", "g5") });
                w.created = w.modified = NOW;
                p.whiteboards.push_back(w);
                p.links.push_back(link("g8", "node", "g4", "node", "g5"));
                p.wb_folder_tree.children.push_back(board_folder("g1", "Drafts", { board_ref("g2", "g3") }));
            },
            {}, { { "bf", "g1" }, { "r1", "g2" }, { "w1", "g3" }, { "k1", "g4" }, { "k2", "g5" }, { "k3", "g6" }, { "e1", "g7" } } },
        { "the root", DuplicateItem { "root", "part", 0 }, {}, "cannot move, clone or delete a root" },
        { "a board reference into a folder", DuplicateItem { "r1", "part", 0 }, {},
            "missing or incorrectly typed command target part" },
        { "a bad position", DuplicateItem { "ch2", "part", 9 }, {}, "invalid insertion position" },
    });
}
