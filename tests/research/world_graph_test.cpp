/*
 * Checks run_query_world_graph, which collects cards and the links between them up to a depth of
 * 3. With an entityId the walk starts at that card and reads no passages; without one it starts
 * from the cards that the scope's passages mention. Most tests use a chain of four cards, where
 * the depth alone decides how far the result reaches. The others cover refusals, links made from
 * shared tags, and the caps on entities and connections.
 */
#include "research/world_graph.hpp"

#include <gtest/gtest.h>

#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

using nlohmann::json;

void link(ResearchSnapshot& snapshot, std::string id, std::string from, std::string to)
{
    snapshot.relations.push_back({std::move(id), std::move(from), std::move(to), "knows", "project link"});
}

// Passages name Ann twice and Bo once; links form the chain ann - bo - cy - dee.
ResearchSnapshot chain_snapshot()
{
    // "Anne" is here to show that a title matches whole words only: counted as Ann, it would add a
    // mention in the second passage.
    ResearchSnapshot snapshot = testing::manuscript_snapshot({"Ann saw ANN.", "Anne and Bo."});
    testing::add_card(snapshot, "ann", "character", "Ann");
    testing::add_card(snapshot, "bo", "location", "Bo");
    testing::add_card(snapshot, "cy", "character", "Cy");
    testing::add_card(snapshot, "dee", "character", "Dee");
    // A title of spaces must match nothing, so this card never turns up among the mentions.
    testing::add_card(snapshot, "blank", "character", "  ");
    link(snapshot, "l1", "ann", "bo");
    link(snapshot, "l2", "bo", "cy");
    link(snapshot, "l3", "cy", "dee");
    // The far end is no card in the snapshot. A walk that reaches dee has to leave this link out.
    link(snapshot, "l4", "dee", "nowhere");
    return snapshot;
}

// Meant for arguments that must be accepted: a refusal is recorded as a failure, and the test goes
// on with an empty result.
WorldGraphResult graph(const ResearchSnapshot& snapshot, const json& arguments)
{
    auto result = run_query_world_graph(snapshot, arguments);
    EXPECT_TRUE(result) << arguments.dump() << ": " << (result ? "" : result.error());
    return result.value_or(WorldGraphResult{});
}

std::vector<std::string> entity_ids(const WorldGraphResult& result)
{
    std::vector<std::string> ids;
    for (const SnapshotEntity& entity : result.entities)
        ids.push_back(entity.id);
    return ids;
}

std::vector<std::string> link_ids(const WorldGraphResult& result)
{
    std::vector<std::string> ids;
    for (const GraphConnection& connection : result.connections)
        ids.push_back(connection.link.id);
    return ids;
}

TEST(WorldGraph, WalksRecordedLinksToTheDepth)
{
    const ResearchSnapshot snapshot = chain_snapshot();
    // Links are followed in both directions and cards are listed in the order they are reached:
    // from cy, l2 leads back to bo and l3 on to dee. A null depth counts as 1, and 3.0 is taken as
    // 3. From dee only l3 is found, because l4 ends at an unknown card.
    const struct {
        json arguments;
        std::vector<std::string> entities;
        std::vector<std::string> links;
    } cases[] = {
        {{{"entityId", "ann"}}, {"ann", "bo"}, {"l1"}},
        {{{"entityId", "ann"}, {"depth", 2}}, {"ann", "bo", "cy"}, {"l1", "l2"}},
        {{{"entityId", "ann"}, {"depth", 3.0}}, {"ann", "bo", "cy", "dee"}, {"l1", "l2", "l3"}},
        {{{"entityId", "cy"}, {"depth", nullptr}}, {"cy", "bo", "dee"}, {"l2", "l3"}},
        // In entity mode a scope that does not exist is never read.
        {{{"entityId", "dee"}, {"scopeId", "gone"}}, {"dee", "cy"}, {"l3"}},
    };
    for (const auto& c : cases) {
        const WorldGraphResult result = graph(snapshot, c.arguments);
        EXPECT_EQ(entity_ids(result), c.entities) << c.arguments.dump();
        EXPECT_EQ(link_ids(result), c.links) << c.arguments.dump();
        EXPECT_TRUE(result.mentions.empty());
        EXPECT_FALSE(result.capped);
    }
    const WorldGraphResult one = graph(snapshot, {{"entityId", "ann"}});
    EXPECT_EQ(one.method, WORLD_GRAPH_METHOD);
    EXPECT_EQ(one.depth, 1U);
    EXPECT_EQ(one.connections[0].from_location.id, "ann");
    EXPECT_EQ(one.connections[0].to_location.id, "bo");
}

TEST(WorldGraph, ScopeModeStartsFromTheScopeAndTheCardsItNames)
{
    const ResearchSnapshot snapshot = chain_snapshot();
    // An entityId of false counts as absent and selects scope mode. The passages name ann and bo;
    // one step along l2 adds cy, and dee would need a second step.
    const WorldGraphResult result = graph(snapshot, {{"entityId", false}, {"depth", 1}});
    // Only the cards are snapshot items here; the scope's own ids match none of them.
    EXPECT_EQ(entity_ids(result), (std::vector<std::string>{"ann", "bo", "cy"}));
    // There is one mention for each card and passage pair, with the number of matches inside it:
    // "Ann saw ANN." is a single mention with a count of 2.
    ASSERT_EQ(result.mentions.size(), 2U);
    EXPECT_EQ(result.mentions[0].card_id, "ann");
    EXPECT_EQ(result.mentions[0].count, 2U);
    EXPECT_EQ(result.mentions[0].passage_location.id, "b1");
    EXPECT_EQ(result.mentions[1].card_id, "bo");
    EXPECT_EQ(result.mentions[1].passage_location.id, "b2");

    // The kind filter limits the cards the walk starts from, here bo alone, and not those it
    // reaches.
    const WorldGraphResult locations = graph(snapshot, {{"entityKind", "location"}});
    ASSERT_EQ(locations.mentions.size(), 1U);
    EXPECT_EQ(locations.mentions[0].card_id, "bo");
    // Links from a location card still reach cards of any kind.
    EXPECT_EQ(entity_ids(locations), (std::vector<std::string>{"bo", "ann", "cy"}));
}

