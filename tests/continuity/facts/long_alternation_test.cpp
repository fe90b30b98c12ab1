/*
 * Checks that patterns built from thousands of entity names still compile and find the right
 * names. The helpers make distinct names, join them into one alternation and set that into a
 * sentence template; the wide() checks show that such patterns run on a different engine from
 * small ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/facts/fact_patterns.hpp"
#include "continuity/facts/value_builders.hpp"
#include "pattern/js_regex.hpp"

using namespace mirefold::continuity;
using namespace mirefold::pattern;

namespace {

// A distinct name of exactly `length` characters for each index.
std::string name_for(std::size_t i, std::size_t length)
{
    std::string name = "Name";
    // Writes the index as six base-26 letters, lowest digit first, so 7999 gives "Namervlaaa" and
    // indices below 26^6 stay distinct. That needs a length of at least 10, since the final cut
    // would otherwise remove digits.
    for (std::size_t n = i; name.size() < 10; n /= 26)
        name += char('a' + n % 26);
    while (name.size() < length)
        name += name.size() % 9 == 0 ? ' ' : char('a' + (name.size() * 7 + i) % 26);
    return name.substr(0, length);
}

std::string name_alternation(const std::vector<std::string>& names)
{
    std::string joined;
    for (const auto& n : names) {
        if (!joined.empty())
            joined += '|';
        // Each name as the scan's name alternation writes it.
        joined += caseless_char_pattern(n);
    }
    // Lookarounds on letters and digits take the place of \b, which in a JavaScript pattern with
    // the u flag alone knows just ASCII word characters.
    return "(?<![\\p{L}\\p{N}])(?:" + joined + "|" + std::string(GENERIC_NAME_PATTERN) + ")(?![\\p{L}\\p{N}])";
}

std::string parent_template(const std::string& name)
{
    // The name pattern goes into the template twice, which doubles its share of the source. It
    // must add no capturing group, or the parent word would no longer be group 3 and the last name
    // group 4.
    const std::string possessor = "(?:" + name + "['’]s|\\b(?:his|her|their)\\b)";
    return "(" + possessor + ")\\s+(?:(biological|adoptive|step)\\s+)?(father|dad|mother|mum|mom)\\s+(?:is|was)\\s+(" +
           name + ")";
}

TEST(LongAlternation, FourThousandLongestNamesInATemplateCompileAndMatch)
{
    // The scan keeps at most 4,000 names of at most 120 units each.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 4000; ++i)
        names.push_back(name_for(i, 120));
    const std::string source = parent_template(name_alternation(names));
    ASSERT_GT(source.size(), 6'000'000u);

    RegexPtr re = compile_js_regex(source, "u");
    ASSERT_FALSE(re->compile_error().has_value()) << *re->compile_error();
    EXPECT_TRUE(re->wide());

    const std::string text = "Ça alors — " + names.back() + "’s father was " + names.front() + ", they said.";
    auto caps = js_captures(*re, text);
    ASSERT_TRUE(caps);
    EXPECT_EQ(js_capture_text(*caps, text, 1), names.back() + "’s");
    EXPECT_EQ(js_capture_text(*caps, text, 3), "father");
    EXPECT_EQ(js_capture_text(*caps, text, 4), names.front());
    // The offset is in bytes, as find gives it; the accented letter and the dash before the match
    // would shift a count in characters or UTF-16 units.
    EXPECT_EQ((*caps)[0]->start, text.find(names.back()));
    EXPECT_FALSE(js_is_match(*re, "his father was lost at sea"));
}

TEST(LongAlternation, ReaderNameListsOfManyThousandNames)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 8000; ++i)
        names.push_back(name_for(i, 16));
    std::string joined;
    for (const auto& n : names)
        joined.append(joined.empty() ? "" : "|").append(n);
    auto re = compile_reader_regex("\\b(?P<name>" + joined + ")\\b (?i:died|was killed)");
    ASSERT_TRUE(re.has_value()) << re.error();
    EXPECT_TRUE((*re)->wide());
    const std::string text = "Then ünder the hill " + names[7999] + " died. " + names[3] + " was KILLED.";
    // The names all have 16 characters, so none can be a prefix that hides another in the
    // alternation. Case is ignored for the verbs alone, hence "KILLED".
    const auto all = (*re)->captures_all(text);
    ASSERT_EQ(all.size(), 2u);
    const auto group = *(*re)->group_index("name");
    EXPECT_EQ(text.substr(all[0][group]->start, all[0][group]->end - all[0][group]->start), names[7999]);
    EXPECT_EQ(text.substr(all[1][group]->start, all[1][group]->end - all[1][group]->start), names[3]);
}

TEST(LongAlternation, SmallPatternsStayOnTheNarrowEngine)
{
    EXPECT_FALSE(compile_js_regex("\\b(?:Ann|Bea)\\b", "iu")->wide());
}

}
