/*
 * Checks the saved continuity memory from three sides: which records are valid, how they are read
 * from and written to JSON, and how edits change the lists. Reading and saving both turn away
 * records that break the rules, but differently: the reader drops and counts them, while the save
 * functions return an error text. The edits work on containers the caller owns, so within a test
 * the later assertions depend on the saves above them.
 */
#include <gtest/gtest.h>

#include <string>

#include "continuity/memory/memory_edits.hpp"
#include "continuity/memory/memory_json.hpp"
#include "core/json_parse.hpp"

namespace mirefold::continuity {
namespace {

const std::string DIGEST(64, 'a');

Decision decision(std::string fingerprint, std::string word = "dismissed")
{
    // Every field is valid by default, so a case that changes one argument fails for that argument
    // alone.
    return {std::move(fingerprint), "Different eye colour records for Mara", "r1", std::move(word), "", {{"block:b1", "Mara's eyes were blue.", DIGEST}}, "2024-01-01T00:00:00.000Z"};
}

Json parse(std::string_view text)
{
    return *core::parse_json_text(text);
}

TEST(MemoryRecords, LimitsCountUtf16UnitsAndWordsAreExact)
{
    // A fingerprint is exactly 64 lowercase hex digits: 63 are too few, and a capital "A" as the
    // 64th is refused. The decision word must match exactly, down to a trailing space. "confirmed"
    // is refused here although reviews and aliases accept it below, so the three record types
    // don't share one word list.
    struct Case {
        Decision d;
        bool valid;
    } cases[] = {
        {decision(std::string(64, 'f')), true},
        {decision(std::string(63, 'f')), false},
        {decision(std::string(63, 'f') + "A"), false},
        {decision(DIGEST, "confirmed"), false},
        {decision(DIGEST, "pending "), false},
        {decision(DIGEST, "intentional"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decision_is_valid(c.d), c.valid) << c.d.fingerprint << " " << c.d.decision;
    Decision wide = decision(DIGEST);
    std::string emoji;
    // Each emoji is four bytes but two UTF-16 units, so 250 of them make 500 units and pass. One
    // more gives 502 and fails; counting bytes would already have refused the first title at
    // 1,000.
    for (int i = 0; i < 250; ++i)
        emoji += "\xF0\x9F\x98\x80";
    wide.title = emoji;
    EXPECT_TRUE(decision_is_valid(wide));
    wide.title += "\xF0\x9F\x98\x80";
    EXPECT_FALSE(decision_is_valid(wide));
    Decision many = decision(DIGEST);
    // Eight pieces of evidence are accepted and a ninth is refused. The empty ref is no obstacle.
    many.evidence.assign(8, {"", "x", DIGEST});
    EXPECT_TRUE(decision_is_valid(many));
    many.evidence.push_back({"", "x", DIGEST});
    EXPECT_FALSE(decision_is_valid(many));

    // A review's ref needs a known lowercase prefix with its colon: "card:" passes with nothing
    // after it, while "card" and "Block:a" fail.
    EXPECT_TRUE(review_is_valid({"card:", DIGEST, "", "", "", "confirmed", "", ""}));
    EXPECT_FALSE(review_is_valid({"Block:a", DIGEST, "", "", "", "pending", "", ""}));
    EXPECT_FALSE(review_is_valid({"card", DIGEST, "", "", "", "pending", "", ""}));
    EXPECT_TRUE(alias_is_valid({"mara", "Mara", "character", "Mara's", "mara", "confirmed", ""}));
    // The key must be the one derived from the name, not just some text: "Mara's" gives "mara", so
    // "Mara" is refused. A name of punctuation alone derives an empty key and is refused even
    // though the stored key matches it.
    EXPECT_FALSE(alias_is_valid({"mara", "Mara", "character", "Mara's", "Mara", "confirmed", ""}));
    EXPECT_FALSE(alias_is_valid({"mara", "Mara", "character", "...", "", "confirmed", ""}));
    EXPECT_FALSE(alias_is_valid({"mara", "Mara", "character", "Mara", "mara", "Confirmed", ""}));
}

TEST(MemoryJson, DamagedRecordsAreDroppedOneByOneAndCounted)
{
    // The input mixes object records with positional arrays. Findings and aliases can be read from
    // a six-item array, but a review given as an array is dropped. The unknown "extra" key and the
    // version number 2 stop nothing from being read.
    const Json document = parse(R"({"version":2,"extra":true,
        "findings":[
          {"fingerprint":")" + DIGEST + R"(","title":"t","revision":"r","decision":"confirmed","note":"","evidence":[]},
          {"fingerprint":")" + DIGEST + R"(","title":"t","revision":"r","decision":"dismissed","note":"","evidence":[]},
          {"fingerprint":")" + DIGEST + R"(","title":"again","revision":"r","decision":"pending","note":"","evidence":[]},
          [")" + std::string(64, 'b') + R"(","t","r","pending","",[]],
          [")" + std::string(64, 'c') + R"(","t","r","pending",""],
          {"fingerprint":")" + std::string(64, 'd') + R"(","title":"t","revision":"r","decision":"pending","evidence":[]},
          {"fingerprint":")" + std::string(64, 'e') + R"(","title":"t","revision":"r","decision":"pending","note":"","evidence":[["","x",")" + std::string(63, 'a') + R"("]]},
          {"fingerprint":")" + std::string(64, 'f') + R"(","title":"t","revision":5,"decision":"pending","note":"","evidence":[],"updatedAt":null}
        ],
        "aliases":[["mara","Mara","character","Mari","mari","confirmed"], {"entityId":"","entityTitle":"","entityKind":"","name":"x","key":"x","decision":"ignored"}],
        "reviews":[{"ref":"link:b","sourceDigest":")" + DIGEST + R"(","excerpt":"","label":"","revision":"","decision":"pending"},
                   ["block:a"],
                   {"ref":"block:a","sourceDigest":")" + DIGEST + R"(","excerpt":"","label":"","revision":"","decision":"pending"}],
        "preferences":{"enabled":true,"timeline":false,"openThreads":"true","nonsense":true}})");
    const AssistantMemory memory = memory_from_json(document);
    ASSERT_EQ(memory.findings.size(), 2u);
    // The first record with this fingerprint is dropped for its decision word before it can claim
    // the fingerprint, so the second one is kept and only the third counts as a repeat.
    EXPECT_EQ(memory.findings[0].decision, "dismissed");
    EXPECT_EQ(memory.findings[1].fingerprint, std::string(64, 'b'));
    ASSERT_EQ(memory.aliases.size(), 1u);
    EXPECT_EQ(memory.aliases[0].key, "mari");
    ASSERT_EQ(memory.reviews.size(), 2u);
    // Reviews come out sorted by ref, although "link:b" stands first in the input. Findings stay
    // in document order.
    EXPECT_EQ(memory.reviews[0].ref, "block:a");
    EXPECT_EQ(memory.reviews[1].ref, "link:b");
    EXPECT_TRUE(memory.unreadable_records);
    // The invalid first decision, the repeated fingerprint, the five-field array, the missing
    // note, the short digest, the number for a text; one alias without an entity; the array review.
    EXPECT_EQ(memory.unreadable_count, 8u);
    EXPECT_TRUE(memory.preferences.enabled);
    EXPECT_FALSE(memory.preferences.timeline);
    // The text "true" is not a boolean, so the default of false stands. A missing flag such as
    // attributes likewise keeps its default, and neither this nor the unknown "nonsense" adds to
    // the count of unreadable records.
    EXPECT_FALSE(memory.preferences.open_threads);
    EXPECT_TRUE(memory.preferences.attributes);
}

TEST(MemoryJson, ShapesThatAreNotRecordListsGiveTheEmptyMemoryWithoutTheFlag)
{
    // A list key holding an object, or preferences holding an array, is treated like an absent key
    // and not as damage.
    for (const char* text : {"{}", "[]", "\"x\"", "null", R"({"findings":{"a":1},"preferences":[true]})"}) {
        const AssistantMemory memory = memory_from_json(parse(text));
        EXPECT_EQ(memory, AssistantMemory{}) << text;
    }
}

TEST(MemoryJson, WritesEveryKeyInByteOrderAndReadsItBack)
{
    EXPECT_EQ(core::to_compact_json(memory_to_json({})),
              R"({"aliases":[],"findings":[],"preferences":{"attributes":true,"birthplaces":true,"contextualReferences":true,)"
              R"("enabled":false,"includeCards":true,"includeLinks":true,"openThreads":false,"parentNames":true,"paused":false,)"
              R"("plotStates":true,"relationships":true,"reportedAccounts":false,"timeline":true},"reviews":[],"version":1})");
    AssistantMemory memory;
    memory.findings = {decision(DIGEST)};
    memory.aliases = {{"mara", "Mara", "character", "Mari", "mari", "confirmed", "t"}};
    // The reviews are saved with link before block on purpose. Saving puts them in ref order, the
    // same order the reader produces, which is why the memory read back can equal this one.
    ASSERT_TRUE(save_source_review(memory.reviews, {"link:b", DIGEST, "e", "l", "r"}, "pending", "", "t"));
    ASSERT_TRUE(save_source_review(memory.reviews, {"block:a", DIGEST, "e", "l", "r"}, "confirmed", "n", "t"));
    memory.preferences.open_threads = true;
    EXPECT_EQ(core::to_compact_json(decision_to_json_value(memory.findings[0])).substr(0, 24), R"({"decision":"dismissed",)");
    EXPECT_EQ(memory_from_json(parse(core::to_compact_json(memory_to_json(memory)))), memory);
}

TEST(MemoryEdits, DecisionsReviewsAndAliasesKeepTheirPlacesAndOrders)
{
    std::vector<Decision> decisions;
    ASSERT_TRUE(save_decision(decisions, decision(DIGEST, "pending")));
    ASSERT_TRUE(save_decision(decisions, decision(std::string(64, 'b'))));
    // Saving a known fingerprint again replaces the record where it stands, so it stays at index 0
    // and the list doesn't grow.
    ASSERT_TRUE(save_decision(decisions, decision(DIGEST, "dismissed")));
    ASSERT_EQ(decisions.size(), 2u);
    EXPECT_EQ(decisions[0].decision, "dismissed");
    EXPECT_EQ(save_decision(decisions, decision(DIGEST, "confirmed")).error(), "Invalid continuity review decision.");
    remove_review_decision(decisions, std::string(64, 'c'));
    EXPECT_EQ(decisions.size(), 2u);

    std::vector<Review> reviews;
    for (const char* ref : {"card:b", "block:a", "card:a"})
        ASSERT_TRUE(save_source_review(reviews, {ref, DIGEST, "", "", ""}, "pending", "", ""));
    // The three refs are now held as block:a, card:a, card:b, so this second save of card:a must
    // replace index 1.
    ASSERT_TRUE(save_source_review(reviews, {"card:a", DIGEST, "", "", ""}, "dismissed", "", ""));
    ASSERT_EQ(reviews.size(), 3u);
    EXPECT_EQ(reviews[0].ref, "block:a");
    EXPECT_EQ(reviews[1].decision, "dismissed");
    EXPECT_EQ(save_source_review(reviews, {"note:a", DIGEST, "", "", ""}, "pending", "", "").error(), "Invalid source review.");

    AssistantMemory memory;
    const std::vector<EntityEntry> entities = {{"mara", "Mara Vell", "character", {}}};
    // Outer spaces go and inner runs shrink to one, giving "The Smith"; the key is that name in
    // lower case.
    ASSERT_TRUE(save_alias_correction(memory, entities, "mara", "  The   Smith ", "confirmed", std::nullopt, "t"));
    EXPECT_EQ(memory.aliases.at(0).name, "The Smith");
    EXPECT_EQ(memory.aliases.at(0).key, "the smith");
    // Passing the earlier key makes this a rename: the "the smith" alias gives way to "smithy"
    // instead of staying beside it.
    ASSERT_TRUE(save_alias_correction(memory, entities, "mara", "Smithy", "confirmed", std::string("the smith"), "t"));
    ASSERT_EQ(memory.aliases.size(), 1u);
    EXPECT_EQ(memory.aliases[0].key, "smithy");
    EXPECT_EQ(save_alias_correction(memory, entities, "mara", " Mara  Vell", "confirmed", std::nullopt, "t").error(),
              "The card title is already a name.");
    // "?!" has a length within range but leaves no key, so it gets the same message as a name that
    // is too long.
    EXPECT_EQ(save_alias_correction(memory, entities, "mara", "?!", "confirmed", std::nullopt, "t").error(),
              "Choose an available entity and a name of 1–120 characters.");
    EXPECT_EQ(save_alias_correction(memory, entities, "mara", std::string(121, 'a'), "confirmed", std::nullopt, "t").error(),
              "Choose an available entity and a name of 1–120 characters.");
    EXPECT_TRUE(save_alias_correction(memory, entities, "mara", std::string(120, 'a'), "ignored", std::nullopt, "t"));

    const std::vector<SavedAlias> rows = list_saved_aliases(memory);
    EXPECT_EQ(rows.at(0).name, "Smithy");
    EXPECT_TRUE(rows.at(0).key.empty());
    // The id and title still match; the kind alone, place instead of character, makes the entity
    // count as changed.
    EXPECT_EQ(check_saved_entity(memory.aliases[0], {{"mara", "Mara Vell", "place", {}}}),
              (SavedEntityState{SavedEntityState::Kind::changed, "Mara Vell"}));
    EXPECT_EQ(check_saved_entity(memory.aliases[0], {}).kind, SavedEntityState::Kind::missing);
    EXPECT_FALSE(preferences_flag_for_group(Preferences{.reported_accounts = true}, "reportedAccounts"));
}

}
}

namespace mirefold::continuity {
namespace {

// A scan's excerpt may end in a character above U+FFFF taken whole at unit 1,001; the saved copy
// drops that character, so dismissing the finding still validates.
TEST(MemoryEdits, DecisionOnAnExcerptEndingInAnAstralCharacterSaves)
{
    Finding finding;
    finding.fingerprint = std::string(64, 'e');
    finding.title = "Death dated before birth for Anna";
    finding.content_modified = "r1";
    Evidence item;
    item.ref = "block:b1";
    item.source_digest = std::string(64, 'a');
    // 999 letters and a two-unit character make 1,001 units. A plain cut at 1,000 would leave half
    // a surrogate pair.
    item.excerpt = std::string(999, 'a') + "\U0001F600";
    finding.evidence = {item};
    std::vector<Decision> decisions;
    ASSERT_TRUE(save_review_decision(decisions, finding, "dismissed", "", "2024-01-01T00:00:00.000Z"));
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions[0].evidence.at(0).excerpt, std::string(999, 'a'));
    EXPECT_EQ(evidence_to_saved({item}).at(0).excerpt, std::string(999, 'a'));
    // With 998 letters the same character ends exactly at 1,000, so nothing is dropped.
    item.excerpt = std::string(998, 'a') + "\U0001F600";
    EXPECT_EQ(evidence_to_saved({item}).at(0).excerpt, item.excerpt) << "1,000 units are kept whole";
}

}
}
