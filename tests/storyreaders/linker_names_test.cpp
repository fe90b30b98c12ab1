/*
 * Checks how names are found in running text and how found mentions are grouped by person.
 * extract_names yields mentions with byte offsets; index_linker_names takes mentions in text order
 * and returns entries with the latest person first. The index test builds its mentions by hand, so
 * a failure there does not come from extraction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/linker_names.hpp"

using namespace mirefold::storyreaders;

namespace {

std::vector<std::string> names_in(std::string_view text)
{
    std::vector<std::string> out;
    // Passing the full length searches all the text. A shorter limit hides what lies beyond it:
    // with 5, "He met Anna." yields nothing.
    for (const NameMention& m : extract_names(text, text.size()))
        out.push_back(m.name);
    return out;
}

TEST(LinkerNames, Extraction)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"The Duke arrived.", {}},
        {"Duke Orsino came.", {"Duke Orsino"}},
        {"But Anna came.", {"Anna"}},
        {"Anna's hat.", {"Anna"}},
        {"Anna’s hat.", {"Anna"}},
        {"Grey.", {"Grey"}},
        {"Anna. Then", {"Anna"}},
        {"NASA called.", {}},
        {"McAdam called.", {"McAdam"}},
        {"O'Hara called.", {"O'Hara"}},
        {"d'Artagnan called.", {}},
        {"When Mr. Darcy came.", {"Darcy"}},
        {"Anna Beth Cara Dora Ella left.", {"Anna Beth Cara Dora", "Ella"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names_in(c.text), c.names) << c.text;

    const std::string but = "But Anna came.";
    const auto anna = extract_names(but, but.size());
    ASSERT_EQ(anna.size(), 1u);
    EXPECT_EQ(anna[0].start, 4u);
    const auto darcy = extract_names("Mr. Darcy bowed.", 16);
    ASSERT_EQ(darcy.size(), 1u);
    EXPECT_EQ(darcy[0], (NameMention{"Mr. Darcy", 0, 9}));
    EXPECT_TRUE(extract_names("He met Anna.", 5).empty());
}

TEST(LinkerNames, IndexKeepsTheFourMostRecentPeople)
{
    std::vector<NameMention> mentions;
    std::size_t at = 0;
    // Braced initialisers run left to right, so start takes the old value of at and end the raised
    // one: 0 to 5, then 5 to 10.
    for (const char* name : {"Anna", "Tom", "Anna Grey", "Mr Grey", "Lucy", "Ben"})
        mentions.push_back(NameMention{name, at, at += 5});
    const auto entries = index_linker_names(mentions);
    std::vector<std::string> keys;
    for (const auto& e : entries)
        keys.push_back(e.key);
    // "Anna Grey" joins Anna and makes her more recent than Tom, who drops out as the fifth
    // person. "Mr Grey" stays separate.
    EXPECT_EQ(keys, (std::vector<std::string>{"Ben", "Lucy", "Mr Grey", "Anna"}));
    EXPECT_EQ(entries[3].mentions.size(), 2u);
}

TEST(LinkerNames, PronounsAndWords)
{
    for (const char* w : {"He", "SHE", "him"})
        EXPECT_TRUE(mirefold::models::is_linker_pronoun(w)) << w;
    for (const char* w : {"hers", "himself", "they"})
        EXPECT_FALSE(mirefold::models::is_linker_pronoun(w)) << w;
    EXPECT_EQ(normalize_word("Mr."), "mr");
    // One trailing dot is removed, not the whole run.
    EXPECT_EQ(normalize_word("Dr.."), "dr.");
}

}
