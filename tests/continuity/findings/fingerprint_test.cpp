/*
 * Pins the exact JSON text that a finding's fingerprint is hashed from, and what may and may not
 * change the hash. Facts are written one by one in a long or short form, then sorted and wrapped
 * with the subject and the record key or attribute. A change in this text gives existing findings
 * new fingerprints, so the expected strings are spelled out in full.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/findings/fingerprint.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

Fact keyed_fact(std::string ref, std::string digest, std::string matched, std::string value_key)
{
    Fact fact;
    fact.subject = entity_ref_new("entity:anna", "Anna");
    fact.attribute = "mother";
    fact.evidence.ref = std::move(ref);
    fact.evidence.source_digest = std::move(digest);
    fact.evidence.matched_text = std::move(matched);
    fact.object = entity_ref_new(std::move(value_key), "v");
    return fact;
}

// The key facts stay empty, in which case the fingerprint is built from the ordinary facts; a test
// that needs the other path fills them itself.
CandidateFinding candidate_of(std::vector<Fact> facts, bool direct = false)
{
    CandidateFinding c;
    c.subject = entity_ref_new("entity:anna", "Anna");
    c.record_key = "different:mother";
    c.facts = std::move(facts);
    c.direct_record = direct;
    return c;
}

}

TEST(Fingerprint, LongKeysWriteNullsForMissingTimeAndRelationAndTheirContextPairs)
{
    Fact plain = keyed_fact("block:b1", "d1", "m\x01\t/\x7f" "é", "v1");
    Fact full = keyed_fact("block:b2", "d2", "m", "v2");
    full.when = entity_ref_new("date:1850", "1850");
    full.relation = "before";
    full.context = {plain.evidence, full.evidence};
    // An empty time key and an empty relation are written as null, just like missing ones, so the
    // two states give the same fingerprint.
    Fact empty_parts = keyed_fact("block:b3", "d3", "m", "v3");
    empty_parts.when = entity_ref_new("", "x");
    empty_parts.relation = "";

    // The short form keeps only the reference, the digest and the value key; matched words, time,
    // relation and context are dropped.
    struct Case {
        const Fact* fact;
        bool short_form;
        std::string json;
    } const cases[] = {
        {&plain, false, "[\"block:b1\",\"d1\",\"m\\u0001\\t/\x7f" "é\",\"v1\",null,null,[]]"},
        {&full, false, R"(["block:b2","d2","m","v2","date:1850","before",[["block:b1","d1"],["block:b2","d2"]]])"},
        {&empty_parts, false, R"(["block:b3","d3","m","v3",null,null,[]])"},
        {&full, true, R"(["block:b2","d2","v2"])"},
    };
    for (const Case& c : cases) {
        std::string out;
        write_evidence_key_json(*c.fact, c.short_form, out);
        EXPECT_EQ(out, c.json);
    }
}

TEST(Fingerprint, KeyTextsOfBothFormsInCollationOrder)
{
    // The references differ only in their last character. Sorting by bytes would give 1, B, b, but
    // the collation used puts the small letter before the capital: 1, b, B.
    const Fact upper = keyed_fact("block:B", "d", "m", "v");
    const Fact lower = keyed_fact("block:b", "d", "m", "v");
    const Fact digit = keyed_fact("block:1", "d", "m", "v");
    EXPECT_EQ(fingerprint_key_text(candidate_of({upper, lower, digit})),
              R"([2,"different:mother",{"key":"entity:anna","title":"Anna"},[)"
              R"(["block:1","d","m","v",null,null,[]],["block:b","d","m","v",null,null,[]],)"
              R"(["block:B","d","m","v",null,null,[]]]])");
    // A direct record is keyed by subject and attribute with facts in the short form, and its
    // record key is left out. Without facts the attribute is an empty string and the list is
    // empty, and this still hashes to 64 hex digits.
    EXPECT_EQ(fingerprint_key_text(candidate_of({lower}, true)),
              R"([1,{"key":"entity:anna","title":"Anna"},"mother",[["block:b","d","v"]]])");
    EXPECT_EQ(fingerprint_key_text(candidate_of({}, true)), R"([1,{"key":"entity:anna","title":"Anna"},"",[]])");
    EXPECT_EQ(finding_fingerprint(candidate_of({}, true)).size(), 64u);
}

TEST(Fingerprint, RestsOnTheKeyFactsInAnyOrderAndNotOnTexts)
{
    const Fact a = keyed_fact("block:b1", "d1", "m", "v1");
    const Fact b = keyed_fact("block:b2", "d2", "m", "v2");
    const std::string base = finding_fingerprint(candidate_of({a, b}));

    EXPECT_EQ(finding_fingerprint(candidate_of({b, a})), base);
    CandidateFinding retitled = candidate_of({a, b});
    retitled.title = "Another title";
    retitled.message = "Another message";
    retitled.subject.title = "Anna";
    EXPECT_EQ(finding_fingerprint(retitled), base);

    CandidateFinding rekeyed = candidate_of({a, b});
    rekeyed.record_key = "different:father";
    EXPECT_NE(finding_fingerprint(rekeyed), base);
    Fact changed = b;
    changed.evidence.source_digest = "d3";
    EXPECT_NE(finding_fingerprint(candidate_of({a, changed})), base);
    // The same facts marked as a direct record use the other form of the key, so the two can't
    // share a fingerprint.
    EXPECT_NE(finding_fingerprint(candidate_of({a, b}, true)), base);

    // Once key facts are set, they alone are hashed. The ordinary facts differ here in one digest,
    // d2 against d3, and the fingerprints still agree.
    CandidateFinding keyed = candidate_of({a, b});
    keyed.key_facts = {a};
    CandidateFinding keyed_other = candidate_of({a, changed});
    keyed_other.key_facts = {a};
    EXPECT_EQ(finding_fingerprint(keyed), finding_fingerprint(keyed_other));
}
