/*
 * Cuts a passage into sentences and quotations and turns them into records that each carry a
 * narrative mode. classify_passage_sentences drives the work: both splits run over the same text
 * and give byte spans in text order, then one walk pairs each sentence with the quotations that
 * overlap it. A sentence without quotations becomes one record; otherwise its quoted parts and the
 * narration around them are recorded apart. The flashback flag carries over from sentence to
 * sentence, so they must be taken in order. Outside the manuscript group the word patterns are
 * skipped.
 */
#include "continuity/text/sentences.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "storyreaders/reader.hpp"
#include "storyreaders/reader_helpers.hpp"
#include "continuity/text/text_hash.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::continuity {

namespace {

using pattern::Regex;
using pattern::RegexPtr;

// Held once per process; each is also in the shared cache under its flags and source.
#define MIREFOLD_SENTENCE_PATTERN(name, flags, source)                                            \
    const Regex& name()                                                                           \
    {                                                                                             \
        static const RegexPtr& re = *new const RegexPtr(pattern::cached_js_regex(source, flags)); \
        return *re;                                                                               \
    }

// The lookahead wants white space or the end of the text after the marks, so "3.5" holds no
// sentence end and "Wait... no" holds one, three marks long. Closing quotes and brackets are
// checked but left out of the match; passage_sentence_spans adds them. A run of line breaks ends a
// sentence by itself, as after a heading with no full stop.
MIREFOLD_SENTENCE_PATTERN(sentence_end_pattern, "u", R"re([.!?]+(?=(?:["”'’)\]]+)?(?:\s|$))|\n+)re")
MIREFOLD_SENTENCE_PATTERN(last_word_pattern, "u", R"re(\b(\p{L}+)$)re")
MIREFOLD_SENTENCE_PATTERN(title_word_pattern, "i",
                          R"re(^(?:Mr|Mrs|Ms|Miss|Dr|St|Capt|Prof|Gen|Col|Lt|Sgt|Jr|Sr|Lady|Lord|Sir)$)re")
MIREFOLD_SENTENCE_PATTERN(closing_marks_pattern, "u", R"re(^(?:["”'’)\]]+))re")
MIREFOLD_SENTENCE_PATTERN(present_time_pattern, "iu",
                          R"re(^(?:Now,|Back in the present|In the present|Returning to the present))re")
MIREFOLD_SENTENCE_PATTERN(flashback_marker_pattern, "iu", FLASHBACK_MARKER_SOURCE)
MIREFOLD_SENTENCE_PATTERN(end_quote_marks_pattern, "u", R"re(^["“'‘]+|["”'’]+$)re")
MIREFOLD_SENTENCE_PATTERN(end_punctuation_pattern, "u", R"re(^[,.;:—–\s]+|[,.;:—–\s]+$)re")
MIREFOLD_SENTENCE_PATTERN(speech_verb_first_pattern, "iu",
                          R"re(^(?:said|says|asked|replied|whispered|shouted|murmured|answered|told|added|continued|lied)\b)re")
MIREFOLD_SENTENCE_PATTERN(relative_word_pattern, "iu", R"re(\b(?:who|which|though|while|because)\b)re")
MIREFOLD_SENTENCE_PATTERN(speech_tag_pattern, "u",
                          R"re(^[A-Z][\p{L}'’-]*(?:\s+[A-Z][\p{L}'’-]*){0,2}\s+(?:said|says|asked|replied|whispered|answered|lied|murmured)\.?$)re")
MIREFOLD_SENTENCE_PATTERN(lie_words_pattern, "iu",
                          R"re(\b(?:lied|lying|fibbed|spoke falsely|said falsely|knew it was a lie|knowing it was untrue|bluffed|fabricated the story|pretended not to)\b)re")
MIREFOLD_SENTENCE_PATTERN(reported_words_pattern, "iu",
                          R"re(\b(?:said|says|say|told|heard|believ\w*|thought|claimed|claims that|according to|rumou?rs?|people say|they say|others say|folk say|whispered|insisted)\b)re")
MIREFOLD_SENTENCE_PATTERN(hypothetical_words_pattern, "iu",
                          R"re(\b(?:if|whether|perhaps|maybe|might|could|suppos\w*|allegedly|apparently|pretend\w*|dream\w*|imagin\w*|not true|untrue|false that|rumou?rs?|what if|as though|as if)\b)re")
#undef MIREFOLD_SENTENCE_PATTERN

bool is_white_space(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// The numeric type covers more than decimal digits: a fraction such as ½ counts too, so a mark
// before one is still read as an apostrophe.
bool is_alphanumeric(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The code point just before byte `pos`, or nothing at the start of the text.
std::optional<char32_t> char_before(std::string_view text, std::size_t pos)
{
    if (pos == 0)
        return std::nullopt;
    // pos - 1 may fall inside a multi-byte character, so it is moved back to that character's
    // first byte: after a three-byte dash at the start, byte 2 goes back to 0.
    std::size_t at = core::floor_char_boundary(text, pos - 1);
    return core::decode_utf8(text, at);
}

// pos is a copy here: decode_utf8 moves the position it is given past the character, and the
// caller's own must stay put.
std::optional<char32_t> char_at(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return std::nullopt;
    return core::decode_utf8(text, pos);
}

// The mark sits at `at`, and `after` is the first byte past it. It opens a quotation only with a
// gap or opening punctuation before it and text directly after it, so the mark in "dogs' tails"
// opens nothing.
bool opens_single_quotation(std::string_view text, std::size_t at, std::size_t after)
{
    const auto before = char_before(text, at);
    const bool open_before = !before || is_white_space(*before) ||
                             std::u32string_view(U"([—–:-").find(*before) != std::u32string_view::npos;
    const auto next = char_at(text, after);
    return open_before && next && !is_white_space(*next);
}

// The end of the single quotation opened just before `from`, or nothing when a line break or the
// end of the text comes first. Marks followed by a letter or digit are apostrophes inside words.
std::optional<std::size_t> single_quotation_end(std::string_view text, std::size_t from)
{
    for (std::size_t pos = from; pos < text.size();) {
        const char32_t c = core::decode_utf8(text, pos);
        if (c == U'\n')
            return std::nullopt;
        if (c != U'\'' && c != U'\u2019')
            continue;
        // Decoding has already moved pos past the mark, so the returned end includes it. In 'Don't
        // go,' the first inner mark is followed by t and skipped; the one after the comma closes.
        const auto next = char_at(text, pos);
        if (!next || !is_alphanumeric(*next))
            return pos;
    }
    return std::nullopt;
}

// Copies the text between matches, then the tail after the last one. Matches must come in text
// order without overlap, or m.start - last would wrap. For the four bytes of "Go" with its quote
// marks, the matches are [0,1) and [3,4), which leaves Go.
std::string remove_matches(const Regex& re, std::string_view text)
{
    std::string out;
    std::size_t last = 0;
    for (const Span& m : re.find_all(text)) {
        out.append(text.substr(last, m.start - last));
        last = m.end;
    }
    out.append(text.substr(last));
    return out;
}

std::string trimmed(std::string_view text)
{
    return std::string(core::trim_unicode_white(text));
}

// Needs start <= end and start <= text.size(): substr throws on a start past the end, and end -
// start would wrap if they were swapped.
std::string_view slice(std::string_view text, std::size_t start, std::size_t end)
{
    return text.substr(start, end - start);
}

// The longest title word has four characters, so the last word is read from the five characters
// before the full stop (the fifth decides the word boundary), not from the whole sentence so far,
// which a run of titles ("Mr. Mr. Mr. ...") makes as long as the passage.
constexpr std::size_t TITLE_TAIL_CHARS = 5;

// Tells whether the word touching the full stop is a title, in any letter case. For "met Capt."
// the tail is " Capt" and the word is Capt, so the stop ends nothing. Without letters right before
// the stop the word is empty and matches no title.
bool full_stop_after_title(std::string_view text, std::size_t start, std::size_t stop)
{
    std::size_t from = stop;
    for (std::size_t n = 0; n < TITLE_TAIL_CHARS && from > start; ++n)
        from = core::floor_char_boundary(text, from - 1);
    const std::string_view before = slice(text, from, stop);
    const auto caps = pattern::js_captures(last_word_pattern(), before);
    const std::string_view word = caps ? pattern::js_capture_text(*caps, before, 1) : std::string_view();
    return pattern::js_is_match(title_word_pattern(), word);
}

// What the walk over a passage hands to its records. narration and unreliable stay fixed for the
// passage, while flashback and index change as the walk moves on.
struct SentenceState {
    NarrativeMode narration;
    bool flashback;
    bool unreliable;
    std::uint64_t index;
};

// Leaves mode, text and offsets to the caller. All pieces of one sentence start from here and so
// share its index and flags.
SentenceRecord base_record(const SentenceState& state)
{
    SentenceRecord record;
    record.index = state.index;
    record.flashback = state.flashback;
    record.unreliable = state.unreliable;
    return record;
}

// t is the trimmed sentence but span is untrimmed, so the stored byte range can be longer than the
// stored text.
void add_plain_sentence(std::vector<SentenceRecord>& out, const SentenceState& state, const std::string& t, Span span)
{
    SentenceRecord record = base_record(state);
    record.lie = pattern::js_is_match(lie_words_pattern(), t);
    record.hypothetical = t.find('?') != std::string::npos || pattern::js_is_match(hypothetical_words_pattern(), t);
    // Hedges win over reports: "She said it might rain" holds both kinds of word and becomes
    // hypothetical, not reported_thought. The lie flag is set apart from this and leaves the mode
    // alone.
    if (record.hypothetical)
        record.mode = NarrativeMode::hypothetical;
    else if (pattern::js_is_match(reported_words_pattern(), t))
        record.mode = NarrativeMode::reported_thought;
    else
        record.mode = state.narration;
    record.text = t;
    record.sentence = t;
    record.start = span.start;
    record.end = span.end;
    out.push_back(std::move(record));
}

// A stretch of narration around quotations is kept only when it says something of its own: not a
// speech tag, not a question, report or hedge, and at least three words.
bool gap_is_readable(const std::string& text)
{
    if (text.empty() || models::collect_name_words(text).size() < 3)
        return false;
    // A relative word saves a gap that opens with a speech verb: "asked Tom, who limped badly"
    // passes, "asked Tom very quietly" does not. With "said" in place of "asked", the
    // reported-word test below would still drop it.
    if (pattern::js_is_match(speech_verb_first_pattern(), text) && !pattern::js_is_match(relative_word_pattern(), text))
        return false;
    // Catches a tag that puts the name first, such as "Tom Reed asked", three words long though it
    // is.
    if (pattern::js_is_match(speech_tag_pattern(), text) || text.find('?') != std::string::npos)
        return false;
    return !pattern::js_is_match(reported_words_pattern(), text) &&
           !pattern::js_is_match(hypothetical_words_pattern(), text);
}

// Pushes the quotations first and the readable gaps after them, so start offsets need not rise
// within a sentence. The quotations must be in text order and overlap span, as the caller picks
// them.
void add_quoted_sentence(std::vector<SentenceRecord>& out, const SentenceState& state, std::string_view text,
                         const std::string& t, Span span, const std::vector<Span>& quotations)
{
    std::vector<Span> cut;
    std::vector<Span> gaps;
    std::size_t at = span.start;
    for (const Span& q : quotations) {
        // A quotation may run over several sentences, so it is cut to this one. In the text "Stop.
        // Turn back," said Tom. the quotation is [0,18) and the second sentence [6,28), which
        // gives the cut [6,18) and the gap [18,28).
        const Span c{std::max(q.start, span.start), std::min(q.end, span.end)};
        if (c.start > at)
            gaps.push_back({at, c.start});
        cut.push_back(c);
        at = std::max(at, c.end);
    }
    if (span.end > at)
        gaps.push_back({at, span.end});
    std::string narration;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        // Keeps the words on either side of a quotation apart once it is taken out.
        if (i > 0)
            narration += ' ';
        narration.append(slice(text, gaps[i].start, gaps[i].end));
    }
    narration = trimmed(narration);
    // Lie words count both around and inside the quotations, and the one result holds for every
    // quotation in the sentence.
    const bool lie = pattern::js_is_match(lie_words_pattern(), narration) || pattern::js_is_match(lie_words_pattern(), t);
    const NarrativeMode quotation_mode = lie ? NarrativeMode::character_lie : NarrativeMode::dialogue;
    for (const Span& c : cut) {
        SentenceRecord record = base_record(state);
        record.text = trimmed(remove_matches(end_quote_marks_pattern(), slice(text, c.start, c.end)));
        if (record.text.empty())
            continue;
        // A lie outranks a question or a hedge in the mode, but the hypothetical flag is set all
        // the same: a question in a sentence with a lie word gets character_lie and hypothetical =
        // true.
        if (record.text.find('?') != std::string::npos) {
            record.hypothetical = true;
            record.mode = lie ? NarrativeMode::character_lie : NarrativeMode::hypothetical;
        } else {
            record.hypothetical = pattern::js_is_match(hypothetical_words_pattern(), record.text);
            record.mode = record.hypothetical && !lie ? NarrativeMode::hypothetical : quotation_mode;
        }
        record.quoted = true;
        record.lie = lie;
        record.sentence = t;
        // All gaps joined, even those too short for a record of their own below; empty when
        // quotations fill the sentence.
        record.attribution = narration;
        record.start = c.start;
        record.end = c.end;
        out.push_back(std::move(record));
    }
    for (const Span& g : gaps) {
        // Only the text loses its outer punctuation; start and end still cover the whole gap.
        std::string gap = trimmed(remove_matches(end_punctuation_pattern(), slice(text, g.start, g.end)));
        if (!gap_is_readable(gap))
            continue;
        SentenceRecord record = base_record(state);
        record.text = std::move(gap);
        // gap_is_readable has already turned away questions, reports and hedges, so the passage's
        // own mode stands.
        record.mode = state.narration;
        record.sentence = t;
        record.start = g.start;
        record.end = g.end;
        out.push_back(std::move(record));
    }
}

// Each span gives one record, so index is also the position in the result. The flags keep the
// defaults of SentenceRecord.
std::vector<SentenceRecord> author_records(std::string_view text, const std::vector<Span>& spans)
{
    std::vector<SentenceRecord> out;
    out.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        SentenceRecord record;
        record.text = trimmed(slice(text, spans[i].start, spans[i].end));
        record.mode = NarrativeMode::author_record;
        record.index = i;
        record.start = spans[i].start;
        record.end = spans[i].end;
        out.push_back(std::move(record));
    }
    return out;
}

}

std::string_view narrative_mode_label(NarrativeMode mode)
{
    switch (mode) {
    case NarrativeMode::narration: return "narration";
    case NarrativeMode::unreliable_narration: return "unreliable_narration";
    case NarrativeMode::dialogue: return "dialogue";
    case NarrativeMode::character_lie: return "character_lie";
    case NarrativeMode::hypothetical: return "hypothetical";
    case NarrativeMode::reported_thought: return "reported_thought";
    case NarrativeMode::author_record: return "author_record";
    }
    // Reached only by a value outside the listed modes.
    return "narration";
}

// A double quotation closes with the mark of its own kind, straight or curly. pos then jumps past
// the close, so marks nested inside are not reported and spans never overlap.
std::vector<Span> split_quoted_spans(std::string_view text)
{
    std::vector<Span> spans;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = core::decode_utf8(text, pos);
        if (c == U'"' || c == U'\u201C') {
            const std::string_view close = c == U'"' ? "\"" : "\u201D";
            const std::size_t end = text.find(close, pos);
            if (end == std::string_view::npos) {
                spans.push_back({at, text.size()});
                break;
            }
            pos = end + close.size();
            spans.push_back({at, pos});
        } else if ((c == U'\'' || c == U'\u2018') && opens_single_quotation(text, at, pos)) {
            // Without a closing mark there is no span, and the scan goes on just after the opening
            // one, unlike the double quotation above.
            if (const auto end = single_quotation_end(text, pos)) {
                spans.push_back({at, *end});
                pos = *end;
            }
        }
    }
    return spans;
}

