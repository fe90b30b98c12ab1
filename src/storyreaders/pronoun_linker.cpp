/*
 * Works out which names the text makes clearly male or female, and cuts and marks stretches of
 * text for the pronoun linker. gather_linker_names collects votes from titles and following
 * pronouns in a tally, which decide_name_genders then judges. The remaining functions work on
 * their own and share no state. Limits are counted in characters but strings are cut at byte
 * offsets, so each limit is converted before a cut.
 */
#include "storyreaders/pronoun_linker.hpp"

#include <algorithm>
#include <unordered_set>

#include "storyreaders/reader_helpers.hpp"
#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "pattern/patterns.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::storyreaders {

namespace {

// A title alone reaches MIN_VOTES, while pronouns need three votes. One title against one contrary
// pronoun gives 3 of 4, or 0.75, which is below MIN_SHARE and leaves the name undecided.
constexpr std::uint32_t TITLE_VOTE = 3;
constexpr std::uint32_t PRONOUN_VOTE = 1;
constexpr std::uint32_t MIN_VOTES = 3;
constexpr float MIN_SHARE = 0.8F;

// Entries must be spelled as normalize_word returns the first word of a mention, or they will not
// match.
const std::unordered_set<std::string>& female_titles()
{
    static const std::unordered_set<std::string>& words = *new const std::unordered_set<std::string>(pattern::split_words(
        "ms mrs miss lady aunt madam queen madame mother sister duchess princess countess mademoiselle"));
    return words;
}

const std::unordered_set<std::string>& male_titles()
{
    static const std::unordered_set<std::string>& words = *new const std::unordered_set<std::string>(pattern::split_words(
        "mr dr sir lord king duke uncle count prince father captain colonel brother monsieur"));
    return words;
}

std::size_t byte_at_char(std::string_view text, std::size_t chars)
{
    return core::to_size(core::advance_chars(text, core::ByteOffset{0}, chars));
}

// The window after a mention: 400 characters, ending after the second sentence end inside it.
std::string_view vote_window(std::string_view text, const NameMention& mention)
{
    // The name's length is counted in characters from the mention's byte offset, as the cut needs
    // a byte position in text.
    const core::ByteOffset end = core::advance_chars(text, core::ByteOffset{mention.start}, char_count(mention.name));
    const std::size_t from = core::to_size(end);
    const std::size_t to = core::to_size(core::advance_chars(text, end, LINKER_VOTE_WINDOW_CHARS));
    std::string_view window = text.substr(from, to - from);
    // The ends are offsets within the window. With fewer than two, the window keeps its full
    // length.
    const std::vector<std::size_t> ends = collect_match_ends(linker_sentence_end_pattern(), window);
    if (ends.size() >= 2)
        window = window.substr(0, ends[1]);
    return window;
}

}

// Votes are filed under linker_name_key, not the mention as written, so mentions with the same key
// add up.
void add_gender_vote(const std::vector<std::string_view>& single_words, GenderTally& tally, std::string_view mention,
                     LinkerGender gender, std::uint32_t weight)
{
    const std::string_view key = linker_name_key(mention, single_words);
    auto it = tally.find(key);
    if (it == tally.end())
        it = tally.emplace(std::string(key), std::pair<std::uint32_t, std::uint32_t>{0, 0}).first;
    (gender == LinkerGender::male ? it->second.first : it->second.second) += weight;
}

// 4 male votes and 1 female give 0.8 and pass; 3 and 1 do not. The minimum also keeps the sum from
// being zero in the division.
LinkerGenders decide_name_genders(const GenderTally& tally)
{
    LinkerGenders out;
    for (const auto& [name, votes] : tally) {
        const auto [male, female] = votes;
        const std::uint32_t sum = male + female;
        if (sum < MIN_VOTES)
            continue;
        const float share = static_cast<float>(std::max(male, female)) / static_cast<float>(sum);
        // A tie has a share of 0.5 and cannot get here, so this comparison simply names the larger
        // side.
        if (share >= MIN_SHARE)
            out.emplace(name, female >= male);
    }
    return out;
}

