/*
 * Supplies the story readers with fixed patterns and small routines for names, ranges, counts and
 * checksum lines. Each pattern is a source constant, wrapped in an accessor that compiles it once
 * and listed again in reader_pattern_sources so that it can be checked. The name collectors share
 * one filter and return views into the index's keys, so the index must outlive them. Broken
 * preconditions on ranges end the process through stop.
 */
#include "storyreaders/reader_helpers.hpp"

#include <algorithm>
#include <tuple>

#include "storyreaders/time_kin_patterns.hpp"
#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "models/pack_files.hpp"

namespace mirefold::storyreaders {

namespace {

constexpr std::string_view LINKER_SENTENCE_END = R"re([.!?]["”’']?\s)re";
// Takes a whole run of closing quotes and brackets and all the space after it, where the pattern
// above allows one quote and takes one space. In `gone.") Then` only this one matches.
constexpr std::string_view LINKER_SENTENCE_BREAK = R"re([.!?]['"”’)]*\s+)re";
constexpr std::string_view LINKER_PRONOUN = R"re((?i)\b(she|her|hers|herself|he|him|his|himself)\b)re";
// Anchored to test a single character. Decimal digits are left out: "½" matches, "7" does not.
constexpr std::string_view WORD_CHAR = R"re(^[\p{L}\p{Nl}\p{No}]$)re";
// Tests how a text ends, trailing space included, because sentence matches carry that space.
// sentence_spans relies on it to join "Mr. " to what follows.
constexpr std::string_view ABBREVIATION_END = R"re((?:Mr|Mrs|Dr|St|Messrs|Mme|Mlle)\.[\s\x1c-\x1f]*$)re";
// Group 1 is set for a letter, number or underscore that \w misses, and unset for a \w character
// outside those classes. aligned_copy picks its replacement by that group, so the order of the
// branches matters.
constexpr std::string_view WORD_CLASS_MISMATCH = R"re(([[\p{L}\p{N}_]--\w])|[\w--[\p{L}\p{N}_]])re";
constexpr std::string_view KNOWN_NAME_WORD = R"re(\b[A-Z][a-z]+\b)re";

}

