/*
 * Pins small list helpers on hand-made inputs whose results can be worked out by eye. Several of
 * the helpers change their argument in place (records, map, names, set), so the assertions read
 * the changed container as well as any returned value. No test shares data with another.
 */
#include <gtest/gtest.h>

#include "continuity/list_helpers.hpp"

using namespace mirefold::continuity;
using mirefold::pattern::Span;

namespace {

TEST(ListHelpers, AttachDetailScores)
{
    struct Record {
        std::optional<int> pair;
        DetailScores scores;
    };
    std::vector<Record> records = {{1, {}}, {std::nullopt, {true, 1, 1, 1}}, {2, {}}, {3, {}}};
    // Two answers serve the three records that hold a pair, in order, stepping over record 1,
    // whose earlier scores are reset. Of 0.5, 0.49 and the missing answer's 0.0 only the first
    // reaches the threshold: three answered, one kept.
    const auto counts = attach_detail_scores(records, {{0.5, 0.25, 0.25}, {0.49, 0.5, 0.01}}, 0.5);
    EXPECT_EQ(records[0].scores, (DetailScores{true, 0.5, 0.25, 0.5})) << "exactly the threshold is kept";
    EXPECT_EQ(records[1].scores, DetailScores{});
    EXPECT_EQ(records[2].scores, (DetailScores{true, 0.49, 0.5, 0.5}));
    EXPECT_EQ(records[3].scores, (DetailScores{true, 0.0, 0.0, 0.5})) << "no answer left: zeros";
    EXPECT_EQ(counts.answered, 3u);
    EXPECT_EQ(counts.kept, 1u);
}

TEST(ListHelpers, NextSpanAfter)
{
    const std::vector<Span> spans = {{0, 4}, {10, 12}, {11, 15}};
    EXPECT_EQ(next_span_after(spans, 10), (Span{11, 15})) << "a span starting at the position is skipped";
    EXPECT_EQ(next_span_after(spans, std::nullopt), (Span{10, 12}));
    EXPECT_FALSE(next_span_after(spans, 11));
}

TEST(ListHelpers, TakeEntriesInOrder)
{
    std::unordered_map<std::string, std::vector<int>> map = {{"a", {1, 2}}, {"b", {3}}};
    // The first "a" takes the entry out of the map, so the second gets an empty list, just as the
    // unknown "x" does.
    const auto taken = take_entries_in_order<std::string, int>({"a", "x", "a", "b"}, map);
    EXPECT_EQ(taken, (std::vector<std::vector<int>>{{1, 2}, {}, {}, {3}}));
    EXPECT_TRUE(map.empty());
}

TEST(ListHelpers, CollectMemorySourceEntriesStopsAtTheLimit)
{
    struct Outer {
        std::vector<ThreeTexts> inner;
    };
    std::vector<Outer> outer(3);
    for (int i = 0; i < 1'500; ++i)
        outer[static_cast<std::size_t>(i % 3)].inner.push_back({"a" + std::to_string(i), "b", "c"});
    const auto entries = collect_memory_source_entries(outer, &Outer::inner, 1'000);
    ASSERT_EQ(entries.size(), 1'000u);
    EXPECT_EQ(entries[0], (ThreeTexts{"a0", "c", "b"}));
    // Dealing 1,500 entries in turn leaves 500 in each outer, so the limit falls exactly on the
    // last entry of outer 1.
    EXPECT_EQ(entries[999][0], outer[1].inner[499][0]) << "the first 1,000 in order, outer by outer";
}

TEST(ListHelpers, SortsAndFilters)
{
    std::vector<std::string> names = {"Ann", "Bob", "\U0001F600bc", "Abcd", "Zo"};
    sort_names_longest_first(names);
    // The emoji name has three code points but four UTF-16 units, so counting code points would
    // wrongly place it behind "Abcd".
    EXPECT_EQ(names, (std::vector<std::string>{"\U0001F600bc", "Abcd", "Ann", "Bob", "Zo"}));

    struct Record {
        std::string key;
        int n;
    };
    std::vector<Record> records = {{"b", 1}, {"ab", 2}, {"a", 3}, {"b", 4}};
    sort_memory_records(records, &Record::key);
    EXPECT_EQ(records[0].n, 3);
    EXPECT_EQ(records[1].n, 2);
    // Records 1 and 4 share the key "b" and keep their input order, so the sort must be stable.
    EXPECT_EQ(records[2].n, 1);
    EXPECT_EQ(records[3].n, 4);
    EXPECT_EQ(filter_known_strings(records, &Record::key, {"b"}).size(), 2u);

    std::unordered_set<std::string> set;
    insert_first_texts({{{"x", "y"}, false}, {{"z"}, true}, {{}, false}}, set);
    EXPECT_EQ(set, (std::unordered_set<std::string>{"x"}));
}

}
