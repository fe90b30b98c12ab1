// Translates two regex dialects, ECMAScript and the readers' own with nested classes, into PCRE2
// patterns, compiles them and runs searches that report byte offsets. RegexBuilder::build is the
// common path: it factors alternations, tries the 8-bit engine and falls back to the 32-bit one
// when the pattern is too large. Regex::search is where both engines are run, using per-thread
// scratch memory. A bad ECMAScript source yields a regex built to match nothing that carries its
// error, while a bad reader source yields an error result. Width 0 means that the PCRE2 functions
// are called by their _8 and _32 names.
#define PCRE2_CODE_UNIT_WIDTH 0
#include "pattern/js_regex.hpp"

#include <pcre2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pattern/alternation.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::pattern {

namespace {

// Match limits are handed to PCRE2 before each match. A search that exceeds its limit returns an
// error code, which Regex::search reports in the same way as no match.
constexpr std::uint32_t NEVER_BACKTRACK_LIMIT = 1'000'000;
constexpr std::uint32_t READER_BACKTRACK_LIMIT = 10'000'000;
constexpr int PATTERN_TOO_LARGE = PCRE2_ERROR_PATTERN_TOO_LARGE;

enum class Dialect { js, reader };

// A negative result means that PCRE2 could not supply the full message, so the bare number is
// reported instead.
std::string engine_error_text(int code)
{
    PCRE2_UCHAR8 buffer[256];
    if (pcre2_get_error_message_8(code, buffer, sizeof buffer) < 0)
        return "pattern error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

// "$" only at the very end unless "(?m)", as in both source dialects; line feed is the only newline.
// ECMAScript sources also get \uHHHH and \u{H...} (and \x takes exactly two digits).
std::uint32_t compile_options(Dialect dialect)
{
    // PCRE2_UCP makes "\d" and "\w" follow Unicode properties, which is why translate_js spells
    // out the ASCII sets. PCRE2_DOLLAR_ENDONLY stops "$" from matching before a final line feed.
    const std::uint32_t common = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY;
    return dialect == Dialect::js ? common | PCRE2_ALT_BSUX : common;
}

struct CompileContexts {
    pcre2_compile_context_8* js8;
    pcre2_compile_context_32* js32;
    pcre2_compile_context_8* reader8;
    pcre2_compile_context_32* reader32;
};

// Built once on first use and deliberately kept until the process ends, so no static destructor
// can free a context that another thread is compiling with.
const CompileContexts& compile_contexts()
{
    static const CompileContexts& contexts = *new const CompileContexts([] {
        CompileContexts c{pcre2_compile_context_create_8(nullptr), pcre2_compile_context_create_32(nullptr),
                          pcre2_compile_context_create_8(nullptr), pcre2_compile_context_create_32(nullptr)};
        // The newline is set explicitly because PCRE2's default depends on how the library was
        // built.
        pcre2_set_newline_8(c.js8, PCRE2_NEWLINE_LF);
        pcre2_set_newline_32(c.js32, PCRE2_NEWLINE_LF);
        pcre2_set_newline_8(c.reader8, PCRE2_NEWLINE_LF);
        pcre2_set_newline_32(c.reader32, PCRE2_NEWLINE_LF);
        pcre2_set_compile_extra_options_8(c.js8, PCRE2_EXTRA_ALT_BSUX);
        pcre2_set_compile_extra_options_32(c.js32, PCRE2_EXTRA_ALT_BSUX);
        return c;
    }());
    return contexts;
}

// Per-thread scratch: match contexts with their JIT stacks, and match data that grows as needed.
struct MatchScratch {
    pcre2_match_context_8* context8 = pcre2_match_context_create_8(nullptr);
    pcre2_match_context_32* context32 = pcre2_match_context_create_32(nullptr);
    pcre2_jit_stack_8* stack8 = pcre2_jit_stack_create_8(32 * 1024, 4 * 1024 * 1024, nullptr);
    pcre2_jit_stack_32* stack32 = pcre2_jit_stack_create_32(32 * 1024, 4 * 1024 * 1024, nullptr);
    pcre2_match_data_8* data8 = nullptr;
    pcre2_match_data_32* data32 = nullptr;
    std::size_t capacity8 = 0;
    std::size_t capacity32 = 0;

    MatchScratch()
    {
        // With a null callback PCRE2 takes the last argument as the stack itself. The context
        // refers to that stack, so both must live equally long.
        pcre2_jit_stack_assign_8(context8, nullptr, stack8);
        pcre2_jit_stack_assign_32(context32, nullptr, stack32);
    }
    // The match data is still null if this thread has not used that engine; PCRE2's free functions
    // ignore null.
    ~MatchScratch()
    {
        pcre2_match_data_free_8(data8);
        pcre2_match_data_free_32(data32);
        pcre2_jit_stack_free_8(stack8);
        pcre2_jit_stack_free_32(stack32);
        pcre2_match_context_free_8(context8);
        pcre2_match_context_free_32(context32);
    }
    // Returns match data with room for at least `pairs` offset pairs. A request for 3 allocates
    // 16, and a later one for 20 replaces the block, so an earlier pointer must not be kept across
    // calls.
    pcre2_match_data_8* need8(std::size_t pairs)
    {
        if (capacity8 < pairs) {
            pcre2_match_data_free_8(data8);
            capacity8 = std::max<std::size_t>(pairs, 16);
            data8 = pcre2_match_data_create_8(static_cast<std::uint32_t>(capacity8), nullptr);
        }
        return data8;
    }
    pcre2_match_data_32* need32(std::size_t pairs)
    {
        if (capacity32 < pairs) {
            pcre2_match_data_free_32(data32);
            capacity32 = std::max<std::size_t>(pairs, 16);
            data32 = pcre2_match_data_create_32(static_cast<std::uint32_t>(capacity32), nullptr);
        }
        return data32;
    }
};

// Match data and JIT stacks cannot serve two matches at once. One set per thread lets several
// threads search with the same const Regex without a lock.
MatchScratch& scratch()
{
    thread_local MatchScratch s;
    return s;
}

}

// The searched text in the form the chosen engine needs. It does not own `text`, which must
// outlive it. `wide` and `byte_of` are filled only for the 32-bit engine.
struct Regex::Subject {
    std::string_view text;
    std::u32string wide;
    std::vector<std::size_t> byte_of; // byte offset of each code point, plus the end

