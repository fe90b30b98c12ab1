#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

// What a scored colour pair record keeps of the checker's answer.
struct DetailScores {
    bool scored = false;
    double conflict = 0.0;
    double second = 0.0;
    double threshold = 0.0;
    friend bool operator==(const DetailScores&, const DetailScores&) = default;
};

struct DetailCounts {
    std::size_t answered = 0;
    std::size_t kept = 0;
};

using PairAnswer = std::array<double, 3>;

// Every record holding a pending pair (`pair`) takes the next answer in order (zeros once they run
// out) and counts as answered, and as kept when its conflict probability reaches the threshold; a
// record without a pair is marked as not scored.
template<class Record>
DetailCounts attach_detail_scores(std::vector<Record>& records, const std::vector<PairAnswer>& answers, double threshold)
{
    DetailCounts counts;
    std::size_t next = 0;
    for (auto& record : records) {
        if (!record.pair) {
            record.scores = DetailScores{};
            continue;
        }
        const PairAnswer answer = next < answers.size() ? answers[next] : PairAnswer{};
        ++next;
        ++counts.answered;
        if (answer[0] >= threshold)
            ++counts.kept;
        record.scores = DetailScores{true, answer[0], answer[1], threshold};
    }
    return counts;
}

// An item of `insert_first_texts`: its texts and whether it is left out.
struct TextItem {
    std::vector<std::string> texts;
    bool excluded = false;
};

// Adds the first text of every item that is not excluded (an item without texts adds nothing).
void insert_first_texts(const std::vector<TextItem>& items, std::unordered_set<std::string>& set);

// The next quotation span starting after the position; without one, the next not starting at 0.
std::optional<pattern::Span> next_span_after(const std::vector<pattern::Span>& spans, std::optional<std::size_t> position);

// Each key's list moved out of the map in key order; an absent (or already taken) key gives an empty list.
template<class Key, class Value>
std::vector<std::vector<Value>> take_entries_in_order(const std::vector<Key>& keys,
                                                      std::unordered_map<Key, std::vector<Value>>& map)
{
    std::vector<std::vector<Value>> out;
    out.reserve(keys.size());
    for (const auto& key : keys) {
        auto node = map.extract(key);
        out.push_back(node.empty() ? std::vector<Value>{} : std::move(node.mapped()));
    }
    return out;
}

using ThreeTexts = std::array<std::string, 3>;

// The inner records flattened in order as (first, third, second), at most `limit` of them.
template<class Outer, class Inner>
std::vector<ThreeTexts> collect_memory_source_entries(const std::vector<Outer>& outer,
                                                      std::vector<Inner> Outer::*inner, std::size_t limit)
{
    std::vector<ThreeTexts> out;
    for (const auto& record : outer)
        for (const auto& entry : record.*inner) {
            if (out.size() >= limit)
                return out;
            out.push_back({entry[0], entry[2], entry[1]});
        }
    return out;
}

// The records whose text is in the set, in order.
template<class Record, class Text>
std::vector<Record> filter_known_strings(const std::vector<Record>& records, Text Record::*text,
                                         const std::unordered_set<std::string>& set)
{
    std::vector<Record> out;
    for (const auto& record : records)
        if (set.contains(record.*text))
            out.push_back(record);
    return out;
}

// Stable, by the first text field compared byte-wise.
template<class Record, class Text>
void sort_memory_records(std::vector<Record>& records, Text Record::*first)
{
    std::ranges::stable_sort(records, [&](const Record& a, const Record& b) {
        return std::string_view(a.*first) < std::string_view(b.*first);
    });
}

// Stable, longest first by UTF-16 units.
void sort_names_longest_first(std::vector<std::string>& names);

}