std::vector<Span> passage_sentence_spans(std::string_view text)
{
    std::vector<Span> spans;
    std::size_t start = 0;
    auto record = [&](std::size_t end) {
        if (!core::trim_unicode_white(slice(text, start, end)).empty())
            spans.push_back({start, end});
        // Moves on even when the piece was blank: in "A.\nB." the line break forms a piece of its
        // own, is dropped, and the next sentence starts at byte 3.
        start = end;
    };
    const std::vector<Span> ends = sentence_end_pattern().find_all(text);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const Span m = ends[i];
        if (m.start < start)
            continue;
        // start stays where it is, so "Dr. Lee left." comes out as one span.
        if (text[m.start] == '.' && full_stop_after_title(text, start, m.start))
            continue;
        std::size_t end = m.end;
        // No closing mark can begin a sentence end, so their run stops before the next one: reading
        // up to it, not the whole rest of the text, keeps the walk linear.
        const std::size_t next = i + 1 < ends.size() ? ends[i + 1].start : text.size();
        // marks->end counts from `end`, where the slice begins: after the eight bytes of He left.
        // one closing quote moves the end to 9.
        if (const auto marks = closing_marks_pattern().find_at(slice(text, end, next)))
            end += marks->end;
        record(end);
    }
    // Words after the last sentence end still form a sentence.
    if (start < text.size())
        record(text.size());
    return spans;
}

