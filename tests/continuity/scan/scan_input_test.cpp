/*
 * Checks how a project is flattened into one ordered list of scan sources, and how those become a
 * table of source records. The order is each file's blocks followed by its notes, file by file,
 * then the cards, then the relationships between cards. Limits on the units of one source, on the
 * total and on the number of sources refuse single entries without ending the walk, so the tests
 * compare the offered and skipped counts with the list. The card list and the relationships have
 * caps of their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "continuity/scan/scan_input.hpp"
#include "continuity/scan/source_records.hpp"
#include "../scan_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

// Children can be files or further folders, which lets the order test nest one folder in another.
core::Folder folder(std::string id, std::string title, std::vector<core::ManuscriptNode> children)
{
    core::Folder f;
    f.id = std::move(id);
    f.title = std::move(title);
    f.children = std::move(children);
    return f;
}

TEST(ScanInput, BlocksThenDossierNotesWithTheDocumentPath)
{
    core::File arrival = file("f1", "Arrival", {block("b1", "<p>One</p>"), block("b2", "Two")});
    arrival.tags = {"draft"};
    arrival.meta.notes = "  Keeps a knife. \n";
    core::File blank = file("f2", "Blank", {block("b3", "Three")});
    blank.meta.notes = " \n\t ";
    // Four sources come out: b1, b2, the notes of f1, then b3. Notes follow the blocks of their
    // own file and precede the next file.
    const auto input = build_card_scan_input(project_with({folder("d1", "Part One", {arrival, blank})}));

    ASSERT_EQ(input.sources.size(), 4u);
    const ScanSource& first = input.sources[0];
    EXPECT_EQ(first.ref, "block:b1");
    EXPECT_EQ(first.text, "<p>One</p>");
    EXPECT_EQ(first.group, "manuscript");
    EXPECT_EQ(first.path, "Manuscript / Part One / Arrival");
    EXPECT_EQ(first.tags, std::vector<std::string>{"draft"});
    // A location holds a kind, the item's own id, its file and its board. Blocks and notes fill
    // the file and leave the board empty; cards do the reverse.
    EXPECT_EQ(first.location, (SourceLocation{"block", "b1", "f1", std::nullopt}));
    ASSERT_TRUE(first.meta);
    EXPECT_FALSE(first.dossier);

    // Notes are grouped with the cards although they come from a file. The dossier flag, the
    // file's meta and the absent card id tell them apart from a real card.
    const ScanSource& notes = input.sources[2];
    EXPECT_EQ(notes.ref, "card:meta:f1");
    EXPECT_EQ(notes.text, "Keeps a knife.");
    EXPECT_EQ(notes.group, "card");
    EXPECT_EQ(notes.path, "Manuscript / Part One / Arrival (Dossier notes)");
    EXPECT_EQ(notes.location, (SourceLocation{"file", "f1", "f1", std::nullopt}));
    EXPECT_TRUE(notes.dossier);
    EXPECT_TRUE(notes.meta);
    EXPECT_FALSE(notes.card_id);

    EXPECT_EQ(input.sources[3].ref, "block:b3") << "notes of only white space give no source";
    EXPECT_EQ(input.sources_offered, 4u);
    EXPECT_EQ(input.project_id, "p1");
    EXPECT_EQ(input.content_modified, "2024-01-02T03:04:05.000Z");
}

TEST(ScanInput, BinderOrderIsDepthFirstFirstToLast)
{
    // The walk gives f1, then f2 from the folder nested beside it, and f3 after the whole first
    // folder; each folder adds its title to the path.
    const auto input = build_card_scan_input(project_with({
        folder("d1", "A", {file("f1", "A1", {block("b1", "x")}), folder("d2", "B", {file("f2", "B1", {block("b2", "x")})})}),
        file("f3", "C", {block("b3", "x")}),
    }));
    ASSERT_EQ(input.sources.size(), 3u);
    EXPECT_EQ(input.sources[0].path, "Manuscript / A / A1");
    EXPECT_EQ(input.sources[1].path, "Manuscript / A / B / B1");
    EXPECT_EQ(input.sources[2].path, "Manuscript / C");
}

TEST(ScanInput, CardContentStaysAndNotesAreEscaped)
{
    core::File f = file("f1", "Doc", {});
    f.meta.notes = "A & B <i>";
    core::Project p = project_with({f});
    p.whiteboards = {board("w1", "Cast", {card("c1", "character", "Ada", "<b>brave</b> & bold")})};
    const auto input = build_card_scan_input(p);
    // A file without blocks still offers its notes, so they come first and the card second.
    ASSERT_EQ(input.sources.size(), 2u);
    // Notes are plain text and are escaped on the way in, while card content is already markup and
    // passes unchanged, even with its bare ampersand.
    EXPECT_EQ(input.sources[0].text, "A &amp; B &lt;i&gt;");
    const ScanSource& c = input.sources[1];
    EXPECT_EQ(c.text, "<b>brave</b> & bold");
    EXPECT_EQ(c.ref, "card:c1");
    EXPECT_EQ(c.path, "Cast / Ada");
    EXPECT_EQ(c.location, (SourceLocation{"node", "c1", std::nullopt, "w1"}));
    EXPECT_EQ(c.card_type, "character");
    EXPECT_EQ(c.card_id, "c1");
    EXPECT_FALSE(c.meta);
    EXPECT_EQ(escape_card_html("a<b & c>d"), "a&lt;b &amp; c&gt;d");
    // Escaping twice changes the text again, so it must be applied once, to plain text.
    EXPECT_EQ(escape_card_html("&amp;"), "&amp;amp;");
}

// Units are UTF-16 code units: U+1F600 counts two, so 25,000 of them are exactly 50,000 units.
std::string astral(std::size_t count)
{
    // One character is four bytes in UTF-8 but two units, so 25,000 of them make 100,000 bytes and
    // 50,000 units. Counting bytes would wrongly refuse the third case below.
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += "\U0001F600";
    return out;
}

TEST(ScanInput, PerSourceLimitAndTheGapAfterARefusedBlock)
{
    struct Case {
        std::string text;
        bool accepted;
    };
    // The limit itself is allowed: 50,000 units pass, 50,001 do not, and one "a" after 25,000
    // astral characters tips the count over.
    const Case cases[] = {
        {std::string(50'000, 'a'), true},
        {std::string(50'001, 'a'), false},
        {astral(25'000), true},
        {astral(25'000) + "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        const auto input = build_card_scan_input(project_with({file("f1", "F", {block("b1", c.text)})}));
        EXPECT_EQ(input.sources.size(), c.accepted ? 1u : 0u);
        EXPECT_EQ(input.sources_skipped, c.accepted ? 0u : 1u);
        // A refused source adds nothing to the total, so it takes no room from later ones.
        EXPECT_EQ(input.total_units, c.accepted ? 50'000u : 0u);
    }

    // b1 is refused, so b2 follows a gap, and b3 does not because b2 was taken. b4 is refused as
    // the last block of f1, which must leave no trace on b5 in f2.
    const auto input = build_card_scan_input(project_with({
        file("f1", "F", {block("b1", std::string(50'001, 'a')), block("b2", "next"), block("b3", "after"),
                         block("b4", std::string(50'001, 'a'))}),
        file("f2", "G", {block("b5", "first of a file")}),
    }));
    ASSERT_EQ(input.sources.size(), 3u);
    EXPECT_EQ(input.sources[0].ref, "block:b2");
    EXPECT_TRUE(input.sources[0].after_gap);
    EXPECT_FALSE(input.sources[1].after_gap);
    EXPECT_EQ(input.sources[2].ref, "block:b5");
    EXPECT_FALSE(input.sources[2].after_gap) << "the first block of a file never follows a gap";
    EXPECT_EQ(input.sources_offered, 5u);
    EXPECT_EQ(input.sources_skipped, 2u);
}

TEST(ScanInput, TotalLimitRefusesWhatWouldOverflowButTakesWhatStillFits)
{
    std::vector<core::Block> blocks;
    // 79 blocks of 50,000 make 3,950,000 units and "near" brings 3,999,999, leaving room for one
    // unit. "two" is refused, yet "one" still fits and fills the total exactly.
    for (int i = 0; i < 79; ++i)
        blocks.push_back(block("b" + std::to_string(i), std::string(50'000, 'x')));
    blocks.push_back(block("near", std::string(49'999, 'x')));
    blocks.push_back(block("two", "xy"));
    blocks.push_back(block("one", "x"));
    blocks.push_back(block("more", "x"));
    const auto input = build_card_scan_input(project_with({file("f1", "F", blocks)}));
    EXPECT_EQ(input.total_units, 4'000'000u);
    // The 79 large blocks, "near" and "one".
    EXPECT_EQ(input.sources.size(), 81u);
    EXPECT_EQ(input.sources.back().ref, "block:one");
    // "two" was refused just before it, so a refusal by the total limit leaves a gap as well.
    EXPECT_TRUE(input.sources.back().after_gap);
    EXPECT_EQ(input.sources_skipped, 2u) << "\"two\" would reach 4,000,001 and \"more\" 4,000,001";
}

TEST(ScanInput, TheTwentyThousandthSourceIsTheLast)
{
    std::vector<core::Block> blocks;
    // One unit each keeps the total far below its limit, so the count of sources is what refuses
    // here. The blocks b20000 to b20002 and the card make the four skipped.
    for (int i = 0; i < 20'003; ++i)
        blocks.push_back(block("b" + std::to_string(i), "x"));
    core::Project p = project_with({file("f1", "F", blocks)});
    p.whiteboards = {board("w1", "B", {card("c1", "note", "T")})};
    const auto input = build_card_scan_input(p);
    ASSERT_EQ(input.sources.size(), 20'000u);
    EXPECT_EQ(input.sources.back().ref, "block:b19999");
    EXPECT_EQ(input.sources_offered, 20'004u) << "the walk goes on to the end of the project";
    EXPECT_EQ(input.sources_skipped, 4u);
    EXPECT_EQ(input.cards.size(), 1u) << "the card list does not depend on the source limits";
}

TEST(ScanInput, CardListCapAndRelationshipsBetweenListedCards)
{
    std::vector<core::Card> cards;
    for (int i = 1; i <= 1'200; ++i)
        cards.push_back(card("c" + std::to_string(i), "note", "T" + std::to_string(i)));
    core::Project p = project_with({file("f1", "F", {})});
    p.whiteboards = {board("w1", "Board", cards)};
    // e1 ends at c1100, which lies beyond the 1,000 listed cards, so it gives no source. e2 joins
    // two listed cards and does, even with an empty label.
    p.whiteboards[0].edges = {{"e1", "c1", "c1100", "knows"}, {"e2", "c1", "c2", ""}};
    // One end of this link is a file, so it is no relationship between cards and is left out.
    core::Link to_file{"l1", {"file", "f1"}, {"card", "c2"}, "mentions", std::nullopt};
    core::Link between{"l2", {"card", "c2"}, {"card", "c3"}, "sister of", std::nullopt};
    p.links = {to_file, between};
    const auto input = build_card_scan_input(p);

    EXPECT_EQ(input.cards.size(), 1'000u);
    EXPECT_EQ(input.cards.back().id, "c1000");
    EXPECT_TRUE(input.cards_capped);
    ASSERT_EQ(input.sources.size(), 1'202u) << "every card still becomes a source; e2 and l2 are relationships";
    // Relationships follow the 1,200 card sources, board edges before project links: e2 sits at
    // index 1,200 and l2 at 1,201.
    const ScanSource& edge = input.sources[1'200];
    EXPECT_EQ(edge.ref, "link:e2");
    EXPECT_EQ(edge.text, "T1 —  — T2");
    EXPECT_EQ(edge.group, "link");
    EXPECT_EQ(edge.path, "Board / T1 → T2");
    // An edge takes the location of the card it starts from.
    EXPECT_EQ(edge.location, (SourceLocation{"node", "c1", std::nullopt, "w1"}));
    EXPECT_EQ(edge.relationship, (SourceRelationship{"c1", "c2", ""}));
    const ScanSource& link = input.sources[1'201];
    EXPECT_EQ(link.ref, "link:l2");
    EXPECT_EQ(link.text, "T2 — sister of — T3");
    EXPECT_EQ(link.path, "Project relationship / T2 → T3");
    EXPECT_FALSE(input.relationships_capped);
}

TEST(ScanInput, RelationshipCounterCapsAtOneThousand)
{
    core::Project p = project_with({});
    p.whiteboards = {board("w1", "B", {card("a", "note", "A"), card("b", "note", "B & C")})};
    // This edge comes first on purpose: if its unknown end used up a place, the last source would
    // be e998 instead of e999.
    p.whiteboards[0].edges.push_back({"missing", "a", "zzz", "x"});
    for (int i = 0; i < 1'001; ++i)
        p.whiteboards[0].edges.push_back({"e" + std::to_string(i), "a", "b", "<r>"});
    const auto input = build_card_scan_input(p);
    EXPECT_TRUE(input.relationships_capped);
    ASSERT_EQ(input.sources.size(), 2u + 1'000u);
    EXPECT_EQ(input.sources.back().ref, "link:e999") << "an edge with an unknown end does not count";
    // Titles and labels are plain text, so both are escaped in the sentence built from them.
    EXPECT_EQ(input.sources.back().text, "A — &lt;r&gt; — B &amp; C");
}

TEST(ScanInput, RelationshipNeedsTheFromCardsOwnSource)
{
    core::Project p = project_with({});
    // Card a is one unit too long and gives no source. e1 starts from it and is dropped, while e2
    // starts from b and stays, though it points at a: the missing source matters at the from end.
    p.whiteboards = {board("w1", "B", {card("a", "note", "A", std::string(50'001, 'a')), card("b", "note", "B")})};
    p.whiteboards[0].edges = {{"e1", "a", "b", "x"}, {"e2", "b", "a", "y"}};
    const auto input = build_card_scan_input(p);
    ASSERT_EQ(input.sources.size(), 2u);
    EXPECT_EQ(input.sources[1].ref, "link:e2");
}

TEST(ScanInput, EmptyProjectGivesNothing)
{
    const auto input = build_card_scan_input(project_with({}));
    EXPECT_TRUE(input.sources.empty());
    EXPECT_TRUE(input.cards.empty());
    EXPECT_EQ(input.sources_offered, 0u);
    EXPECT_EQ(input.sources_skipped, 0u);
    EXPECT_EQ(input.total_units, 0u);
    EXPECT_FALSE(input.cards_capped);
    EXPECT_FALSE(input.relationships_capped);
}

TEST(SourceRecords, KindOwnerAndIdentity)
{
    core::File f = file("f1", "Arrival", {block("b1", "<p>Hi</p>")});
    f.tags = {"one", "two"};
    // The values are pov, a place, status and notes; the last is there to show that it leaves the
    // identity alone.
    f.meta = {"Mara", "Leeds", "draft", "notes take no part"};
    core::Project p = project_with({f});
    p.whiteboards = {board("w1", "B", {card("c1", "character", "Ada"), card("c2", "image", "Map"),
                                       card("c3", "lore", "Law")})};
    // The order is b1, the notes, c1, c2, c3, so index 4 is the lore card c3. It must still come
    // out as lore_card after the change below.
    ScanInput input = build_card_scan_input(p);
    // The card-type map wins over the source's own type.
    input.sources[4].card_type = "character";
    // A source with no card id, meta or location shows the fallbacks: kind reference_card and no
    // owner.
    ScanSource bare;
    bare.ref = "x";
    bare.text = "a";
    bare.path = "b";
    bare.group = "card";
    input.sources.push_back(bare);

    SourceTable table;
    build_source_records(input.sources, 0, card_type_map(input.cards), table);
    struct Case {
        const char* ref;
        std::string_view kind;
        std::optional<std::string> owner;
        std::uint64_t position;
    };
    // The owner is the file for blocks and notes and the board for cards. An image card has no
    // kind of its own here and falls back to reference_card, as notes do.
    const Case cases[] = {
        {"block:b1", "manuscript_passage", "f1", 0}, {"card:meta:f1", "reference_card", "f1", 1},
        {"card:c1", "character_card", "w1", 2},      {"card:c2", "reference_card", "w1", 3},
        {"card:c3", "lore_card", "w1", 4},           {"x", "reference_card", std::nullopt, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        ASSERT_TRUE(table.contains(c.ref));
        EXPECT_EQ(table[c.ref].kind, c.kind);
        EXPECT_EQ(table[c.ref].owner, c.owner);
        EXPECT_EQ(table[c.ref].position, c.position);
    }
    // Expected values from a short Python FNV-1a over the UTF-16 units of
    // "a\0b\0" and "<p>Hi</p>\0Manuscript / Arrival\0Mara|Leeds|draft|one,two".
    EXPECT_EQ(table["x"].identity, "81977b96");
    // Text, path, pov, status and tags all enter the hash, so a renamed file or a new tag changes
    // the identity even when the text is the same.
    EXPECT_EQ(table["block:b1"].identity, "5985b6a4");
}

}
