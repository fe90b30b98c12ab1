/*
 * Runs the whiteboard and relationship commands through tables of cases. check_cases applies each
 * command to sample_project() and compares the result with a copy of the input altered by the
 * case's lambda. A lambda with an empty body expects success without a change, while {} in its
 * place expects the given error. The lambdas stamp a board's modified time themselves but leave
 * content_modified to check_cases. Fresh ids arrive as g1, g2 and so on, so the expected ids also
 * pin the order in which a command asks for them.
 */
#include "commands_fixture.hpp"

#include <set>

using namespace mirefold::core;
using namespace mirefold::core::command_testing;

namespace {

// Sets the card id alone; the other fields stay unset, which the command takes as "leave as it
// is".
UpdateCard update(std::string id)
{
    UpdateCard u;
    u.card_id = std::move(id);
    return u;
}

template<class F>
UpdateCard update(std::string id, F set)
{
    UpdateCard u = update(std::move(id));
    set(u);
    return u;
}

}

TEST(AddCardCommand, Cases)
{
    const Project input = sample_project();
    // Ids are unique across the project, not per board: k1 sits on w1 and is refused on w2. The
    // width limit is inclusive, so 39.99 fails here while exactly 40 passes in the UpdateCard
    // cases.
    check_cases(input, {
        { "appends the card as given", AddCard { "w2", card("new", "New card", 5, 6) },
            [](Project& p) {
                p.whiteboards[1].nodes.push_back(card("new", "New card", 5, 6));
                p.whiteboards[1].modified = NOW;
            } },
        { "a card id of another board fails validation", AddCard { "w2", card("k1", "x") }, {}, "duplicate ID k1" },
        { "a width under 40 fails validation", AddCard { "w2", [] { Card c = card("new", "x"); c.w = 39.99; return c; }() }, {},
            "invalid card w" },
        { "a card is no board", AddCard { "k1", card("new", "x") }, {}, "missing or incorrectly typed command target k1" },
    });
}

TEST(DeleteCardsCommand, Cases)
{
    const Project input = sample_project();
    // Ids are checked in the order given. With { k1, b1 } on w1, k1 passes and b1 is reported as
    // no card; on w2 the same list already stops at k1, which belongs to w1.
    check_cases(input, {
        { "cards with their edges and links; repeats collapse", DeleteCards { "w1", { "k1", "k3", "k1" } },
            [](Project& p) {
                Whiteboard& w = p.whiteboards[0];
                // Removing k1 takes edge e1 (k1 to k2) with it, and links L1 and L3, which both
                // end at k1. L2 and L4 touch neither deleted card and stay.
                w.nodes = { card("k2", "Villain") };
                w.edges.clear();
                w.modified = NOW;
                std::erase_if(p.links, [](const Link& l) { return l.id == "L1" || l.id == "L3"; });
            } },
        { "an empty selection only stamps the board", DeleteCards { "w2", {} },
            [](Project& p) { p.whiteboards[1].modified = NOW; } },
        { "a card of another board", DeleteCards { "w2", { "k1" } }, {}, "invalid card selection" },
        { "a block id", DeleteCards { "w1", { "k1", "b1" } }, {}, "missing or incorrectly typed command target b1" },
        { "the first failing id decides", DeleteCards { "w2", { "k1", "b1" } }, {}, "invalid card selection" },
    });
}

TEST(PasteCardsCommand, Cases)
{
    const Project input = sample_project();
    std::vector<Card> clip = { card("k1", "Hero", 10, 20), card("k2", "Villain") };
    check_cases(input, {
        { "cards at offsets of 20 with their edge and relationship",
            PasteCards { "w2", clip, { edge("e1", "k1", "k2", "hates") }, { link("L3", "node", "k1", "node", "k2", "foes") } },
            [](Project& p) {
                Whiteboard& w = p.whiteboards[1];
                // Each coordinate moves by 20: k1 goes from (10, 20) to (30, 40), k2 from (0, 0)
                // to (20, 20). Ids are drawn for the cards first, then the edge, then the
                // relationship, so changing that order would break g1 to g4 here.
                w.nodes.push_back(card("g1", "Hero", 30, 40));
                w.nodes.push_back(card("g2", "Villain", 20, 20));
                w.edges.push_back(edge("g3", "g1", "g2", "hates"));
                w.modified = NOW;
                p.links.push_back(link("g4", "node", "g1", "node", "g2", "foes"));
            },
            {}, { { "k1", "g1" }, { "k2", "g2" } } },
        { "an empty clipboard", PasteCards { "w2", {}, {}, {} }, {}, "invalid card clipboard" },
        { "a repeated card", PasteCards { "w2", { clip[0], clip[0] }, {}, {} }, {}, "duplicate clipboard card" },
        { "an edge to a card not on the clipboard", PasteCards { "w2", { clip[0] }, { edge("e1", "k1", "k2") }, {} }, {},
            "clipboard endpoint outside selection" },
        { "a relationship to a file", PasteCards { "w2", clip, {}, { link("L1", "node", "k1", "file", "ch1") } }, {},
            "invalid clipboard relationship type" },
        { "a relationship leaving the selection", PasteCards { "w2", { clip[0] }, {}, { link("L3", "node", "k1", "node", "k2") } }, {},
            "clipboard endpoint outside selection" },
        { "onto a card", PasteCards { "k1", clip, {}, {} }, {}, "missing or incorrectly typed command target k1" },
    });
}