    Subject(std::string_view t, bool need_wide) : text(t)
    {
        if (!need_wide)
            return;
        wide.reserve(t.size());
        byte_of.reserve(t.size() + 1);
        // decode_utf8 advances `pos`. For "aé" the loop stores the offsets 0 and 1 and two code
        // points; the end offset 3 follows, so a match end can be looked up like a start.
        for (std::size_t pos = 0; pos < t.size();) {
            byte_of.push_back(pos);
            wide.push_back(core::decode_utf8(t, pos));
        }
        byte_of.push_back(t.size());
    }
    // Turns a byte offset into a code point index. With offsets {0, 1, 3}, byte 3 gives 2, and
    // byte 2, inside a character, is rounded up to 2 as well.
    std::size_t index_of(std::size_t byte) const
    {
        return static_cast<std::size_t>(std::lower_bound(byte_of.begin(), byte_of.end(), byte) - byte_of.begin());
    }
};

// Holds the steps that fill a Regex's private fields; apart from the error text set by never(), a
// finished object is not changed.
struct RegexBuilder {
    // Compiles an engine pattern; on failure gives the engine's error text.
    static Result<RegexPtr> build(std::string pattern, Dialect dialect, std::uint32_t limit, bool factor = true)
    {
        const auto& contexts = compile_contexts();
        // Only the engine sees the factored text; engine_pattern_ keeps the pattern as it was
        // passed in.
        const std::string factored = factor ? factor_alternations(pattern) : pattern;
        auto re = std::shared_ptr<Regex>(new Regex());
        re->match_limit_ = limit;
        int code = 0;
        PCRE2_SIZE offset = 0;
        auto* code8 = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(factored.data()), factored.size(),
                                      compile_options(dialect), &code, &offset,
                                      dialect == Dialect::js ? contexts.js8 : contexts.reader8);
        if (code8 != nullptr) {
            re->code8_ = code8;
            // The result is not checked because JIT is only a speed-up: pcre2_match_8 uses the
            // interpreter when there is no JIT code.
            pcre2_jit_compile_8(code8, PCRE2_JIT_COMPLETE);
        } else if (code == PATTERN_TOO_LARGE) {
            // The 32-bit library takes the same pattern as code points and has room for larger
            // compiled patterns. From here on the Regex is "wide", and its subjects have to be
            // decoded too.
            std::u32string wide = core::to_utf32(factored);
            auto* code32 = pcre2_compile_32(reinterpret_cast<PCRE2_SPTR32>(wide.data()), wide.size(),
                                            compile_options(dialect), &code, &offset,
                                            dialect == Dialect::js ? contexts.js32 : contexts.reader32);
            if (code32 == nullptr)
                return fail(engine_error_text(code));
            // No JIT here: for patterns this large its compile time and code size outweigh the gain
            // once long alternations are factored.
            re->code32_ = code32;
        } else {
            return fail(engine_error_text(code));
        }
        re->engine_pattern_ = std::move(pattern);
        // Must follow the assignment of code8_ or code32_, since it queries the compiled code.
        // search() needs the group count it sets.
        re->read_groups();
        return re;
    }

