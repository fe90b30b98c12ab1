#include "storyreaders/reader_text.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include "storyreaders/name_stats.hpp"
#include "storyreaders/reader_helpers.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

struct ReaderTextMemo::Entries {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template<class Value>
    using Map = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

    // Each sentence as its offset and length in the text.
    Map<std::vector<std::pair<std::size_t, std::size_t>>> sentences;
    // The aligned text where it differs from the text, nothing where the text is its own alignment.
    Map<std::optional<std::string>> aligned;
};

namespace {

thread_local ReaderTextMemo::Entries* active_memo = nullptr;

std::vector<SentenceSpan> unmemoized_sentence_spans(std::string_view text)
{
    std::vector<SentenceSpan> spans;
    std::string_view previous;
    for (const Span& m : reader_sentence_pattern().find_all(text)) {
        // A match begins after a stop, a quote or a space, never inside a word, so an abbreviation
        // that ends the sentence so far lies within its last match: testing that match alone keeps a
        // run of abbreviations ("Mr. Mr. Mr. ...") from testing a sentence as long as the passage.
        const bool joined = !spans.empty() && abbreviation_end_pattern().is_match(previous);
        previous = text.substr(m.start, m.end - m.start);
        if (joined) {
            SentenceSpan& last = spans.back();
            last.text = text.substr(last.start, m.end - last.start);
            continue;
        }
        spans.push_back(SentenceSpan{m.start, previous});
    }
    return spans;
}

bool all_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

// The aligned text, or nothing when the text needs no change.
std::optional<std::string> aligned_copy(std::string_view text)
{
    if (all_ascii(text))
        return std::nullopt;
    const auto matches = word_class_mismatch_pattern().captures_all(text);
    if (matches.empty())
        return std::nullopt;
    static constexpr std::string_view LETTERS[] = {"", "", "µ", "ａ", "𐐀"};
    static constexpr std::string_view SYMBOLS[] = {"", "", "§", "‰", "𐄀"};
    std::string out(text);
    for (const auto& caps : matches) {
        const Span m = *caps[0];
        const std::size_t len = m.end - m.start;
        if (len < 2 || len > 4)
            continue;
        const std::string_view with = caps.size() > 1 && caps[1] ? LETTERS[len] : SYMBOLS[len];
        out.replace(m.start, len, with);
    }
    return out;
}

}

ReaderTextMemo::ReaderTextMemo()
    : m_entries(std::make_unique<Entries>())
    , m_outer(active_memo)
{
    active_memo = m_entries.get();
}

ReaderTextMemo::~ReaderTextMemo()
{
    active_memo = m_outer;
}

std::vector<SentenceSpan> sentence_spans(std::string_view text)
{
    if (!active_memo)
        return unmemoized_sentence_spans(text);
    auto found = active_memo->sentences.find(text);
    if (found == active_memo->sentences.end()) {
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (const SentenceSpan& span : unmemoized_sentence_spans(text))
            ranges.emplace_back(span.start, span.text.size());
        found = active_memo->sentences.emplace(std::string(text), std::move(ranges)).first;
    }
    std::vector<SentenceSpan> spans;
    spans.reserve(found->second.size());
    for (const auto& [start, length] : found->second)
        spans.push_back(SentenceSpan{start, text.substr(start, length)});
    return spans;
}

CowText align_word_chars(std::string_view text)
{
    if (all_ascii(text))
        return CowText(text);
    if (!active_memo) {
        std::optional<std::string> aligned = aligned_copy(text);
        return aligned ? CowText(std::move(*aligned)) : CowText(text);
    }
    auto found = active_memo->aligned.find(text);
    if (found == active_memo->aligned.end())
        found = active_memo->aligned.emplace(std::string(text), aligned_copy(text)).first;
    return found->second ? CowText(std::string(*found->second)) : CowText(text);
}