TEST(PasteCardsCommand, PastingTwiceOffsetsFromTheClipboardAgain)
{
    const Project input = sample_project();
    PasteCards paste { "w2", { card("k3", "Town", 100, 100) }, {}, {} };
    auto once = run(input, paste);
    ASSERT_TRUE(once) << once.error();
    // The static counter cannot start again, yet run applies the command several times. It works
    // because run records the ids of the first pass and replays them to the in-place passes.
    auto twice = run(once->project, paste, [] {
        static int n = 0;
        return "p" + std::to_string(++n);
    });
    ASSERT_TRUE(twice) << twice.error();
    const auto& cards = twice->project.whiteboards[1].nodes;
    ASSERT_EQ(cards.size(), 3u);
    // Both copies land at 100 + 20, because the offset is taken from the cards in the command and
    // not from the copy pasted before.
    EXPECT_EQ(cards[1].x, 120);
    EXPECT_EQ(cards[2].x, 120);
    EXPECT_NE(cards[1].id, cards[2].id);
}

TEST(UpdateCardCommand, Cases)
{
    const Project input = sample_project();
    // Naming a card is enough to stamp its board, even when nothing differs: k3 is already titled
    // "Town". The coordinate limit is inclusive, so 1000000 passes and 1000001 fails.
    check_cases(input, {
        { "no field only stamps the board", update("k3"), [](Project& p) { p.whiteboards[0].modified = NOW; } },
        { "the title alone stamps the board", update("k3", [](UpdateCard& u) { u.title = "Town"; }),
            [](Project& p) { p.whiteboards[0].modified = NOW; } },
        { "every field",
            update("m1", [](UpdateCard& u) {
                u.type = "location";
                u.title = "Atlas";
                u.content = "Maps.";
                u.tags = std::vector<std::string> { "geo" };
                u.x = 1000000;
                u.y = -1000000;
                u.w = 40;
                u.h = 10000;
            }),
            [](Project& p) {
                Card& c = p.whiteboards[1].nodes[0];
                c.type = "location";
                c.title = "Atlas";
                c.content = "Maps.";
                c.tags = { "geo" };
                c.x = 1000000;
                c.y = -1000000;
                c.w = 40;
                c.h = 10000;
                p.whiteboards[1].modified = NOW;
            } },
        { "x beyond a million fails validation", update("m1", [](UpdateCard& u) { u.x = 1000001; }), {}, "invalid card x" },
        { "an unknown type fails validation", update("m1", [](UpdateCard& u) { u.type = "sticky"; }), {}, "unknown card type" },
        { "a board id", update("w1"), {}, "missing or incorrectly typed command target w1" },
    });
}

TEST(AddEdgeCommand, Cases)
{
    const Project input = sample_project();
    // Direction does not make an edge distinct: e1 already joins k1 to k2, so k2 to k1 is a
    // duplicate. Both ends must also be different cards of the board itself, which rules out m1
    // from w2.
    check_cases(input, {
        { "an edge with an empty label", AddEdge { "w1", "k2", "k3", std::nullopt },
            [](Project& p) {
                p.whiteboards[0].edges.push_back(edge("g1", "k2", "k3"));
                p.whiteboards[0].modified = NOW;
            } },
        { "a second edge between the same cards fails validation", AddEdge { "w1", "k2", "k1", "x" }, {}, "duplicate board edge" },
        { "a card of another board fails validation", AddEdge { "w1", "k1", "m1", std::nullopt }, {}, "invalid board edge endpoints" },
        { "a card to itself fails validation", AddEdge { "w1", "k1", "k1", std::nullopt }, {}, "invalid board edge endpoints" },
        { "not a board", AddEdge { "bf", "k1", "k2", std::nullopt }, {}, "missing or incorrectly typed command target bf" },
    });
}

TEST(LinkCommands, Cases)
{
    const Project input = sample_project();
    // A repeated relationship is accepted without effect, unlike a repeated board edge, which is
    // an error. L3 already joins k1 and k2, so the reversed pair adds nothing and its label "x" is
    // not taken over.
    check_cases(input, {
        { "a new relationship", AddLink { new_endpoint("file", "ch2"), new_endpoint("whiteboard", "w1"), "setting" },
            [](Project& p) { p.links.push_back(link("g1", "file", "ch2", "whiteboard", "w1", "setting")); } },
        { "the reverse of an existing one changes nothing", AddLink { new_endpoint("node", "k2"), new_endpoint("node", "k1"), "x" },
            [](Project&) {} },
        { "an endpoint of the wrong type fails validation", AddLink { new_endpoint("file", "k1"), new_endpoint("node", "k2"), std::nullopt },
            {}, "dangling or incorrectly typed relationship" },
        { "a self relationship fails validation", AddLink { new_endpoint("node", "k3"), new_endpoint("node", "k3"), std::nullopt }, {},
            "self relationship" },
        { "remove one relationship only", RemoveLink { "L3" },
            [](Project& p) { std::erase_if(p.links, [](const Link& l) { return l.id == "L3"; }); } },
        { "remove a card id", RemoveLink { "k1" }, {}, "missing or incorrectly typed command target k1" },
    });
}