    // The replacement for a source that does not compile; each keeps its own error text.
    static RegexPtr never(std::string error)
    {
        // Compiled anew for each call, because the error text is stored in the object and must not
        // be shared between sources.
        auto built = build(std::string(NEVER_MATCHING_PATTERN), Dialect::js, NEVER_BACKTRACK_LIMIT);
        if (!built) {
            // Without this fallback there is no regex to hand out, so a failure here ends the
            // process.
            std::fputs("never-matching pattern\n", stderr);
            std::abort();
        }
        // Casting const away is allowed because build() created the object as non-const and nobody
        // else holds it yet.
        auto re = std::const_pointer_cast<Regex>(*built);
        re->compile_error_ = std::move(error);
        return re;
    }
};

// Fills names_ and groups_ from the compiled code. The two engines lay out their name tables
// differently, but the names end up as UTF-8 in both cases, so group_index need not know which
// engine is in use.
void Regex::read_groups()
{
    std::uint32_t count = 0, names = 0, entry = 0;
    if (code8_ != nullptr) {
        auto* code = static_cast<pcre2_code_8*>(code8_);
        pcre2_pattern_info_8(code, PCRE2_INFO_CAPTURECOUNT, &count);
        pcre2_pattern_info_8(code, PCRE2_INFO_NAMECOUNT, &names);
        pcre2_pattern_info_8(code, PCRE2_INFO_NAMEENTRYSIZE, &entry);
        PCRE2_SPTR8 table = nullptr;
        pcre2_pattern_info_8(code, PCRE2_INFO_NAMETABLE, &table);
        for (std::uint32_t i = 0; i < names; ++i) {
            const auto* row = table + static_cast<std::size_t>(i) * entry;
            // An 8-bit row starts with the group number in two bytes, high byte first, followed by
            // the zero-terminated name. The bytes 0, 3, 'y', 0 mean group 3, named "y".
            names_.emplace_back(reinterpret_cast<const char*>(row + 2), static_cast<std::size_t>((row[0] << 8) | row[1]));
        }
    } else {
        auto* code = static_cast<pcre2_code_32*>(code32_);
        pcre2_pattern_info_32(code, PCRE2_INFO_CAPTURECOUNT, &count);
        pcre2_pattern_info_32(code, PCRE2_INFO_NAMECOUNT, &names);
        pcre2_pattern_info_32(code, PCRE2_INFO_NAMEENTRYSIZE, &entry);
        PCRE2_SPTR32 table = nullptr;
        pcre2_pattern_info_32(code, PCRE2_INFO_NAMETABLE, &table);
        for (std::uint32_t i = 0; i < names; ++i) {
            const auto* row = table + static_cast<std::size_t>(i) * entry;
            std::string name;
            // In the 32-bit table the number fills one unit, so the name starts at row + 1 and is
            // converted one code point at a time.
            for (const auto* c = row + 1; *c != 0; ++c)
                core::append_utf8(name, *c);
            names_.emplace_back(std::move(name), static_cast<std::size_t>(row[0]));
        }
    }
    // Adds one for group 0, the whole match: "(a)(b)" has 3 groups.
    groups_ = count + 1;
}

// A Regex uses one engine, so one of the pointers is null, and so are both after a failed compile;
// PCRE2 ignores null here.
Regex::~Regex()
{
    pcre2_code_free_8(static_cast<pcre2_code_8*>(code8_));
    pcre2_code_free_32(static_cast<pcre2_code_32*>(code32_));
}

// A linear scan over the names; if a name occurs twice, the first row wins.
std::optional<std::size_t> Regex::group_index(std::string_view name) const
{
    for (const auto& [n, index] : names_)
        if (n == name)
            return index;
    return std::nullopt;
}

// Runs one match from byte offset `start` and gives byte spans for either engine. Pass `checked`
// as true only if the text is known to be valid UTF-8 and `start` is on a character boundary:
// PCRE2 then skips its own test, and bad input would be undefined behaviour. The subject must have
// been built with this regex's wide() value.
std::optional<Captures> Regex::search(const Subject& subject, std::size_t start, bool checked) const
{
    auto& s = scratch();
    const std::uint32_t options = checked ? PCRE2_NO_UTF_CHECK : 0;
    Captures caps;
    if (code8_ != nullptr) {
        auto* data = s.need8(groups_);
        pcre2_set_match_limit_8(s.context8, match_limit_);
        const int rc = pcre2_match_8(static_cast<pcre2_code_8*>(code8_),
                                     reinterpret_cast<PCRE2_SPTR8>(subject.text.data()), subject.text.size(),
                                     start, options, data, s.context8);
        // Negative codes cover no match, an exceeded limit and invalid UTF-8; callers cannot tell
        // them apart.
        if (rc < 0)
            return std::nullopt;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer_8(data);
        caps.resize(groups_);
        // rc is one more than the highest group that took part. For "(a)|(b)" on "a" it is 2, so
        // group 2 is not read and stays empty; on "b" it is 3 and group 1 is PCRE2_UNSET.
        for (std::size_t g = 0; g < groups_ && g < static_cast<std::size_t>(rc); ++g)
            if (ov[2 * g] != PCRE2_UNSET)
                caps[g] = Span{ov[2 * g], ov[2 * g + 1]};
        return caps;
    }
    auto* data = s.need32(groups_);
    pcre2_set_match_limit_32(s.context32, match_limit_);
    const int rc = pcre2_match_32(static_cast<pcre2_code_32*>(code32_),
                                  reinterpret_cast<PCRE2_SPTR32>(subject.wide.data()), subject.wide.size(),
                                  subject.index_of(start), options, data, s.context32);
    if (rc < 0)
        return std::nullopt;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer_32(data);
    caps.resize(groups_);
    // The offsets count code points here and are mapped back to bytes, so callers see the same
    // units from both engines.
    for (std::size_t g = 0; g < groups_ && g < static_cast<std::size_t>(rc); ++g)
        if (ov[2 * g] != PCRE2_UNSET)
            caps[g] = Span{subject.byte_of[ov[2 * g]], subject.byte_of[ov[2 * g + 1]]};
    return caps;
}

