/*
 * Runs the project validator on the shared sample and on altered copies of it, and checks both the
 * error text and the index of ids that a valid project yields. The index has a live part, for what
 * the project holds now, and a full part that adds ids found only in snapshots. A second way to
 * build the index, for projects known to be valid, must agree with the first. The large table
 * alters a fresh sample for each row, so a row can be read alone; the helpers at the top reach
 * into the sample or shorten the rows.
 */
#include "core/validate.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace mirefold::core {
namespace {

using testing::first_file;

Whiteboard& board(Project& p)
{
    return p.whiteboards[0];
}

// Relies on the sample having a board folder first under the board root; std::get throws if
// another kind of node is there.
BoardFolder& plans(Project& p)
{
    return std::get<BoardFolder>(p.wb_folder_tree.children[0]);
}

std::string repeat(std::string_view unit, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += unit;
    return out;
}

// Folds both outcomes into one string, so that a table row can name either an error or "<valid>"
// in the same column.
std::string error_of(const Project& p)
{
    auto result = validate_project(p);
    return result ? std::string("<valid>") : result.error();
}

TEST(ValidateProject, AcceptsTheSampleAndIndexesIt)
{
    Project p = testing::sample_project();
    auto index = validate_project(p);
    ASSERT_TRUE(index) << index.error();
    // The second field names the file or board that holds the entity and the third the folder it
    // sits in; a project has neither.
    EXPECT_EQ(index->live.at("proj"), (IdEntry { EntityKind::Project, std::nullopt, std::nullopt }));
    EXPECT_EQ(index->live.at("part1"), (IdEntry { EntityKind::Folder, std::nullopt, "root" }));
    EXPECT_EQ(index->live.at("file1"), (IdEntry { EntityKind::File, std::nullopt, "part1" }));
    EXPECT_EQ(index->live.at("b2"), (IdEntry { EntityKind::Block, "file1", std::nullopt }));
    EXPECT_EQ(index->live.at("n1"), (IdEntry { EntityKind::Note, "file1", std::nullopt }));
    EXPECT_EQ(index->live.at("s1"), (IdEntry { EntityKind::Snapshot, "file1", std::nullopt }));
    EXPECT_EQ(index->live.at("c1"), (IdEntry { EntityKind::Card, "wb1", std::nullopt }));
    EXPECT_EQ(index->live.at("ref1"), (IdEntry { EntityKind::BoardRef, std::nullopt, "wbf1" }));
    EXPECT_EQ(index->live.at("wbroot"), (IdEntry { EntityKind::BoardFolder, std::nullopt, std::nullopt }));
    EXPECT_EQ(index->live.at("l1").entity_kind, EntityKind::Link);
    // The sizes are equal because the blocks and notes in the sample's snapshot bring in no id
    // that is not also live.
    EXPECT_EQ(index->live.size(), index->full.size());

    // This block exists only in a snapshot, so it goes into the full part and not the live one,
    // though its owner is still the file.
    first_file(p).versions[0].blocks.push_back(Block { "old", "p", "gone", std::nullopt });
    index = validate_project(p);
    ASSERT_TRUE(index);
    EXPECT_FALSE(index->live.contains("old"));
    EXPECT_EQ(index->full.at("old"), (IdEntry { EntityKind::Block, "file1", std::nullopt }));
    // The generator can only offer "old", which the full part holds. So an id known from history
    // is not given out again, and the allocator ends with an error instead of trying for ever.
    IdAllocator allocator = id_allocator_from_index(*index, [] { return std::string("old"); });
    EXPECT_EQ(generate_id(allocator).error(), "ID generator repeatedly collided");
}

TEST(ValidateProject, IndexOfAValidProjectIsTheOneValidationBuilds)
{
    Project p = testing::sample_project();
    first_file(p).versions[0].blocks.push_back(Block { "old", "p", "gone", std::nullopt });
    // A block kept only in a snapshot and again in the file: the file's entry wins.
    first_file(p).versions[0].blocks.push_back(first_file(p).blocks.front());
    auto validated = validate_project_lean(p);
    ASSERT_TRUE(validated) << validated.error();
    // The keys are views into the strings of the project, so the project has to outlive the index
    // and keep those strings in place.
    IdIndex built = index_valid_project(p);
    EXPECT_EQ(built.live, validated->live);
    EXPECT_EQ(built.full, validated->full);
    EXPECT_TRUE(built.pending.empty());

    // Stand-ins are what the index views, in the place of the parts with their ids.
    const File file = first_file(p);
    // Copies equal the originals in text but not in address, which lets the pointer comparison
    // below tell which of the two a key views.
    const Whiteboard whiteboard = board(p);
    const std::vector<Link> links = p.links;
    IdIndex over = index_valid_project(p, { &file, &whiteboard, &links });
    EXPECT_EQ(over.live, validated->live);
    EXPECT_EQ(over.full, validated->full);
    auto views = [&](std::string_view id, const std::string& text) {
        auto it = over.live.find(id);
        return it != over.live.end() && it->first.data() == text.data();
    };
    EXPECT_TRUE(views(file.id, file.id));
    EXPECT_TRUE(views(file.blocks.front().id, file.blocks.front().id));
    EXPECT_TRUE(views(whiteboard.nodes.front().id, whiteboard.nodes.front().id));
    EXPECT_TRUE(views(links.front().id, links.front().id));
    // Around one file, the others keep only their own entries; what is there is as validation has it.
    IdIndex around = index_valid_project(p, { &file, nullptr, nullptr }, IndexReach::OutsideFileContent);
    // Goes one way only: an entry may be absent here, but none may differ from validation, and at
    // throws on an id that validation does not know.
    for (auto const& [id, entry] : around.live)
        EXPECT_EQ(validated->live.at(id), entry) << id;
    EXPECT_TRUE(views(file.blocks.front().id, file.blocks.front().id));
    EXPECT_TRUE(around.live.contains(file.blocks.back().id) && around.full.contains("old"));
    // With the file itself left out, no other file holds these ids. The empty id leaves no file
    // out, and then "old" is found, so snapshots are searched as well.
    EXPECT_FALSE(other_files_hold(p.tree, file.id, { file.blocks.front().id, "old" }));
    EXPECT_TRUE(other_files_hold(p.tree, "", { "old" }));
    const std::vector<Block>& kept = file.versions[0].blocks;
    EXPECT_EQ(over.full.find("old")->first.data(), kept[kept.size() - 2].id.data());
}

TEST(ValidateProject, ReportsTheFirstBrokenRule)
{
    using Mutate = std::function<void(Project&)>;
    // Ordered comparisons with NaN are false, so a check that only looks for values outside the
    // range would let it through; the rows that use it guard against that.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Several limits are tested in pairs, the last value allowed and the first refused. Title
    // lengths count UTF-16 units: 500 emoji are 1000 units and pass, 501 make 1002 and fail, while
    // 500 dashes of three bytes each are only 500 units.
    struct Case {
        const char* name;
        // May break more than one rule; then the error of the rule checked first is expected, as
        // when version 2 comes with an empty id.
        Mutate mutate;
        const char* error;
    } const cases[] = {
        { "version 2 first", [](Project& p) { p.version = 2; p.id = ""; }, "unsupported schema version" },
        { "project id", [](Project& p) { p.id = "a.b"; }, "invalid ID" },
        { "id of 128", [](Project& p) { p.id = std::string(128, 'x'); }, "<valid>" },
        { "id of 129", [](Project& p) { p.id = std::string(129, 'x'); }, "invalid ID" },
        { "empty id", [](Project& p) { board(p).nodes[1].id = ""; }, "invalid ID" },
        { "non-ascii id", [](Project& p) { p.links[0].id = "l\xc3\xa9"; }, "invalid ID" },
        { "name 1000 units", [](Project& p) { p.project_name = std::string(1000, 'a'); }, "<valid>" },
        { "name 1001 units", [](Project& p) { p.project_name = std::string(1001, 'a'); }, "invalid project name" },
        { "title 500 astral", [](Project& p) { first_file(p).title = repeat("\xf0\x9f\x98\x80", 500); }, "<valid>" },
        { "title 501 astral", [](Project& p) { first_file(p).title = repeat("\xf0\x9f\x98\x80", 501); }, "invalid title" },
        { "title 500 bmp", [](Project& p) { first_file(p).title = repeat("\xe2\x80\x94", 500); }, "<valid>" },
        { "created", [](Project& p) { p.created = "2024-03-01"; }, "expected ISO timestamp" },
        { "author", [](Project& p) { std::get<Folder>(p.tree.children[0]).publication->author = std::string(1001, 'a'); }, "invalid author" },
        { "footer", [](Project& p) { p.publication = PublicationLayout { "", "", std::string(1001, 'a'), false, false }; }, "invalid footer" },
        { "duplicate across files", [](Project& p) {
             // The copy gets its own file id and loses its notes, its snapshots and its second
             // block, the one with the note's anchor. That leaves the block renamed to b2 as the
             // only clash.
             File other = first_file(p);
             other.id = "file2";
             other.notes.reset();
             other.versions.clear();
             other.blocks.resize(1);
             other.blocks[0].id = "b2";
             p.tree.children.push_back(other); }, "duplicate ID b2" },
        { "block twice in file", [](Project& p) { first_file(p).blocks[1].id = "b1"; }, "duplicate block in document or snapshot" },
        { "note id equals block id", [](Project& p) {
             // The anchor is renamed with the note. Otherwise the note would have no anchor, and
             // that rule could be reported instead of the clash of ids.
             first_file(p).notes->at(0).id = "b1";
             first_file(p).blocks[1].html = "<sup data-note-id=\"b1\">x</sup>"; }, "duplicate ID b1" },
        { "typography on ul", [](Project& p) { first_file(p).blocks[0].tag = "ul"; }, "invalid paragraph typography" },
        { "typography align", [](Project& p) { first_file(p).blocks[0].typography->align = "middle"; }, "invalid paragraph typography" },
        { "before -0.0", [](Project& p) { first_file(p).blocks[0].typography->before = -0.0; }, "<valid>" },
        { "before -0.001", [](Project& p) { first_file(p).blocks[0].typography->before = -0.001; }, "invalid typography metric" },
        { "line 3.5", [](Project& p) { first_file(p).blocks[0].typography->line = 3.5; }, "invalid typography metric" },
        { "indent NaN", [nan](Project& p) { first_file(p).blocks[0].typography->indent = nan; }, "invalid typography metric" },
        { "block tag", [](Project& p) { first_file(p).blocks[1].tag = "section"; }, "unsupported block tag" },
        { "block html", [](Project& p) { first_file(p).blocks[0].html = std::string(1000001, 'a'); }, "invalid block HTML" },
        { "tag 200", [](Project& p) { first_file(p).tags.assign(50, std::string(200, 't')); }, "<valid>" },
        { "tag 201", [](Project& p) { first_file(p).tags.push_back(std::string(201, 't')); }, "invalid tag" },
        { "metadata pov", [](Project& p) { first_file(p).meta.pov = std::string(1000001, 'a'); }, "invalid metadata pov" },
        { "note body", [](Project& p) { first_file(p).notes->at(0).text = std::string(100001, 'a'); }, "invalid note body" },
        { "note kind", [](Project& p) { first_file(p).notes->at(0).kind = "sidenote"; }, "invalid or duplicate note" },
        { "note twice", [](Project& p) { first_file(p).notes->push_back(first_file(p).notes->at(0)); }, "invalid or duplicate note" },
        { "two anchors", [](Project& p) { first_file(p).blocks[0].html += "<sup data-note-id=\"n1\">x</sup>"; }, "note must have exactly one anchor" },
        { "no anchor", [](Project& p) { first_file(p).blocks[1].html = "plain"; }, "note must have exactly one anchor" },
        { "dangling anchor", [](Project& p) { first_file(p).notes.reset(); }, "dangling note reference" },
        { "typed anchor text", [](Project& p) { first_file(p).blocks[0].html = "I typed data-note-id=\"ghost\" here"; }, "<valid>" },
        { "25 snapshots", [](Project& p) {
             auto& v = first_file(p).versions;
             // The id is made from the size after the push, so the copies become s2 to s25 and do
             // not clash with s1. Their blocks share ids, which is allowed among snapshots of one
             // file.
             while (v.size() < 25) { v.push_back(v[0]); v.back().id = "s" + std::to_string(v.size()); } }, "<valid>" },
        { "26 snapshots", [](Project& p) {
             auto& v = first_file(p).versions;
             while (v.size() < 26) { v.push_back(v[0]); v.back().id = "s" + std::to_string(v.size()); } }, "snapshot retention limit exceeded" },
        { "snapshot label", [](Project& p) { first_file(p).versions[0].label = std::string(1001, 'a'); }, "invalid snapshot label" },
        { "snapshot block reused twice", [](Project& p) { first_file(p).versions.push_back(first_file(p).versions[0]); first_file(p).versions[1].id = "s2"; }, "<valid>" },
        { "snapshot block of another file", [](Project& p) {
             // Gives the id a live owner in a second file before the first file's snapshot claims
             // it: an old block may share an id only within its own file.
             File other = new_file_node("Other", "file2", testing::T0);
             other.blocks.push_back(Block { "ob", "p", "x", std::nullopt });
             p.tree.children.push_back(other);
             first_file(p).versions[0].blocks[0].id = "ob"; }, "historical block identity belongs to another entity or document" },
        { "snapshot block with note id", [](Project& p) { first_file(p).versions[0].blocks[0].id = "n1"; }, "historical block identity belongs to another entity or document" },
        { "snapshot note with block id", [](Project& p) {
             auto& s = first_file(p).versions[0];
             s.blocks[0].html = "<sup data-note-id=\"b1\">x</sup>";
             // The note has its anchor, so the only rule broken is that b1 is a live block: an id
             // may not change its kind between history and the present.
             s.notes = std::vector<Note> { Note { "b1", "endnote", "" } }; }, "historical block identity belongs to another entity or document" },
        { "snapshot anchor without notes", [](Project& p) { first_file(p).versions[0].blocks[0].html = "<sup data-note-id=\"n1\">x</sup>"; }, "dangling note reference" },
        { "snapshot keeps a live note", [](Project& p) {
             // The same note may stand both in the file and in its snapshot, since the id keeps
             // its kind and its file.
             auto& s = first_file(p).versions[0];
             s.blocks[0].html = "<sup data-note-id=\"n1\">x</sup>";
             s.notes = std::vector<Note> { first_file(p).notes->at(0) }; }, "<valid>" },
        { "snapshot note dangling", [](Project& p) {
             first_file(p).versions[0].blocks[0].html = "<sup data-note-id=\"zz\">x</sup>";
             // An empty list of notes, not an absent one: the anchor still finds nothing in it.
             first_file(p).versions[0].notes = std::vector<Note> {}; }, "dangling note reference" },
        { "card type", [](Project& p) { board(p).nodes[0].type = "person"; }, "unknown card type" },
        { "card x 1e6", [](Project& p) { board(p).nodes[0].x = 1000000; board(p).nodes[0].y = -1000000; }, "<valid>" },
        { "card x 1e6+0.5", [](Project& p) { board(p).nodes[0].x = 1000000.5; }, "invalid card x" },
        { "card y NaN", [nan](Project& p) { board(p).nodes[0].y = nan; }, "invalid card y" },
        { "card w 40 and h 10000", [](Project& p) { board(p).nodes[0].w = 40; board(p).nodes[0].h = 10000; }, "<valid>" },
        { "card w 39.99", [](Project& p) { board(p).nodes[0].w = 39.99; }, "invalid card w" },
        { "card h infinite", [inf](Project& p) { board(p).nodes[0].h = inf; }, "invalid card h" },
        { "card content", [](Project& p) { board(p).nodes[0].content = std::string(1000001, 'a'); }, "invalid card content" },
        { "edge reversed twice", [](Project& p) { board(p).edges.push_back(Edge { "e2", "c2", "c1", "" }); }, "duplicate board edge" },
        { "edge to itself", [](Project& p) { board(p).edges[0].to = "c1"; }, "invalid board edge endpoints" },
        { "edge to other board", [](Project& p) {
             Whiteboard other = new_whiteboard("Other", "wb2", testing::T0);
             other.nodes.push_back(new_card("note", "x", "c9", 0, 0));
             // Inserting at the front moves the sample's board to index 1, which is why the edge
             // is put on whiteboards[1]. There c1 is at home, but c9 belongs to the other board.
             p.whiteboards.insert(p.whiteboards.begin(), other);
             plans(p).children.push_back(BoardRef { "ref2", "wb2" });
             p.whiteboards[1].edges.clear();
             p.whiteboards[1].edges.push_back(Edge { "e1", "c1", "c9", "" }); }, "invalid board edge endpoints" },
        { "edge label", [](Project& p) { board(p).edges[0].label = std::string(1001, 'a'); }, "invalid edge label" },
        { "board referenced twice", [](Project& p) { p.wb_folder_tree.children.push_back(BoardRef { "ref2", "wb1" }); }, "dangling or duplicate board reference" },
        { "reference to a card", [](Project& p) { plans(p).children.push_back(BoardRef { "ref2", "c1" }); }, "dangling or duplicate board reference" },
        { "board without reference", [](Project& p) { plans(p).children.clear(); }, "every board must have exactly one reference" },
        { "board folder title", [](Project& p) { plans(p).title = std::string(1001, 'a'); }, "invalid board folder title" },
        { "link reversed twice", [](Project& p) { p.links.push_back(Link { "l2", p.links[0].to, p.links[0].from, "", std::nullopt }); }, "duplicate relationship" },
        { "self link", [](Project& p) { p.links[0].to = Endpoint { "file", "file1" }; }, "self relationship" },
        { "self link unresolved", [](Project& p) { p.links[0].from = Endpoint { "folder", "file1" }; p.links[0].to = Endpoint { "file", "file1" }; }, "dangling or incorrectly typed relationship" },
        { "endpoint type card", [](Project& p) { p.links[0].to.type = "card"; }, "dangling or incorrectly typed relationship" },
        { "link to snapshot block", [](Project& p) {
             // After the renaming the id exists only in the snapshot, and a relationship needs a
             // live target; the next row, with b1, shows a live block accepted.
             first_file(p).versions[0].blocks[0].id = "oldb";
             p.links[0].to = Endpoint { "block", "oldb" }; }, "dangling or incorrectly typed relationship" },
        { "link to a block", [](Project& p) { p.links[0].to = Endpoint { "block", "b1" }; }, "<valid>" },
        { "link created", [](Project& p) { p.links[0].created = "yesterday"; }, "expected ISO timestamp" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Project p = testing::sample_project();
        c.mutate(p);
        EXPECT_EQ(error_of(p), c.error);
    }
}

TEST(EndpointPairKey, IsTheSameBothWays)
{
    Endpoint a { "file", "x" };
    Endpoint b { "node", "y" };
    // The smaller endpoint goes first, each written as type, colon, id, so the order of the
    // arguments does not matter.
    EXPECT_EQ(endpoint_pair_key(a, b), "file:x|node:y");
    EXPECT_EQ(endpoint_pair_key(b, a), "file:x|node:y");
    EXPECT_EQ(endpoint_pair_key(Endpoint { "file", "ab" }, Endpoint { "file", "a" }), "file:a|file:ab");
    EXPECT_EQ(wrap_import_error("invalid ID"), "Invalid project: invalid ID");
    EXPECT_TRUE(within_utf16_length("\xf0\x9f\x98\x80", 2));
    EXPECT_FALSE(within_utf16_length("\xf0\x9f\x98\x80", 1));
}

}
}
