/*
 * Pins down the value-level behaviour that facts rest on: the JSON text of an entity reference,
 * the slice of a passage kept as evidence, and the test of whether two recorded values agree.
 * Excerpt lengths are counted in UTF-16 units while positions are checked in UTF-8 bytes, so
 * several cases use characters above U+FFFF, which take two units and four bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "continuity/facts/facts.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

using namespace mirefold::continuity;

namespace {

TEST(EntityRefJson, MembersInTheirFixedOrderAndOnlyWhenPresent)
{
    EXPECT_EQ(fact_key_json(entity_ref_new("name:ada", "Ada")), R"({"key":"name:ada","title":"Ada"})");

    EntityRef full = entity_ref_with_key("c1", "Ada \"Kit\"\n");
    full.kind = "character";
    full.unconfirmed = true;
    full.near_canonical = NearCanonical{"c2", "Adah", "character", "Adah"};
    full.start = -430101;
    full.end = 18500101;
    full.year = -43;
    // A day index of 0 is still written: the member is left out when it is absent, not when it is
    // zero.
    full.day_index = 0;
    full.relative_day = true;
    full.number = 7;
    full.action_key = "cast\x01";
    EXPECT_EQ(fact_key_json(full),
              R"({"key":"entity:c1","title":"Ada \"Kit\"\n","entityId":"c1","kind":"character","unconfirmed":true,)"
              R"("nearCanonical":{"entityId":"c2","title":"Adah","kind":"character","name":"Adah"},)"
              R"("start":-430101,"end":18500101,"year":-43,"dayIndex":0,"relativeDay":true,"number":7,)"
              R"("actionKey":"cast\u0001"})");

    EntityRef flags_off = entity_ref_new("k", "Zoë\\\b\f\r\t");
    flags_off.year = 1850;
    EXPECT_EQ(fact_key_json(flags_off), R"({"key":"k","title":"Zoë\\\b\f\r\t","year":1850})");
}

Passage passage_of(std::string text)
{
    Passage p;
    p.ref = "block:b1";
    p.group = "manuscript";
    p.location = {"block", "b1", "f1", std::nullopt};
    p.source_digest = std::string(64, 'a');
    p.plain_text = std::make_shared<const std::string>(std::move(text));
    return p;
}

std::string repeat(std::string_view piece, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(MakeEvidence, ExcerptCuts)
{
    const std::string astral = "\U0001F600";
    struct Case {
        const char* name;
        std::string text;
        std::string matched;
        std::size_t start_byte;
        std::size_t units;
    };
    const std::string middle = std::string(2'000, 'a') + "MATCH" + std::string(2'995, 'b');
    // The excerpt starts up to 180 units before the match and runs for 1,000 units, so the middle
    // case starts at 2,000 - 180 = 1,820. Among astral characters 180 units are 90 characters,
    // which puts the start at character 210, byte 840. Such a character is taken whole at the end
    // too: 999 units followed by one give 1,001.
    const Case cases[] = {
        {"match at the start", "MATCH" + std::string(4'000, 'x'), "MATCH", 0, 1'000},
        {"match in the middle", middle, "MATCH", 2'000 - 180, 1'000},
        {"absent match anchors at the start", std::string(1'500, 'x'), "nowhere", 0, 1'000},
        {"empty match anchors at the start", std::string(20, 'x'), "", 0, 20},
        {"only astral characters", repeat(astral, 300) + "\U0001F601" + repeat(astral, 900), "\U0001F601",
         (300 - 90) * 4, 1'000},
        {"astral character at the end of the budget", "M" + std::string(998, 'a') + astral + "zz", "M", 0, 1'001},
        {"two occurrences: the first", "xx M yy M zz", "M", 0, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Passage p = passage_of(c.text);
        const Evidence e = make_evidence(p, c.matched, entity_ref_new("k", "t"), EVIDENCE_STATED, "note");
        // The first check shows that the excerpt is an unaltered slice, the second that it does
        // not occur earlier in the text. In a run of equal characters find could stop too soon, so
        // the long astral row holds one different character as its match.
        ASSERT_TRUE(std::string_view(c.text).substr(c.start_byte).starts_with(e.excerpt));
        EXPECT_EQ(c.text.find(e.excerpt), c.start_byte);
        EXPECT_EQ(mirefold::core::utf16_length(e.excerpt), c.units);
    }
}

TEST(MakeEvidence, StepsBackOverAWholeAstralCharacter)
{
    // 179 units of "a" then one astral character before the match: stepping back 180 units passes
    // the astral character with one unit left and takes it whole, reaching 181 units back.
    const std::string astral = "\U0001F600";
    const std::string text = "a" + astral + std::string(179, 'a') + "M" + std::string(2'000, 'z');
    // The first "a" stays out of the excerpt, so taking the extra unit does not carry the cut on
    // to the start of the text.
    const Evidence back = make_evidence(passage_of(text), "M", entity_ref_new("k", "t"), EVIDENCE_STATED, "");
    EXPECT_EQ(back.excerpt.substr(0, 4), astral);
    EXPECT_EQ(back.excerpt.find('M'), 4u + 179u);

    const Evidence e = make_evidence(passage_of("Ada said so."), "said", entity_ref_new("k", "Ada"),
                                     EVIDENCE_REPORTED, "a note");
    EXPECT_EQ(e.ref, "block:b1");
    EXPECT_EQ(e.source_type, "manuscript");
    EXPECT_EQ(e.location, (SourceLocation{"block", "b1", "f1", std::nullopt}));
    EXPECT_EQ(e.source_digest, std::string(64, 'a'));
    EXPECT_EQ(e.excerpt, "Ada said so.");
    EXPECT_EQ(e.matched_text, "said");
    EXPECT_EQ(e.certainty, "reported");
    EXPECT_EQ(e.note, "a note");
    EXPECT_EQ(e.entity.title, "Ada");
}

TEST(RecordValues, Agreement)
{
    auto ref = [](std::string key, std::string title, bool unconfirmed) {
        EntityRef r = entity_ref_new(key, title);
        r.unconfirmed = unconfirmed;
        return r;
    };
    struct Case {
        EntityRef a;
        EntityRef b;
        bool agree;
    };
    // Equal keys agree whatever the titles. Otherwise an unconfirmed name may stand for a longer
    // confirmed one, in either order and ignoring case and a possessive: "Anna's" agrees with
    // "anna bell". Two confirmed values with different keys disagree, and the last row shows that
    // equal titles do not make up for different keys.
    const Case cases[] = {
        {ref("entity:1", "Anna", false), ref("entity:1", "Someone else", false), true},
        {ref("name:anna", "Anna", true), ref("entity:2", "Anna Bell", false), true},
        {ref("entity:2", "Anna Bell", false), ref("name:anna", "Anna", true), true},
        {ref("entity:1", "Anna", false), ref("entity:2", "Anna Bell", false), false},
        {ref("name:ann", "Ann", true), ref("name:anna", "Anna", true), false},
        {ref("name:x", "Anna's", true), ref("name:y", "anna bell", false), true},
        {ref("name:x", "...", true), ref("name:y", "Anna", false), false},
        {ref("name:x", "Anna", true), ref("name:y", "Anna", false), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record_values_agree(cases[i].a, cases[i].b), cases[i].agree);
    }
}

}
