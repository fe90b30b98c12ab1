/*
 * Splits text into sentences, judges whether a sentence is quoted speech, prepares text and word
 * lists for the pattern engine, and supplies small word lists and counters to the checkers.
 * Functions that may change their input return a CowText, which borrows the caller's characters
 * when nothing changes, so that text must outlive the result. The sentence spans are likewise
 * views into the input. The noun tables are built on first use and shared from then on.
 */
#include "checkers/reader_text.hpp"

#include <algorithm>

#include "checkers/name_stats.hpp"
#include "checkers/reader_helpers.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::checkers {

// Each span is cut anew from the text when a match is joined, so it also covers whatever lies
// between the two matches. The joined sentence is tested again on the next round, so several
// abbreviations in a row keep extending one span.
std::vector<SentenceSpan> sentence_spans(std::string_view text)
{
    std::vector<SentenceSpan> spans;
    for (const Span& m : reader_sentence_pattern().find_all(text)) {
        if (!spans.empty() && abbreviation_end_pattern().is_match(spans.back().text)) {
            SentenceSpan& last = spans.back();
            last.text = text.substr(last.start, m.end - last.start);
            continue;
        }
        spans.push_back(SentenceSpan{m.start, text.substr(m.start, m.end - m.start)});
    }
    return spans;
}

namespace {

bool all_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

}

CowText align_word_chars(std::string_view text)
{
    // Plain ASCII text is lent back without running the pattern.
    if (all_ascii(text))
        return CowText(text);
    const auto matches = word_class_mismatch_pattern().captures_all(text);
    if (matches.empty())
        return CowText(text);
    // Indexed by UTF-8 byte length: entries 2, 3 and 4 hold a character of exactly that many
    // bytes, and 0 and 1 only fill the places. Equal length keeps the offsets of the later matches
    // valid while `out` is being changed.
    static constexpr std::string_view LETTERS[] = {"", "", "µ", "ａ", "𐐀"};
    static constexpr std::string_view SYMBOLS[] = {"", "", "§", "‰", "𐄀"};
    std::string out(text);
    for (const auto& caps : matches) {
        const Span m = *caps[0];
        const std::size_t len = m.end - m.start;
        if (len < 2 || len > 4)
            continue;
        // A match through group 1 becomes a letter, any other match a symbol.
        const std::string_view with = caps.size() > 1 && caps[1] ? LETTERS[len] : SYMBOLS[len];
        out.replace(m.start, len, with);
    }
    return CowText(std::move(out));
}

// Alternatives are tried from left to right, hence the sort before joining: "gun", "ring" and
// "fan" give "ring|fan|gun". An empty list gives an empty string.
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
            // Going byte by byte cannot split a character, since the escaped marks are ASCII and
            // no byte of a longer UTF-8 sequence equals one. "snuff-box" becomes "snuff\-box".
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

// U+2019 is left out because it also serves as an apostrophe. A straight single quote counts only
// where it can open a word: "'Tis" passes, "don't" does not.
bool contains_quotation_mark(std::string_view text)
{
    const std::u32string cs = core::to_utf32(text);
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const char32_t c = cs[i];
        if (c == U'"' || c == 0x2018 || c == 0x201C || c == 0x201D)
            return true;
        if (c == U'\'') {
            const bool opens_before = i == 0 || reader_space(cs[i - 1]) || cs[i - 1] == U'(' || cs[i - 1] == U'-' ||
                                      cs[i - 1] == 0x2014;
            if (opens_before && i + 1 < cs.size() && core::is_ascii_letter(cs[i + 1]))
                return true;
        }
    }
    return false;
}

// Without a mark in the sentence itself, the marks before `position`, a byte offset, decide: more
// opening than closing ones, or an odd number of straight double quotes, means a quotation is
// still open. One U+201C with no U+201D before the sentence gives 1 > 0, so true.
bool inside_quotation(std::string_view text, std::size_t position, std::string_view sentence)
{
    if (contains_quotation_mark(sentence))
        return true;
    const std::u32string prefix = core::to_utf32(text.substr(0, position));
    std::size_t left_double = 0, right_double = 0, straight = 0, left_single = 0, closing_single = 0;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        switch (prefix[i]) {
        case 0x201C: ++left_double; break;
        case 0x201D: ++right_double; break;
        case U'"': ++straight; break;
        case 0x2018: ++left_single; break;
        case 0x2019:
            // Before an ASCII letter this mark is an apostrophe, as in "don’t", and must not close
            // a single quotation.
            if (!(i + 1 < prefix.size() && core::is_ascii_letter(prefix[i + 1])))
                ++closing_single;
            break;
        default: break;
        }
    }
    return left_double > right_double || straight % 2 == 1 || left_single > closing_single;
}

CowText fold_dotted_i_cow(std::string_view text)
{
    // The UTF-8 bytes of U+0130 and U+0131.
    if (text.find("\xC4\xB0") == std::string_view::npos && text.find("\xC4\xB1") == std::string_view::npos)
        return CowText(text);
    return CowText(fold_dotted_i(text));
}

void bump_reason_count(ReasonCounts* counts, std::string_view reason)
{
    // A null map means that the caller wants no counts.
    if (counts == nullptr)
        return;
    // The map's transparent comparison takes the view directly, so a string is built only for a
    // reason not yet counted.
    auto it = counts->find(reason);
    if (it == counts->end())
        it = counts->emplace(std::string(reason), 0).first;
    ++it->second;
}

std::vector<std::string_view> known_names_in_text(std::string_view text, const PeopleIndex& people)
{
    return collect_known_word_values(known_name_word_pattern(), text, people);
}

const std::vector<std::string_view>& object_nouns()
{
    // Allocated once and not destroyed, so the reference stays valid even while other static
    // objects are torn down.
    static const std::vector<std::string_view>& nouns = *new const std::vector<std::string_view>{
        "watch", "ring", "sword", "pistol", "revolver", "dagger", "knife", "cane", "stick", "umbrella",
        "spectacles", "purse", "pocket-book", "snuff-box", "telescope", "violin", "fiddle", "locket", "brooch",
        "necklace", "bracelet", "fan", "parasol", "whip", "lantern", "compass", "rifle", "gun"};
    return nouns;
}

// Filled from object_nouns, so a noun added there also becomes a possession noun.
const std::unordered_set<std::string>& possession_nouns()
{
    static const std::unordered_set<std::string>& nouns = *new const std::unordered_set<std::string>([] {
        std::unordered_set<std::string> set;
        for (std::string_view noun : object_nouns())
            set.emplace(noun);
        return set;
    }());
    return nouns;
}

}