std::optional<Captures> Regex::captures_at(std::string_view text, std::size_t start) const
{
    // A start equal to the size is accepted, because an empty match at the end is possible.
    if (start > text.size())
        return std::nullopt;
    // Builds a new subject on each call, which for a wide regex decodes the whole text.
    // RegexSearcher avoids that when one text is searched repeatedly.
    return search(Subject(text, wide()), start, false);
}

std::optional<Span> Regex::find_at(std::string_view text, std::size_t start) const
{
    auto caps = captures_at(text, start);
    if (!caps)
        return std::nullopt;
    // Group 0 is set whenever there is a match, so an empty result means that nothing matched.
    return (*caps)[0];
}

bool Regex::is_match(std::string_view text) const
{
    return find_at(text, 0).has_value();
}

// Decodes and validates the text once for many searches. Only a view of the text is kept, so the
// text must outlive the searcher.
RegexSearcher::RegexSearcher(const Regex& re, std::string_view text)
    : re_(re), subject_(std::make_unique<const Regex::Subject>(text, re.wide())), valid_(core::is_valid_utf8(text))
{
}

// Defined here because deleting the subject needs the complete type Regex::Subject, which is
// defined in this file.
RegexSearcher::~RegexSearcher() = default;

// The engine's own check fails a text that is not UTF-8 and, for the 8-bit engine, a start inside a
// character; the check is left to the engine exactly then, so every search answers as it would alone.
std::optional<Captures> RegexSearcher::captures_at(std::size_t start) const
{
    const std::string_view text = subject_->text;
    if (start > text.size())
        return std::nullopt;
    // A wide regex needs no boundary test, since index_of already turns any byte offset into a
    // whole code point.
    const bool on_boundary = re_.wide() || core::floor_char_boundary(text, start) == start;
    return re_.search(*subject_, start, valid_ && on_boundary);
}

std::optional<Span> RegexSearcher::find_at(std::size_t start) const
{
    auto caps = captures_at(start);
    if (!caps)
        return std::nullopt;
    return (*caps)[0];
}

// Collects matches from left to right without overlap. An empty match directly at the end of the
// previous match is dropped. "a*" on "baac" gives the spans 0-0, 1-3 and 4-4: the empty match at 3
// touches the one before it and is skipped.
std::vector<Captures> Regex::captures_all(std::string_view text) const
{
    std::vector<Captures> out;
    const Subject subject(text, wide());
    std::size_t pos = 0;
    std::optional<std::size_t> last_end;
    bool checked = false;
    while (pos <= text.size()) {
        auto caps = search(subject, pos, checked);
        // The first search starts at 0 and has the engine validate the text; invalid text ends the
        // loop there. Later searches can skip that work.
        checked = true;
        if (!caps)
            break;
        const Span m = *(*caps)[0];
        if (m.start == m.end && last_end == m.start) {
            if (m.start >= text.size())
                break;
            pos = m.start + core::utf8_char_length(text, m.start);
            continue;
        }
        last_end = m.end;
        out.push_back(std::move(*caps));
        if (m.start == m.end) {
            if (m.end >= text.size())
                break;
            // After an empty match the position must move by a whole character; otherwise the same
            // match would be found again, or the next search would start inside a character.
            pos = m.end + core::utf8_char_length(text, m.end);
        } else {
            pos = m.end;
        }
    }
    return out;
}

std::vector<Span> Regex::find_all(std::string_view text) const
{
    std::vector<Span> out;
    for (const auto& caps : captures_all(text))
        out.push_back(*caps[0]);
    return out;
}