// The accessor's own name becomes the label given to the compile call. The compiled pattern is
// never destroyed, so the reference stays valid until the process ends.
#define MIREFOLD_HELPER_PATTERN(name, source)                                                         \
    const Regex& name()                                                                               \
    {                                                                                                 \
        static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(source, #name)); \
        return *re;                                                                                   \
    }

MIREFOLD_HELPER_PATTERN(linker_sentence_end_pattern, LINKER_SENTENCE_END)
MIREFOLD_HELPER_PATTERN(linker_sentence_break_pattern, LINKER_SENTENCE_BREAK)
MIREFOLD_HELPER_PATTERN(linker_pronoun_pattern, LINKER_PRONOUN)
MIREFOLD_HELPER_PATTERN(word_char_pattern, WORD_CHAR)
MIREFOLD_HELPER_PATTERN(abbreviation_end_pattern, ABBREVIATION_END)
MIREFOLD_HELPER_PATTERN(word_class_mismatch_pattern, WORD_CLASS_MISMATCH)
MIREFOLD_HELPER_PATTERN(known_name_word_pattern, KNOWN_NAME_WORD)
#undef MIREFOLD_HELPER_PATTERN

namespace {

std::vector<std::string_view> simple_name_keys(const PeopleIndex& people)
{
    std::vector<std::string_view> out;
    for (const auto& [name, gender] : people) {
        (void)gender;
        // Byte comparisons keep this to ASCII: "Anna" passes, while "Zoë", "Mary Ann" and "McCoy"
        // are left out.
        if (name.size() < 2 || name[0] < 'A' || name[0] > 'Z')
            continue;
        if (std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            out.push_back(name);
    }
    return out;
}

}

void stop(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

std::size_t char_count(std::string_view text)
{
    return core::chars_between(text, core::ByteOffset{0}, core::ByteOffset{text.size()});
}

std::string_view trim_leading_space(std::string_view text)
{
    return core::trim_start_by(text, models::reader_space);
}

// Each word brings its own leading space and the gap ends without one, so the pattern that follows
// must supply the space before its next word.
const std::string& WORD_GAP = *new const std::string("(?: [a-z]+){0,4}?");

std::vector<std::string_view> collect_name_keys_for_ages(const PeopleIndex& people)
{
    return simple_name_keys(people);
}

std::vector<std::string_view> collect_name_keys_for_relations(const PeopleIndex& people)
{
    return simple_name_keys(people);
}

std::vector<std::string_view> capitalised_people_names(const PeopleIndex& people)
{
    return simple_name_keys(people);
}

std::vector<std::size_t> collect_match_ends(const Regex& re, std::string_view text)
{
    std::vector<std::size_t> ends;
    // Ends lie one past the match: linker_sentence_end_pattern on "Hi. Yes." gives 4, where "Yes"
    // begins.
    for (const Span& m : re.find_all(text))
        ends.push_back(m.end);
    return ends;
}

std::vector<ChecksumEntry> checksum_entries(std::string_view text)
{
    std::vector<ChecksumEntry> out;
    // Each call moves text past what it has read, which is what ends the loop.
    while (auto entry = models::checksum_lines_next(text))
        out.push_back(ChecksumEntry{std::string(entry->first), std::string(entry->second)});
    return out;
}

std::vector<std::pair<std::string, Gender>> name_stats(const CountMap& candidates, const CountMap& qualifying,
                                                       const CountMap& he, const CountMap& she, std::size_t threshold)
{
    auto count = [](const CountMap& map, const std::string& name) {
        auto it = map.find(name);
        return it == map.end() ? std::size_t{0} : it->second;
    };
    std::vector<std::pair<std::string, Gender>> out;
    for (const auto& [name, unused] : candidates) {
        (void)unused;
        if (count(qualifying, name) < threshold)
            continue;
        const std::size_t h = count(he, name), s = count(she, name);
        Gender g = Gender::unknown;
        // One gender needs at least twice the other's count and never fewer than two hits: 4 to 2
        // decides, while 1 to 0 and 5 to 3 stay unknown.
        if (h >= 2 * std::max<std::size_t>(s, 1))
            g = Gender::male;
        else if (s >= 2 * std::max<std::size_t>(h, 1))
            g = Gender::female;
        out.emplace_back(name, g);
    }
    return out;
}

std::vector<Span> trimmed_ranges(std::string_view text, const std::vector<Span>& ranges)
{
    std::vector<Span> out;
    for (const Span& r : ranges) {
        // An offset inside a character is floored to a smaller one, so the inequality catches it.
        if (r.start > r.end || r.end > text.size() || core::floor_char_boundary(text, r.start) != r.start ||
            core::floor_char_boundary(text, r.end) != r.end)
            stop("trimmed_ranges: range outside the text's character boundaries");
        const std::string_view part = text.substr(r.start, r.end - r.start);
        const std::string_view kept = reader_trim(part);
        if (kept.empty())
            continue;
        // The kept view lies within part, so the pointer difference is the space cut in front: 3
        // to 10 over "  Anna " becomes 5 to 9.
        const std::size_t start = r.start + static_cast<std::size_t>(kept.data() - part.data());
        out.push_back(Span{start, start + kept.size()});
    }
    return out;
}

std::vector<BuiltInReaderPattern> reader_pattern_sources()
{
    // Kept by hand: the macro registers nothing, so a pattern added above needs its own entry
    // here.
    std::vector<BuiltInReaderPattern> out = {
        {"reader_sentence_pattern", std::string(READER_SENTENCE_SOURCE)},
        {"judge_sentence_pattern", std::string(JUDGE_SENTENCE_SOURCE)},
        {"linker_sentence_end_pattern", std::string(LINKER_SENTENCE_END)},
        {"linker_sentence_break_pattern", std::string(LINKER_SENTENCE_BREAK)},
        {"linker_pronoun_pattern", std::string(LINKER_PRONOUN)},
        {"word_char_pattern", std::string(WORD_CHAR)},
        {"abbreviation_end_pattern", std::string(ABBREVIATION_END)},
        {"word_class_mismatch_pattern", std::string(WORD_CLASS_MISMATCH)},
        {"known_name_word_pattern", std::string(KNOWN_NAME_WORD)},
    };
    for (auto& p : time_kin_pattern_sources())
        out.push_back({p.name, std::move(p.source)});
    return out;
}

}