LinkerGenders gather_linker_names(std::string_view text)
{
    const std::vector<NameMention> mentions = extract_names(text, text.size());
    // Needs all mentions, so it is done before the first vote: the keys depend on this list.
    const std::vector<std::string_view> single = single_word_names(mentions);
    GenderTally tally;
    for (const NameMention& mention : mentions) {
        const std::string first = normalize_word(std::string_view(mention.name).substr(0, mention.name.find(' ')));
        if (female_titles().contains(first))
            add_gender_vote(single, tally, mention.name, LinkerGender::female, TITLE_VOTE);
        else if (male_titles().contains(first))
            add_gender_vote(single, tally, mention.name, LinkerGender::male, TITLE_VOTE);
        const std::string_view window = vote_window(text, mention);
        const auto caps = linker_pronoun_pattern().captures_at(window);
        if (!caps)
            continue;
        const std::string word = pattern::unicode_lower(pattern::js_capture_text(*caps, window, 1));
        // Any other captured word counts as female, so a pronoun added to the pattern must be
        // sorted here too.
        const bool male = word == "he" || word == "him" || word == "his" || word == "himself";
        add_gender_vote(single, tally, mention.name, male ? LinkerGender::male : LinkerGender::female, PRONOUN_VOTE);
    }
    return decide_name_genders(tally);
}

std::string linker_preceding_text(std::string_view text)
{
    const std::string_view trimmed = core::trim_unicode_white(text);
    const std::size_t count = char_count(trimmed);
    if (count <= LINKER_PRECEDING_CHARS)
        return std::string(trimmed);
    // The search starts one character ahead of the last 800, so a break just before them is found
    // as well. With 1000 characters it starts at 199.
    const std::size_t from = byte_at_char(trimmed, count - LINKER_PRECEDING_CHARS - 1);
    if (const auto brk = linker_sentence_break_pattern().find_at(trimmed, from))
        return std::string(trimmed.substr(brk->end));
    // With no sentence break the tail may begin inside a word, so everything through its first
    // space is dropped; a tail without spaces is kept whole.
    const std::string_view tail = trimmed.substr(byte_at_char(trimmed, count - LINKER_PRECEDING_CHARS));
    const std::size_t space = tail.find(' ');
    return std::string(space == std::string_view::npos ? tail : tail.substr(space + 1));
}

// Offsets are bytes, with start <= end. In "Anna saw her" the span (9, 12) gives "Anna saw
// [[her]]".
std::string linker_join_spans(std::string_view text, std::size_t start, std::size_t end,
                              std::vector<std::pair<std::size_t, std::size_t>> spans)
{
    std::sort(spans.begin(), spans.end());
    std::string out;
    std::size_t cursor = start;
    for (const auto& [from, to] : spans) {
        // cursor begins at start and moves past each marked span, so one test rejects both spans
        // that begin too early and overlapping ones.
        if (to > end || from < cursor)
            continue;
        out.append(text.substr(cursor, from - cursor)).append("[[").append(text.substr(from, to - from)).append("]]");
        cursor = to;
    }
    out.append(text.substr(cursor, end - cursor));
    return out;
}

std::string linker_context(std::string_view before, std::string_view pronoun, std::string_view after)
{
    const std::size_t before_chars = char_count(before);
    if (before_chars > LINKER_CONTEXT_BEFORE_CHARS) {
        before = before.substr(byte_at_char(before, before_chars - LINKER_CONTEXT_BEFORE_CHARS));
        if (const std::size_t space = before.find(' '); space != std::string_view::npos)
            before = before.substr(space + 1);
    }
    if (char_count(after) > LINKER_CONTEXT_AFTER_CHARS) {
        after = after.substr(0, byte_at_char(after, LINKER_CONTEXT_AFTER_CHARS));
        // A space at position 0 is no place to cut, since nothing would remain; the possibly
        // broken word is kept then.
        if (const std::size_t space = after.rfind(' '); space != std::string_view::npos && space > 0)
            after = after.substr(0, space);
    }
    std::string out(before);
    out.append("«").append(pronoun).append("»").append(after);
    return out;
}

}