namespace {

// `empty_class` reports a construct the engine would misread rather than reject, so
// compile_js_regex has to check it before using the text.
struct Translation {
    std::string text;
    bool empty_class = false;
};

// "\d" and "\w" are ASCII in ECMAScript; their negations inside a class are written as the ranges of
// everything else, since this engine has no nested classes.
constexpr std::string_view NOT_DIGIT_RANGES = "\\x00-\\x2f\\x3a-\\u{10ffff}";
// The gaps between the ranges are 0-9, A-Z, "_" and a-z.
constexpr std::string_view NOT_WORD_RANGES = "\\x00-\\x2f\\x3a-\\x40\\x5b-\\x5e\\x60\\x7b-\\u{10ffff}";

// Copies the source in one pass and changes only what the two dialects read differently;
// `in_class` records whether the position is inside brackets. Only the flags "i" and "m" have an
// effect, as inline settings in front of the pattern.
Translation translate_js(std::string_view src, std::string_view flags)
{
    Translation out;
    std::string& o = out.text;
    o.reserve(src.size() + 8);
    if (flags.find('i') != std::string_view::npos)
        o += "(?i)";
    if (flags.find('m') != std::string_view::npos)
        o += "(?m)";
    bool in_class = false;
    std::size_t i = 0;
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\\') {
            if (i + 1 >= src.size()) {
                // A lone backslash at the end is kept so that the engine rejects the pattern.
                o += '\\';
                ++i;
                continue;
            }
            const char e = src[i + 1];
            if (e == 'd') {
                // Inside brackets only the range is written, so "[\d.]" becomes "[0-9.]"; outside,
                // the range needs brackets of its own.
                o += in_class ? "0-9" : "[0-9]";
            } else if (e == 'w') {
                o += in_class ? "A-Za-z0-9_" : "[A-Za-z0-9_]";
            } else if (e == 'D') {
                o += in_class ? std::string(NOT_DIGIT_RANGES) : std::string("[^0-9]");
            } else if (e == 'W') {
                o += in_class ? std::string(NOT_WORD_RANGES) : std::string("[^A-Za-z0-9_]");
            } else if (e == 'p' || e == 'P') {
                const std::size_t close = src.find('}', i + 2);
                const std::size_t stop = close == std::string_view::npos ? src.size() : close + 1;
                o.append(src.substr(i, stop - i));
                i = stop;
                continue;
            } else if (core::is_ascii_alnum(e)) {
                o += '\\';
                o += e;
            } else {
                const std::size_t len = core::utf8_char_length(src, i + 1);
                // The backslash stays only before characters that may be special: "\." is kept,
                // while "\/" becomes "/".
                if (std::string_view("\\.+*?()|[]{}^$#&-~").find(e) != std::string_view::npos)
                    o += '\\';
                o.append(src.substr(i + 1, len));
                i += 1 + len;
                continue;
            }
            i += 2;
            continue;
        }
        if (!in_class) {
            if (c == '[') {
                in_class = true;
                // "[^" is consumed as a unit so that the test for "]" below sees the first member
                // in both forms.
                if (i + 1 < src.size() && src[i + 1] == '^') {
                    o += "[^";
                    i += 2;
                } else {
                    o += '[';
                    ++i;
                }
                // ECMAScript's "[]" and "[^]" have no counterpart here; such a source does not compile.
                if (i < src.size() && src[i] == ']')
                    out.empty_class = true;
                continue;
            }
            o += c;
            ++i;
            continue;
        }
        // A bare "[" is a literal in an ECMAScript class, but PCRE2 could take "[:" as the start
        // of a POSIX class name.
        if (c == '&' || c == '~' || c == '[') {
            o += '\\';
            o += c;
        } else if (c == ']') {
            o += ']';
            in_class = false;
        } else if (c == '-' && i + 1 < src.size() && src[i + 1] == '-') {
            o += "\\-";
        } else {
            o += c;
        }
        ++i;
    }
    return out;
}

}

// Returns the text alone; the empty-class flag is dropped, so use compile_js_regex to find out
// whether a source is usable.
std::string translate_js_regex(std::string_view source, std::string_view flags)
{
    return translate_js(source, flags).text;
}

// Does not report failure to the caller directly: an invalid source gives a regex that matches
// nothing and holds the error text.
RegexPtr compile_js_regex(std::string_view source, std::string_view flags)
{
    Translation t = translate_js(source, flags);
    if (t.empty_class)
        return RegexBuilder::never("empty character class");
    auto built = RegexBuilder::build(std::move(t.text), Dialect::js, JS_BACKTRACK_LIMIT);
    if (!built)
        return RegexBuilder::never(built.error());
    return *built;
}

