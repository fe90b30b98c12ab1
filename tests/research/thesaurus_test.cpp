/*
 * Checks that lookup_thesaurus ignores letter case but compares the whole string, so a trailing
 * space or a longer word misses.
 */
#include "research/thesaurus.hpp"

#include <gtest/gtest.h>

namespace mirefold::research {
namespace {

TEST(Thesaurus, LooksUpTheWordInAnyCaseWithoutTrimming)
{
    const ThesaurusEntry quiet{"low sound or little activity", {"hushed", "silent", "still", "muted"}};
    EXPECT_EQ(lookup_thesaurus("Quiet"), quiet);
    EXPECT_EQ(lookup_thesaurus("QUIET"), quiet);
    EXPECT_EQ(lookup_thesaurus("smell").alternatives, (std::vector<std::string>{"scent", "aroma", "odor", "fragrance"}));
    EXPECT_EQ(lookup_thesaurus("strange").alternatives.back(), "unfamiliar");
    // A miss is an entry too, with this fixed sentence and no alternatives, rather than an error.
    const ThesaurusEntry none{"No entry in the bundled English lexicon.", {}};
    for (const std::string_view miss : {"quiet ", "quietly", "blue", ""})
        EXPECT_EQ(lookup_thesaurus(miss), none) << miss;
}

}
}