TEST(WorldGraph, Refusals)
{
    const ResearchSnapshot snapshot = chain_snapshot();
    // The kind is checked before the depth, as the row with both wrong shows. An empty entityId
    // falls back to scope mode, so there the unknown scope is read and refused.
    const struct {
        json arguments;
        std::string_view error;
    } cases[] = {
        {{{"entityKind", "Character"}}, "Unsupported entity kind."},
        {{{"entityKind", 3}}, "Unsupported entity kind."},
        {{{"depth", 2.5}}, "Relationship depth must be between 1 and 3."},
        {{{"depth", "2"}}, "Relationship depth must be between 1 and 3."},
        {{{"depth", true}}, "Relationship depth must be between 1 and 3."},
        {{{"depth", 4}}, "Relationship depth must be between 1 and 3."},
        {{{"entityId", 5}}, "Choose an available entity."},
        {{{"entityId", "nobody"}}, "Choose an available entity."},
        {{{"entityId", ""}, {"scopeId", "gone"}}, "Choose an available manuscript scope."},
        {{{"entityKind", "Character"}, {"depth", 4}}, "Unsupported entity kind."},
    };
    for (const auto& c : cases) {
        const auto result = run_query_world_graph(snapshot, c.arguments);
        ASSERT_FALSE(result) << c.arguments.dump();
        EXPECT_EQ(result.error(), c.error) << c.arguments.dump();
    }
    // Both values mean that no kind filter is set, so both cards are mentioned as they are without
    // the key.
    for (const json& no_filter : {json(false), json("")})
        EXPECT_EQ(graph(snapshot, {{"entityKind", no_filter}}).mentions.size(), 2U);
}

TEST(WorldGraph, SharedTagsOnlyWhenAsked)
{
    ResearchSnapshot snapshot = testing::manuscript_snapshot({});
    testing::add_card(snapshot, "z", "character", "Zed");
    testing::add_card(snapshot, "a", "character", "Abe");
    snapshot.entities[0].tags = {"war", "north", "sea"};
    snapshot.entities[1].tags = {"north", "war"};
    EXPECT_TRUE(graph(snapshot, {{"entityId", "z"}}).connections.empty());
    const WorldGraphResult tagged = graph(snapshot, {{"entityId", "z"}, {"includeTags", true}, {"depth", 2}});
    ASSERT_EQ(tagged.connections.size(), 1U);
    // The link's id holds the two card ids in alphabetical order, while its ends run from z to a.
    // The shared tags keep the order of z's list, "war, north", and "sea" is dropped. At depth 2
    // the walk also visits a, yet the pair is still linked just once.
    const SnapshotRelation expected{"tag:a:z", "z", "a", "war, north", "shared tag"};
    EXPECT_EQ(tagged.connections[0].link, expected);
    EXPECT_EQ(entity_ids(tagged), (std::vector<std::string>{"z", "a"}));
}

TEST(WorldGraph, CapsSetCapped)
{
    ResearchSnapshot snapshot = testing::manuscript_snapshot({});
    std::string text;
    // One card more than the cap of 200, each named once in a single passage, so the walk is full
    // before it follows any link.
    for (int i = 0; i < 201; ++i) {
        const std::string title = "Card" + std::to_string(i);
        testing::add_card(snapshot, "c" + std::to_string(i), "character", title);
        text += title + " ";
    }
    snapshot.documents[0].passages.push_back({{1, "block", "b1", "file", {}, "label"}, "b1", text});
    const WorldGraphResult many = graph(snapshot, json::object());
    EXPECT_EQ(many.entities.size(), 200U);
    EXPECT_TRUE(many.capped);
    EXPECT_EQ(many.mentions.size(), 200U);

    // The hub links to 600 cards: 199 join, the rest are refused by the entity cap.
    ResearchSnapshot hub = testing::manuscript_snapshot({});
    testing::add_card(hub, "hub", "character", "Hub");
    for (int i = 0; i < 600; ++i) {
        testing::add_card(hub, "n" + std::to_string(i), "character", "N" + std::to_string(i));
        link(hub, "h" + std::to_string(i), "hub", "n" + std::to_string(i));
    }
    const WorldGraphResult from_hub = graph(hub, {{"entityId", "hub"}});
    // The hub takes one of the 200 places itself. A link to a card that was turned away is dropped
    // with it, which keeps the connections at 199, well under their own cap of 500.
    EXPECT_EQ(from_hub.entities.size(), 200U);
    EXPECT_EQ(from_hub.connections.size(), 199U);
    EXPECT_TRUE(from_hub.capped);

    // Links among entities already taken are refused by the connection cap.
    ResearchSnapshot dense = testing::manuscript_snapshot({});
    testing::add_card(dense, "x", "character", "X");
    testing::add_card(dense, "y", "character", "Y");
    // Parallel links between the same two cards count one by one, so 501 of them pass the limit of
    // 500 while the entities stay at 2.
    for (int i = 0; i < 501; ++i)
        link(dense, "d" + std::to_string(i), "x", "y");
    const WorldGraphResult pair = graph(dense, {{"entityId", "x"}});
    EXPECT_EQ(pair.connections.size(), 500U);
    EXPECT_TRUE(pair.capped);
}

}
}