std::string longest_first_alternation(std::vector<std::string_view> words, bool escape)
{
    std::stable_sort(words.begin(), words.end(), [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return a.size() > b.size();
        return a < b;
    });
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += '|';
        for (char c : words[i]) {
            if (escape && std::string_view("#$&()*+-.?[\\]^{|}~").find(c) != std::string_view::npos)
                out += '\\';
            out += c;
        }
    }
    return out;
}

std::string escaped_alternation(std::vector<std::string_view> words)
{
    return longest_first_alternation(std::move(words), true);
}

std::string word_alternation(std::vector<std::string_view> words)
{
    return longest_first_alternation(std::move(words), true);
}

namespace {

// U+2018, U+2019, U+201C and U+201D are E2 80 98, 99, 9C and 9D in UTF-8. E2 is never a
// continuation byte, so in any text, valid or not, these three bytes are exactly where decoding
// character by character meets those quotation marks.
constexpr unsigned char QUOTE_LEAD = 0xE2;

char32_t curly_quote_at(std::string_view text, std::size_t at)
{
    if (at + 2 >= text.size() || static_cast<unsigned char>(text[at + 1]) != 0x80)
        return 0;
    switch (static_cast<unsigned char>(text[at + 2])) {
    case 0x98: return 0x2018;
    case 0x99: return 0x2019;
    case 0x9C: return 0x201C;
    case 0x9D: return 0x201D;
    default: return 0;
    }
}

bool is_ascii_letter_byte(std::string_view text, std::size_t at)
{
    return at < text.size() && core::is_ascii_letter(static_cast<unsigned char>(text[at]));
}

}

bool contains_quotation_mark(std::string_view text)
{
    // Decoded on the way: the character before an apostrophe decides whether it opens a quotation.
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const char32_t c = core::decode_utf8(text, pos);
        if (c == U'"' || c == 0x2018 || c == 0x201C || c == 0x201D)
            return true;
        if (c == U'\'') {
            const bool opens_before = at == 0 || models::reader_space(previous) || previous == U'(' || previous == U'-' ||
                                      previous == 0x2014;
            if (opens_before && is_ascii_letter_byte(text, pos))
                return true;
        }
        previous = c;
    }
    return false;
}

bool inside_quotation(std::string_view text, std::size_t position, std::string_view sentence)
{
    if (contains_quotation_mark(sentence))
        return true;
    // Only quotation marks count here, so the prefix is read byte by byte, without decoding it.
    const std::string_view prefix = text.substr(0, position);
    std::size_t left_double = 0, right_double = 0, straight = 0, left_single = 0, closing_single = 0;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto byte = static_cast<unsigned char>(prefix[i]);
        if (byte == '"') {
            ++straight;
            continue;
        }
        if (byte != QUOTE_LEAD)
            continue;
        switch (curly_quote_at(prefix, i)) {
        case 0x201C: ++left_double; break;
        case 0x201D: ++right_double; break;
        case 0x2018: ++left_single; break;
        case 0x2019:
            if (!is_ascii_letter_byte(prefix, i + 3))
                ++closing_single;
            break;
        default: continue;
        }
        i += 2;
    }
    return left_double > right_double || straight % 2 == 1 || left_single > closing_single;
}

CowText fold_dotted_i_cow(std::string_view text)
{
    if (text.find("\xC4\xB0") == std::string_view::npos && text.find("\xC4\xB1") == std::string_view::npos)
        return CowText(text);
    return CowText(fold_dotted_i(text));
}

void bump_reason_count(ReasonCounts* counts, std::string_view reason)
{
    if (counts == nullptr)
        return;
    auto it = counts->find(reason);
    if (it == counts->end())
        it = counts->emplace(std::string(reason), 0).first;
    ++it->second;
}

std::vector<std::string_view> known_names_in_text(std::string_view text, const PeopleIndex& people)
{
    return collect_known_word_values(known_name_word_pattern(), text, people);
}

}
