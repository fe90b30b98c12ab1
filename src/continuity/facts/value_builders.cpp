/*
 * Turns phrases matched in story text into EntityRef values and normalized keys, so that facts
 * worded differently can be compared. Dates go through parse_date_value, which tries calendar
 * date, story day and year in that order; parse_season_value runs it on a captured year and then
 * rewrites the key. Calendar dates and years carry a sortable year-month-day number in start and
 * end, while story days carry their plain count. Colours, roles and actions are reduced to word
 * tokens first and then passed through small word tables. The helpers at the top keep no state
 * between calls.
 */
#include "continuity/facts/value_builders.hpp"

#include <unicode/ustring.h>

#include <charconv>

#include "storyreaders/reader.hpp"
#include "continuity/facts/fact_patterns.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

using pattern::Captures;
using pattern::Span;

// Collects the match spans first and then copies the text between them, so replacements are never
// searched again. The spans must be ascending and must not overlap, since each gap is measured
// from the end of the previous match. Without a match the text comes back unchanged.
std::string replace_matches(const pattern::Regex& re, std::string_view text, std::string_view replacement, bool all)
{
    std::vector<Span> spans;
    if (all)
        spans = re.find_all(text);
    else if (const auto caps = pattern::js_captures(re, text))
        spans.push_back(*(*caps)[0]);
    std::string out;
    std::size_t copied = 0;
    for (const Span& span : spans) {
        out.append(text.substr(copied, span.start - copied)).append(replacement);
        copied = span.end;
    }
    out.append(text.substr(copied));
    return out;
}

// The whole text has to be a number that fits 64 bits: empty text, trailing characters ("12a") and
// overflow all give nothing instead of a partial value.
std::optional<std::int64_t> decimal(std::string_view digits)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

bool leap_year(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must already be known to be 1 to 12, because it indexes the table; calendar_date tests
// it before calling. February has 29 days in 2000 and 2024 but 28 in 1900.
std::int64_t month_length(std::int64_t y, std::int64_t m)
{
    static constexpr std::int64_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap_year(y) ? 29 : lengths[m - 1];
}

// Days from 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // Years are counted from March here, so January and February belong to the year before and the
    // leap day falls at the end. For 1970-01-01 this gives y = 1969, era 4 and yoe 369.
    y -= m <= 2 ? 1 : 0;
    // Integer division rounds toward zero, so negative years are shifted by 399 to round down.
    // That keeps yoe within 0 to 399: y = -1 gives era -1 and yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Zero-based day of the March-based year: March counts as month 0 and January as month 10, so
    // 1 January is (153 * 10 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146,097 days, and the last constant moves day 0 to 1970-01-01: 4 *
    // 146,097 + 135,080 - 719,468 = 0.
    return era * 146'097 + doe - 719'468;
}

std::string group_string(const Captures& caps, std::string_view text, std::size_t group)
{
    return std::string(pattern::js_capture_text(caps, text, group));
}

std::optional<EntityRef> calendar_date(std::string_view phrase, const Captures& caps)
{
    const auto y = decimal(group_string(caps, phrase, 1));
    const auto m = decimal(group_string(caps, phrase, 2));
    const auto d = decimal(group_string(caps, phrase, 3));
    // The order matters: the month range is tested before month_length uses it. A day that the
    // month lacks, such as 30 February, gives nothing.
    if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > month_length(*y, *m))
        return std::nullopt;
    EntityRef ref = entity_ref_new("date:" + std::string(phrase), phrase);
    // Packs the date into one number that sorts in calendar order: 850-03-12 becomes 8500312. A
    // single day starts and ends on the same number.
    ref.start = *y * 10'000 + *m * 100 + *d;
    ref.end = ref.start;
    ref.year = *y;
    ref.day_index = days_from_civil(*y, *m, *d);
    return ref;
}

// Start, end and day_index hold the story's own day count, not a calendar number. The relative_day
// flag tells them apart: Day 3 and 1970-01-04 both have day_index 3.
EntityRef story_day(std::int64_t n)
{
    EntityRef ref = entity_ref_new("day:" + std::to_string(n), "Day " + std::to_string(n));
    ref.start = n;
    ref.end = n;
    ref.day_index = n;
    ref.relative_day = true;
    return ref;
}