namespace {

// The readers' nested classes as a small tree, written out as single-character atoms.
struct ClassNode {
    // A set is the union of its items and children; an op combines exactly two operands. Negation
    // is recorded on sets only, and bracket() wraps an op in a set to carry it.
    enum class Kind { set, op };
    Kind kind = Kind::set;
    bool negated = false;            // for a bracket
    std::string items;               // engine class items of a set
    std::vector<ClassNode> children; // nested brackets of a set
    char op = 0;                     // '-', '&' or '~'
    std::vector<ClassNode> operands; // two, for an op
};

// A recursive descent parser: bracket() calls expression(), which reads sets, and set() calls
// bracket() again for nested ones. They share i_, and each leaves it after what it has read.
class ReaderClassParser {
public:
    ReaderClassParser(std::string_view src, std::size_t pos) : s_(src), i_(pos) {}

    // Parses the bracket at the current position ('['); leaves the position after its ']'.
    Result<ClassNode> bracket()
    {
        ++i_;
        bool negated = false;
        if (i_ < s_.size() && s_[i_] == '^') {
            negated = true;
            ++i_;
        }
        auto expr = MF_TRY(expression());
        if (i_ >= s_.size() || s_[i_] != ']')
            return fail("unclosed character class");
        ++i_;
        // A plain set takes the negation itself. An operator expression, as in "[^a-z--m]",
        // becomes the only child of a new set, so the negation applies to the whole result.
        if (expr.kind == ClassNode::Kind::set && !expr.negated) {
            expr.negated = negated;
            return expr;
        }
        ClassNode wrap;
        wrap.negated = negated;
        wrap.children.push_back(std::move(expr));
        return wrap;
    }
    std::size_t position() const { return i_; }

private:
    // Recognises "--", "&&" and "~~"; a single one of these characters is an ordinary member.
    bool at_op() const
    {
        if (i_ + 1 >= s_.size())
            return false;
        const char a = s_[i_], b = s_[i_ + 1];
        return a == b && (a == '-' || a == '&' || a == '~');
    }

    // The operators have equal precedence and group to the left: "[a-z--m&&k]" is read as (a-z
    // minus m) and k.
    Result<ClassNode> expression()
    {
        auto lhs = MF_TRY(nonempty_set(true));
        while (at_op()) {
            const char op = s_[i_];
            i_ += 2;
            auto rhs = MF_TRY(nonempty_set(false));
            ClassNode node;
            node.kind = ClassNode::Kind::op;
            node.op = op;
            node.operands.push_back(std::move(lhs));
            node.operands.push_back(std::move(rhs));
            lhs = std::move(node);
        }
        return lhs;
    }

    // Rejects a missing operand: in "[a--]" the right side is empty because "]" ends it at once.
    Result<ClassNode> nonempty_set(bool first_in_bracket)
    {
        auto node = MF_TRY(set(first_in_bracket));
        if (node.items.empty() && node.children.empty())
            return fail("empty character class");
        return node;
    }

    // One literal or escape as engine class text.
    Result<std::string> atom()
    {
        if (s_[i_] == '\\') {
            if (i_ + 1 >= s_.size())
                return fail("\\ at end of pattern");
            const char e = s_[i_ + 1];
            std::size_t stop = i_ + 2;
            // Braced forms such as "\p{L}" and "\x{41}" run to the closing brace. Below, "\x41"
            // takes 4 bytes, "\pL" takes 3 and other escapes take the backslash plus one whole
            // character.
            if ((e == 'p' || e == 'P' || e == 'x' || e == 'u') && stop < s_.size() && s_[stop] == '{') {
                const std::size_t close = s_.find('}', stop);
                if (close == std::string_view::npos)
                    return fail("missing closing brace");
                stop = close + 1;
            } else if (e == 'x') {
                stop = std::min(s_.size(), i_ + 4);
            } else if (e == 'p' || e == 'P') {
                stop = std::min(s_.size(), i_ + 3);
            } else {
                stop = i_ + 1 + core::utf8_char_length(s_, i_ + 1);
            }
            std::string text(s_.substr(i_, stop - i_));
            i_ = stop;
            return text;
        }
        const std::size_t len = core::utf8_char_length(s_, i_);
        std::string text;
        const char c = s_[i_];
        // ASCII punctuation is escaped so that the engine sees a literal even where "^" or "["
        // would be special in a class.
        if (len == 1 && !core::is_ascii_alnum(c) && c != ' ')
            text += '\\';
        text.append(s_.substr(i_, len));
        i_ += len;
        return text;
    }