std::string utf16_text_key(std::string_view text)
{
    std::uint32_t h1 = FNV_OFFSET_BASIS;
    std::uint32_t h2 = 0x5AD1E806u;
    std::uint64_t units = 0;
    for_each_utf16_unit(text, [&](char16_t u) {
        ++units;
        h1 = (h1 ^ u) * FNV_PRIME;
        // The shift reads h2 as it was before this unit, because the right side is evaluated
        // before the assignment. Splitting this into two steps would give other keys for the same
        // text.
        h2 = ((h2 ^ u) * FNV_PRIME) ^ (h2 >> 15);
    });
    // The count is hexadecimal too: 255 units put ff in front, and an empty text gives
    // 0:811c9dc5:5ad1e806.
    return fmt::format("{:x}:{:x}:{:x}", units, h1, h2);
}

bool cached_js_is_match(std::string_view source, std::string_view text)
{
    return pattern::js_is_match(*pattern::cached_js_regex(source, "iu"), text);
}

std::vector<SentenceRecord> classify_passage_sentences(std::string_view plain_text, std::string_view group,
                                                       bool flashback, bool unreliable)
{
    const std::vector<Span> spans = passage_sentence_spans(plain_text);
    if (group != GROUP_MANUSCRIPT)
        return author_records(plain_text, spans);
    // Searched over the whole passage, since a quotation can open in one sentence and close in a
    // later one.
    const std::vector<Span> quotations = split_quoted_spans(plain_text);
    SentenceState state{unreliable ? NarrativeMode::unreliable_narration : NarrativeMode::narration, flashback,
                        unreliable, 0};
    std::vector<SentenceRecord> out;
    out.reserve(spans.size());
    std::size_t first_quotation = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span span = spans[i];
        const std::string t = trimmed(slice(plain_text, span.start, span.end));
        // A flashback lasts until a present-time opening, which restores the passage's own flag
        // rather than false. The flashback marker is tested second, so it wins in a sentence that
        // has both.
        if (pattern::js_is_match(present_time_pattern(), t))
            state.flashback = flashback;
        if (pattern::js_is_match(flashback_marker_pattern(), t))
            state.flashback = true;
        state.index = i;
        // Quotations and sentences both run in text order, so the walk over quotations only advances.
        while (first_quotation < quotations.size() && quotations[first_quotation].end <= span.start)
            ++first_quotation;
        // first_quotation stays on a quotation until a sentence starts at or past its end. The
        // loop below looks ahead from there without moving it, so a long quotation is found again
        // for the next sentence.
        std::vector<Span> inside;
        for (std::size_t q = first_quotation; q < quotations.size() && quotations[q].start < span.end; ++q)
            if (quotations[q].end > span.start)
                inside.push_back(quotations[q]);
        if (inside.empty())
            add_plain_sentence(out, state, t, span);
        else
            add_quoted_sentence(out, state, plain_text, t, span, inside);
    }
    return out;
}

}