std::optional<EntityRef> year_value(std::string_view phrase, const Captures& caps)
{
    const auto n = decimal(group_string(caps, phrase, 1));
    if (!n || *n < 1)
        return std::nullopt;
    std::string era = pattern::unicode_lower(group_string(caps, phrase, 2));
    // Years before the era are stored astronomically, with no gap at zero: 1 BC is 0 and 44 BC is
    // -43. The search for "bc" also accepts "bce", and it needs the lowercased text.
    const std::int64_t y = era.find("bc") != std::string::npos ? 1 - *n : *n;
    EntityRef ref = entity_ref_new("year:" + std::to_string(y), phrase);
    // A year covers 1 January to 31 December, so 850 runs from 8500101 to 8501231 and a packed
    // date within that year falls inside the range.
    ref.start = y * 10'000 + 101;
    ref.end = y * 10'000 + 1'231;
    ref.year = y;
    return ref;
}

std::optional<EntityRef> colour_value(std::string_view text, std::span<const WordPair> substitutions)
{
    std::string key = pattern::word_tokens(text);
    if (key.empty())
        return std::nullopt;
    // The whole key has to equal a table word, so "dark golden" stays as it is. Stopping at the
    // first hit means a replacement is not replaced in turn. The title keeps the writer's own
    // wording.
    for (const auto& [from, to] : substitutions)
        if (key == from) {
            key = to;
            break;
        }
    return entity_ref_from_key(std::move(key), core::trim_unicode_white(text));
}

std::string encode(std::u16string_view units)
{
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        // A high surrogate takes the next unit with it, and the extra increment keeps that unit
        // from being encoded again: D83D DE00 becomes U+1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size())
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        core::append_utf8(out, cp);
    }
    return out;
}