    // Reads members up to the closing "]" or an operator and consumes neither. With
    // `first_in_bracket` a leading "]" is a literal, so "[]a]" holds "]" and "a", while "[]" alone
    // is unclosed.
    Result<ClassNode> set(bool first_in_bracket)
    {
        ClassNode node;
        bool first = first_in_bracket;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ']' && !first)
                break;
            first = false;
            if (at_op())
                break;
            if (c == '[' && s_.substr(i_, 2) == "[:") {
                const std::size_t close = s_.find(":]", i_ + 2);
                if (close == std::string_view::npos)
                    return fail("unclosed character class");
                node.items.append(s_.substr(i_, close + 2 - i_));
                i_ = close + 2;
                continue;
            }
            if (c == '[') {
                node.children.push_back(MF_TRY(bracket()));
                continue;
            }
            // An escape such as "\d" stands for many characters and cannot start a range, so the
            // hyphen in "[\d-x]" is read as a literal on the next pass.
            const bool escaped_class = c == '\\' && i_ + 1 < s_.size() &&
                std::string_view("dDwWsSpP").find(s_[i_ + 1]) != std::string_view::npos;
            std::string lo = MF_TRY(atom());
            node.items += lo;
            // A hyphen before "]" is a literal, and one before another hyphen belongs to the
            // operator "--"; neither starts a range.
            if (!escaped_class && i_ + 1 < s_.size() && s_[i_] == '-' && s_[i_ + 1] != ']' && s_[i_ + 1] != '-') {
                ++i_;
                node.items += '-';
                node.items += MF_TRY(atom());
            }
        }
        return node;
    }

    std::string_view s_;
    std::size_t i_;
};

std::string emit_class(const ClassNode& node);

// Looks through all nested levels, since a "~~" deep inside a side doubles in size just like one
// at its top.
bool has_symmetric_difference(const ClassNode& node)
{
    const auto& inner = node.kind == ClassNode::Kind::op ? node.operands : node.children;
    return (node.kind == ClassNode::Kind::op && node.op == '~') || std::ranges::any_of(inner, has_symmetric_difference);
}

// "~~": one of the two sides but not both. The plain form writes each side twice, which doubles
// the pattern with every "~~" nested or chained inside a side; so when a side holds one, the
// larger side is written once, as the condition that decides whether the other must fail or hold.
std::string emit_symmetric_difference(const ClassNode& node)
{
    const std::string a = emit_class(node.operands[0]);
    const std::string b = emit_class(node.operands[1]);
    if (!has_symmetric_difference(node.operands[0]) && !has_symmetric_difference(node.operands[1]))
        return "(?:(?!" + b + ")" + a + "|(?!" + a + ")" + b + ")";
    // With sides of 40 and 10 characters this writes 40 + 2 * 10 = 60 characters of operands
    // instead of 100. The look-aheads consume nothing, so the final "(?s:.)" takes the character.
    const std::string& once = a.size() >= b.size() ? a : b;
    const std::string& twice = a.size() >= b.size() ? b : a;
    return "(?:(?(?=" + once + ")(?!" + twice + ")|(?=" + twice + "))(?s:.))";
}

// A single-character atom for the node, ignoring a bracket's negation.
std::string emit_positive(const ClassNode& node)
{
    // Operands are emitted as expressions for exactly one character, so a look-ahead for one side
    // tests the same character that the other side consumes. "[a-z--[aeiou]]" becomes
    // "(?:(?![aeiou])[a-z])".
    if (node.kind == ClassNode::Kind::op) {
        if (node.op == '~')
            return emit_symmetric_difference(node);
        const std::string a = emit_class(node.operands[0]);
        const std::string b = emit_class(node.operands[1]);
        if (node.op == '-')
            return "(?:(?!" + b + ")" + a + ")";
        return "(?:(?=" + b + ")" + a + ")";
    }
    // The union of items and nested brackets: "[a[b-d]]" becomes "(?:[a]|[b-d])". There is at
    // least one part, because the parser rejects empty sets.
    std::vector<std::string> parts;
    if (!node.items.empty())
        parts.push_back("[" + node.items + "]");
    for (const auto& child : node.children)
        parts.push_back(emit_class(child));
    if (parts.size() == 1)
        return parts[0];
    std::string out = "(?:";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            out += '|';
        out += parts[k];
    }
    return out + ")";
}

std::string emit_class(const ClassNode& node)
{
    // A set without nested brackets maps directly to an engine class, which can also express its
    // negation.
    if (node.kind == ClassNode::Kind::set && node.children.empty() && !node.items.empty())
        return std::string(node.negated ? "[^" : "[") + node.items + "]";
    const std::string inner = emit_positive(node);
    if (!node.negated)
        return inner;
    // A negated compound class is any character at which the inner expression fails. "(?s:.)" is
    // needed because a plain "." would exclude the line feed. The outer group lets a following
    // quantifier apply to the whole class.
    return "(?:(?!" + inner + ")(?s:.))";
}

// Only bracket classes are rewritten; the rest is copied. Escapes are copied together with their
// character, so "\[" does not start a class.
Result<std::string> translate_reader(std::string_view src)
{
    std::string o;
    o.reserve(src.size() + 8);
    std::size_t i = 0;
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\\') {
            if (i + 1 >= src.size()) {
                o += '\\';
                ++i;
                continue;
            }
            const std::size_t len = core::utf8_char_length(src, i + 1);
            o.append(src.substr(i, 1 + len));
            i += 1 + len;
            continue;
        }
        if (c == '[') {
            ReaderClassParser parser(src, i);
            auto node = MF_TRY(parser.bracket());
            o += emit_class(node);
            i = parser.position();
            continue;
        }
        o += c;
        ++i;
    }
    return o;
}

}

