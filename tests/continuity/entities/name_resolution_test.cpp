/*
 * Checks how entity_ref_for_name turns a written name into a reference. The outcome is a confirmed
 * reference to a card, an unconfirmed one keyed by the name itself, or nothing when the name is
 * unusable, ambiguous or taken by a card of another kind. Each test builds a registry from cards,
 * asks for names with or without a wanted kind, and passes the result to expect_ref, which
 * compares it with one of the three expected shapes.
 */
#include <gtest/gtest.h>

#include <string>

#include "continuity/entities/name_resolution.hpp"

using namespace mirefold::continuity;

namespace {

// No card texts are passed, so extra names can come only from the saved decisions.
EntityRegistry registry_of_decided_cards(const std::vector<CardEntry>& cards, const std::vector<SavedAlias>& decisions = {})
{
    ScanInput input;
    input.cards = cards;
    return build_entity_registry(input, {}, decisions, true);
}

// When present is false the other fields are not compared. near_name holds just the name of the
// near card; its remaining fields are checked separately in NearCanonicalNames.
struct ExpectedRef {
    bool present;
    std::string key;
    std::string title;
    bool unconfirmed;
    std::optional<std::string> near_name;
};

const ExpectedRef none{false, "", "", false, std::nullopt};

ExpectedRef confirmed(std::string key, std::string title)
{
    return {true, std::move(key), std::move(title), false, std::nullopt};
}

ExpectedRef unconfirmed(std::string key, std::string title, std::optional<std::string> near = std::nullopt)
{
    return {true, std::move(key), std::move(title), true, std::move(near)};
}

// A failed ASSERT leaves this helper only, so the caller's loop still runs its other cases. The
// early return also covers the expected empty result, which must not be dereferenced below.
void expect_ref(const std::optional<EntityRef>& got, const ExpectedRef& want)
{
    ASSERT_EQ(got.has_value(), want.present);
    if (!got)
        return;
    EXPECT_EQ(got->key, want.key);
    EXPECT_EQ(got->title, want.title);
    EXPECT_EQ(got->unconfirmed, want.unconfirmed);
    EXPECT_EQ(got->near_canonical ? std::optional(got->near_canonical->name) : std::nullopt, want.near_name);
    if (want.unconfirmed) {
        EXPECT_FALSE(got->kind) << "an unconfirmed reference has no kind";
        EXPECT_FALSE(got->entity_id);
    } else {
        // Seven is the length of "entity:", so "entity:a" gives the id "a". A confirmed key
        // therefore has to carry that prefix.
        EXPECT_EQ(got->entity_id, want.key.substr(7));
    }
}

TEST(NameResolution, CleaningLengthAndStopWords)
{
    const EntityRegistry registry = registry_of_decided_cards({{"a", "Ada Morrow", "character"}, {"m", "The Mill", "location"}});
    const ExpectedRef ada = confirmed("entity:a", "Ada Morrow");
    struct Case {
        std::string name;
        ExpectedRef expected;
    };
    // Surrounding spaces and punctuation, and the inner comma, do not stop a name from resolving.
    // Length is limited to 120 UTF-16 units: 119 x's plus an emoji are 120 characters but 121
    // units, so nothing is returned. Common words such as "Father" or "Years" give nothing alone,
    // yet "The Mill" resolves because a card has that title.
    const Case cases[] = {
        {"Ada Morrow.", ada},
        {" Ada Morrow", ada},
        {"Ada Morrow?!", ada},
        {"Ada, Morrow", ada},
        {std::string(120, 'x'), unconfirmed("name:" + std::string(120, 'x'), std::string(120, 'x'))},
        {std::string(121, 'x'), none},
        {std::string(119, 'x') + "\U0001F600", none},
        {"The", none},
        {"she", none},
        {"Father", none},
        {"Chapter", none},
        {"Years", none},
        {"Sister", none},
        {"Born", none},
        {"?!", none},
        {"The Mill", confirmed("entity:m", "The Mill")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_ref(entity_ref_for_name(registry, c.name, std::nullopt), c.expected);
    }
    // expect_ref does not look at the kind of a confirmed reference, so it is checked here. This
    // local hides the helper function of the same name for the rest of the test.
    const auto confirmed = entity_ref_for_name(registry, "Ada", "character");
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->kind, "character");
}

TEST(NameResolution, AmbiguousAndOtherKinds)
{
    // Tom Morrow keeps Morrow from being a derived surname, so only the location is called Morrow.
    const EntityRegistry registry = registry_of_decided_cards({{"a", "Ada Morrow", "character"},
                                                               {"t", "Tom Morrow", "character"},
                                                               {"b", "Ada Quill", "character"},
                                                               {"l", "Morrow", "location"}});
    struct Case {
        const char* name;
        std::optional<std::string_view> kind;
        ExpectedRef expected;
    };
    // "Ada" fits two cards and gives nothing, while the full title picks one. Asking for a
    // character called "Morrow" gives nothing because the location holds that name; without a kind
    // the location is returned. An ambiguous name among lower-case words, as in "the Ada house",
    // also blocks the reference, but "Captain Ada" becomes a new unconfirmed name. Its key is in
    // lower case and its title stays as written.
    const Case cases[] = {
        {"Ada", "character", none},
        {"Ada Morrow", "character", confirmed("entity:a", "Ada Morrow")},
        {"Morrow", "character", none},
        {"Morrow", std::nullopt, confirmed("entity:l", "Morrow")},
        {"the Ada house", std::nullopt, none},
        {"Captain Ada", std::nullopt, unconfirmed("name:captain ada", "Captain Ada")},
        {"the Morrow house", std::nullopt, unconfirmed("name:the morrow house", "the Morrow house")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_ref(entity_ref_for_name(registry, c.name, c.kind), c.expected);
    }
}

TEST(NameResolution, OnlyCardsThatSayWhatTheyAreKeepTheirNameFromOtherKinds)
{
    const ExpectedRef card_itself = confirmed("entity:c", "Anna");
    const ExpectedRef written = unconfirmed("name:anna", "Anna");
    struct Case {
        const char* type;
        ExpectedRef as_character;
        ExpectedRef as_place;
    };
    // Timeline and lore cards reserve their name although neither requested kind fits them, so
    // both requests come back empty. Notes, plain cards and images reserve nothing, and the name
    // becomes an unconfirmed reference.
    const Case cases[] = {
        {"character", card_itself, none},
        {"location", none, card_itself},
        {"timeline", none, none},
        {"lore", none, none},
        {"note", written, written},
        {"card", written, written},
        {"image", written, written},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const EntityRegistry registry = registry_of_decided_cards({{"c", "Anna", c.type}});
        expect_ref(entity_ref_for_name(registry, "Anna", "character"), c.as_character);
        expect_ref(entity_ref_for_name(registry, "Anna", "location"), c.as_place);
        // With no kind requested, the card is returned whatever its type.
        expect_ref(entity_ref_for_name(registry, "Anna", std::nullopt), card_itself);
    }
}

TEST(NameResolution, NearCanonicalNames)
{
    const EntityRegistry one = registry_of_decided_cards({{"k", "Katharine Morrow", "character"}});
    const EntityRegistry two =
        registry_of_decided_cards({{"k", "Katharine Morrow", "character"}, {"q", "Katherina Morrow", "character"}});
    struct Case {
        const EntityRegistry* registry;
        const char* name;
        ExpectedRef expected;
    };
    // The hint needs exactly one close card and a name of several words. "Katherine" is one letter
    // from "Katharine", but with "Katherina" also one letter away there is no single candidate.
    // "Catherine Morrow" and "Katherine Morow" each differ in two letters, which is too far, and
    // "Katherine" alone gets no hint.
    const Case cases[] = {
        {&one, "Katherine Morrow", unconfirmed("name:katherine morrow", "Katherine Morrow", "Katharine Morrow")},
        {&two, "Katherine Morrow", unconfirmed("name:katherine morrow", "Katherine Morrow")},
        {&one, "Kate Morrow", unconfirmed("name:kate morrow", "Kate Morrow")},
        {&one, "Catherine Morrow", unconfirmed("name:catherine morrow", "Catherine Morrow")},
        {&one, "Katherine", unconfirmed("name:katherine", "Katherine")},
        {&one, "Katherine Morow", unconfirmed("name:katherine morow", "Katherine Morow")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_ref(entity_ref_for_name(*c.registry, c.name, "character"), c.expected);
    }
    const auto near = entity_ref_for_name(one, "Katherine Morrow", "character");
    ASSERT_TRUE(near && near->near_canonical);
    // The last field is the name that was close, here the title itself, so the two strings are
    // equal.
    EXPECT_EQ(*near->near_canonical, (NearCanonical{"k", "Katharine Morrow", "character", "Katharine Morrow"}));
}

TEST(NameResolution, ConfirmedReferenceTakesTheCardTitle)
{
    const EntityRegistry registry = registry_of_decided_cards({{"e", "Eleanor Voss", "character"}},
                                                              {{"e", "Eleanor Voss", "character", "Nell", "nell", "confirmed", ""}});
    // The result carries the card's title, not the "Nell" that was asked for, unlike an
    // unconfirmed reference, which keeps the written name.
    expect_ref(entity_ref_for_name(registry, "Nell", "character"), confirmed("entity:e", "Eleanor Voss"));
}

}