// The full case mapping of one character, as UTF-8.
std::string mapped(char32_t cp, bool upper)
{
    char16_t in[2];
    int32_t length = 0;
    // ICU reads UTF-16, so a character above U+FFFF has to be passed as a surrogate pair.
    if (cp > 0xFFFF) {
        in[length++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        in[length++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        in[length++] = static_cast<char16_t>(cp);
    }
    // A full mapping can be longer than its input ("ß" becomes "SS"), hence the room for several
    // units. If ICU reports a failure, the character is returned unmapped.
    char16_t out[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = upper ? u_strToUpper(out, 8, in, length, "", &status) : u_strToLower(out, 8, in, length, "", &status);
    if (U_FAILURE(status))
        return encode(std::u16string_view(in, static_cast<std::size_t>(length)));
    return encode(std::u16string_view(out, static_cast<std::size_t>(n)));
}

bool single_character(std::string_view text)
{
    return !text.empty() && core::utf8_char_length(text, 0) == text.size();
}

}

std::string replace_first_match(const pattern::Regex& re, std::string_view text, std::string_view replacement)
{
    return replace_matches(re, text, replacement, false);
}

std::string replace_every_match(const pattern::Regex& re, std::string_view text, std::string_view replacement)
{
    return replace_matches(re, text, replacement, true);
}

std::optional<EntityRef> parse_date_value(std::string_view text)
{
    const std::string_view phrase = core::trim_unicode_white(text);
    if (phrase.empty())
        return std::nullopt;
    // A phrase in calendar form is settled here: if its date does not exist, the result is nothing
    // and the later patterns are not tried. A day label below 1, by contrast, falls through to the
    // year pattern.
    if (const auto caps = pattern::js_captures(iso_date_pattern(), phrase))
        return calendar_date(phrase, *caps);
    if (const auto caps = pattern::js_captures(day_label_pattern(), phrase)) {
        const auto n = decimal(group_string(*caps, phrase, 1));
        if (n && *n >= 1)
            return story_day(*n);
    }
    if (const auto caps = pattern::js_captures(year_era_pattern(), phrase))
        return year_value(phrase, *caps);
    return std::nullopt;
}

std::optional<EntityRef> parse_season_value(std::string_view text)
{
    const auto caps = pattern::js_captures(trailing_year_pattern(), text);
    std::optional<EntityRef> year = parse_date_value(caps ? pattern::js_capture_text(*caps, text, 1) : "");
    if (!year)
        return std::nullopt;
    const std::string_view phrase = core::trim_unicode_white(text);
    // The key is lowercased before the patterns run, and whitespace runs are collapsed last so
    // that gaps left by the earlier steps do not split equal seasons.
    std::string key = pattern::unicode_lower(phrase);
    key = replace_first_match(leading_the_pattern(), key, "");
    key = replace_first_match(of_separator_pattern(), key, " ");
    key = replace_every_match(whitespace_run_pattern(), key, " ");
    // Only key and title change. The reference keeps the range of the parsed year, so a summer of
    // 850 still spans 8500101 to 8501231.
    year->key = "season:" + key;
    year->title = phrase;
    return year;
}

std::optional<EntityRef> eye_colour_value(std::string_view text)
{
    static constexpr WordPair substitutions[] = {{"golden", "gold"}, {"gray", "grey"}};
    return colour_value(text, substitutions);
}

// Differs from the eye table on purpose-bearing words: "golden" means "blonde" for hair but "gold"
// for eyes, so the two tables cannot be merged.
std::optional<EntityRef> hair_colour_value(std::string_view text)
{
    static constexpr WordPair substitutions[] = {{"golden", "blonde"}, {"blond", "blonde"}, {"gray", "grey"}};
    return colour_value(text, substitutions);
}

std::string replace_listed_words(std::string_view text, std::span<const WordPair> table)
{
    std::string out(text);
    // The words enter the pattern unescaped, so a table must not hold regex metacharacters. The
    // word boundaries keep "mages" from matching inside "images". Because pairs run in sequence, a
    // replacement that is also a later table word would be replaced again.
    for (const auto& [word, replacement] : table)
        out = replace_every_match(*pattern::cached_js_regex("\\b" + std::string(word) + "\\b", ""), out, replacement);
    return out;
}

std::string role_key(std::string_view text)
{
    static constexpr WordPair plurals[] = {
        {"mages", "mage"},         {"wizards", "wizard"},     {"priests", "priest"}, {"priestesses", "priestess"},
        {"knights", "knight"},     {"wardens", "warden"},     {"channelers", "channeler"},
        {"sorcerers", "sorcerer"}, {"healers", "healer"},     {"mortals", "mortal"}, {"initiates", "initiate"},
    };
    return std::string(core::trim_unicode_white(replace_listed_words(pattern::word_tokens(text), plurals)));
}

// The leading marker goes first, then the verbs, then the articles, and the trim removes spaces
// left at the ends. Inflections come from a fixed list, not a stemming rule, so an unlisted form
// keeps its ending.
std::string normalize_action_key(std::string_view text)
{
    static constexpr WordPair verbs[] = {
        {"cast", "cast"},         {"casts", "cast"},       {"casting", "cast"},   {"opened", "open"},
        {"opens", "open"},        {"opening", "open"},     {"wielded", "wield"},  {"wields", "wield"},
        {"wielding", "wield"},    {"used", "use"},         {"uses", "use"},       {"using", "use"},
        {"crossed", "cross"},     {"crosses", "cross"},    {"entered", "enter"},  {"enters", "enter"},
        {"channeled", "channel"}, {"channelled", "channel"}, {"summoned", "summon"}, {"summons", "summon"},
    };
    std::string key = replace_first_match(leading_to_pattern(), pattern::word_tokens(text), "");
    key = replace_every_match(article_pattern(), replace_listed_words(key, verbs), "");
    return std::string(core::trim_unicode_white(key));
}

bool attribute_cue_matches(std::string_view attribute, std::string_view text)
{
    const pattern::Regex* cue = attribute_cue_pattern(attribute);
    return cue == nullptr || pattern::js_is_match(*cue, text);
}

std::string caseless_char_pattern(std::string_view text)
{
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        // Decoding moves pos past the character, which is what advances the loop; start remembers
        // where its bytes began.
        const char32_t cp = core::decode_utf8(text, pos);
        const std::string lower = mapped(cp, false);
        const std::string upper = mapped(cp, true);
        // Only a one-to-one case pair becomes an alternation: "Al" gives (?:a|A)(?:l|L). Digits
        // have no second form and "ß" has a two-letter upper case, so both are kept literally,
        // with metacharacters escaped.
        if (single_character(lower) && single_character(upper) && lower != upper)
            out.append("(?:").append(pattern::escape_regex_meta(lower)).append("|").append(pattern::escape_regex_meta(upper)).append(")");
        else
            out.append(pattern::escape_regex_meta(text.substr(start, pos - start)));
    }
    return out;
}

bool looks_like_assistant_instructions(std::string_view text)
{
    return pattern::js_is_match(assistant_instruction_pattern(), text);
}

}