// Falls back to the unchanged source when a class cannot be parsed, so the result does not show
// whether translation succeeded.
std::string translate_reader_regex(std::string_view source)
{
    auto t = translate_reader(source);
    return t ? *t : std::string(source);
}

// Errors from the class parser are returned before the engine sees the pattern; syntax errors
// outside classes come from PCRE2.
Result<RegexPtr> compile_reader_regex(std::string_view source)
{
    auto t = translate_reader(source);
    if (!t)
        return fail(t.error());
    return RegexBuilder::build(std::move(*t), Dialect::reader, READER_BACKTRACK_LIMIT);
}

// Takes text already in engine syntax, so nested classes are not translated here.
Result<RegexPtr> compile_engine_pattern(std::string pattern, bool factor)
{
    return RegexBuilder::build(std::move(pattern), Dialect::reader, READER_BACKTRACK_LIMIT, factor);
}

// For patterns the program cannot run without: a failure prints `what` and the error, then aborts.
// The precision argument is needed because a string_view need not end in a zero byte.
RegexPtr compile_reader_regex_or_die(std::string_view source, std::string_view what)
{
    auto re = compile_reader_regex(source);
    if (!re) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), re.error().c_str());
        std::abort();
    }
    return *re;
}

RegexPtr JsRegexCache::get(std::string_view source, std::string_view flags)
{
    // Flags come first, so as long as they contain no "/", the first slash separates them: flags
    // "i" and source "a/b" give "i/a/b".
    std::string key;
    key.reserve(flags.size() + 1 + source.size());
    key.append(flags);
    key += '/';
    key.append(source);
    // Held during compilation too, so two threads asking for the same source compile it once, but
    // a slow compile makes other callers wait.
    std::lock_guard guard(lock_);
    if (auto it = map_.find(key); it != map_.end())
        return it->second;
    // Sources that do not compile are cached as well, so their error is worked out only once while
    // the entry lasts.
    RegexPtr re = compile_js_regex(source, flags);
    // Everything is dropped at once instead of by age: with a capacity of n, the map is cleared
    // when a new source arrives while it holds n + 1 entries. Callers that still hold a RegexPtr
    // keep their regex alive.
    if (map_.size() > JS_REGEX_CACHE_CAPACITY)
        map_.clear();
    map_.emplace(std::move(key), re);
    return re;
}

std::size_t JsRegexCache::size() const
{
    std::lock_guard guard(lock_);
    return map_.size();
}

// Never destroyed, like every compiled pattern and word list the checks use: detached workers can
// still be matching while exit runs the static destructors.
JsRegexCache& js_regex_cache()
{
    static JsRegexCache& cache = *new JsRegexCache();
    return cache;
}

RegexPtr cached_js_regex(std::string_view source, std::string_view flags)
{
    return js_regex_cache().get(source, flags);
}

bool js_is_match(const Regex& re, std::string_view text)
{
    return re.is_match(text);
}

std::optional<Captures> js_captures(const Regex& re, std::string_view text)
{
    return re.captures_at(text, 0);
}

// The result is a byte offset into the UTF-8 text, not a UTF-16 index as in ECMAScript.
std::optional<std::size_t> js_find_start(const Regex& re, std::string_view text)
{
    auto m = re.find_at(text, 0);
    if (!m)
        return std::nullopt;
    return m->start;
}

// Splits at each match: "," on "a,,b" gives "a", "" and "b". Without a match the whole text is the
// only piece, and text captured by groups is not added. The pieces are views, so `text` must
// outlive them.
std::vector<std::string_view> js_split(const Regex& re, std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t last_end = 0;
    for (const Span& m : re.find_all(text)) {
        if (m.start == m.end && m.start == last_end && last_end != 0)
            continue;
        pieces.push_back(text.substr(last_end, m.start - last_end));
        last_end = m.end;
    }
    pieces.push_back(text.substr(last_end));
    return pieces;
}

// Gives no value both for a group number the pattern does not have and for a group that took no
// part in the match. `text` must be the text that was searched, since the spans are offsets into
// it.
std::optional<std::string_view> capture_group_opt(const Captures& caps, std::string_view text, std::size_t group)
{
    if (group >= caps.size() || !caps[group])
        return std::nullopt;
    return text.substr(caps[group]->start, caps[group]->end - caps[group]->start);
}

// Merges a missing group with one that matched the empty string; use capture_group_opt where the
// difference matters.
std::string_view js_capture_text(const Captures& caps, std::string_view text, std::size_t group)
{
    return capture_group_opt(caps, text, group).value_or(std::string_view());
}

}
