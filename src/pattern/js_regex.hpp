#pragma once

// Regular expressions in the story readers' dialect, compiled once and shared between threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/collation.hpp"
#include "platform/result.hpp"

namespace mirefold::pattern {

// A half-open byte range [start, end) into the searched UTF-8 text.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// Group 0 first; an absent entry is a group that took no part in the match.
using Captures = std::vector<std::optional<Span>>;

// One compiled pattern, immutable and safe to share between threads. Patterns too large for the
// 8-bit engine's 64 KiB compiled-size limit (long name alternations) run on the 32-bit engine over a
// UTF-32 copy of the text; offsets are always reported as bytes of the UTF-8 text.
class Regex {
public:
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Leftmost match starting the search at byte `start` (look-behind still sees the text before).
    std::optional<Captures> captures_at(std::string_view text, std::size_t start = 0) const;
    std::optional<Span> find_at(std::string_view text, std::size_t start = 0) const;
    bool is_match(std::string_view text) const;

    // Successive non-overlapping matches, left to right: after an empty match the search moves on
    // one character, and an empty match right where the previous match ended is not reported.
    std::vector<Captures> captures_all(std::string_view text) const;
    std::vector<Span> find_all(std::string_view text) const;

    std::size_t group_count() const { return groups_; }
    // Group number of a named group, or nothing.
    std::optional<std::size_t> group_index(std::string_view name) const;

    // The engine pattern text this was compiled from.
    const std::string& engine_pattern() const { return engine_pattern_; }
    // Set when the source did not compile and this is the never-matching replacement.
    const std::optional<std::string>& compile_error() const { return compile_error_; }
    bool wide() const { return code32_ != nullptr; }

private:
    friend struct RegexBuilder;
    friend class RegexSearcher;
    Regex() = default;
    struct Subject;
    void read_groups();
    std::optional<Captures> search(const Subject& subject, std::size_t start, bool checked) const;

    void* code8_ = nullptr;
    void* code32_ = nullptr;
    std::size_t groups_ = 0;
    std::uint32_t match_limit_ = 0;
    std::vector<std::pair<std::string, std::size_t>> names_;
    std::string engine_pattern_;
    std::optional<std::string> compile_error_;
};

using RegexPtr = std::shared_ptr<const Regex>;

// Searches of one text from start positions the caller picks, for loops whose next start is not the
// end of the last match. Each search finds what `re.captures_at(text, start)` finds, but the text is
// checked as UTF-8 (and widened for the 32-bit engine) once, where each of those calls would go over
// everything after `start` again. The pattern and the text must outlive the searcher.
class RegexSearcher {
public:
    RegexSearcher(const Regex& re, std::string_view text);
    ~RegexSearcher();
    RegexSearcher(const RegexSearcher&) = delete;
    RegexSearcher& operator=(const RegexSearcher&) = delete;

    std::optional<Captures> captures_at(std::size_t start) const;
    std::optional<Span> find_at(std::size_t start) const;

private:
    const Regex& re_;
    std::unique_ptr<const Regex::Subject> subject_;
    bool valid_ = false;
};

// The pattern that never matches, replacing ECMAScript sources that do not compile.
inline constexpr std::string_view NEVER_MATCHING_PATTERN = "[^\\s\\S]";
inline constexpr std::uint32_t JS_BACKTRACK_LIMIT = 2'000'000;
inline constexpr std::size_t JS_REGEX_CACHE_CAPACITY = 4'096;

// ECMAScript source and flag text to the engine's syntax; only "i" and "m" in the flags matter.
std::string translate_js_regex(std::string_view source, std::string_view flags);
// Never fails: a source that does not compile gives the never-matching pattern with compile_error set.
RegexPtr compile_js_regex(std::string_view source, std::string_view flags);

// The story readers' dialect (named groups "(?P<n>", scoped flags "(?i:", nested classes with the set
// operations "--", "&&" and "~~", "$" only at the very end) to the engine's syntax.
std::string translate_reader_regex(std::string_view source);
// Fails with the engine's error text.
[[nodiscard]] Result<RegexPtr> compile_reader_regex(std::string_view source);
// For compiled-once built-in reader patterns: a failure is a broken built-in text and stops the
// program with `what` and the engine's error.
RegexPtr compile_reader_regex_or_die(std::string_view source, std::string_view what);

class JsRegexCache {
public:
    RegexPtr get(std::string_view source, std::string_view flags);
    std::size_t size() const;

private:
    mutable std::mutex lock_;
    std::unordered_map<std::string, RegexPtr> map_;
};

// The process-wide cache shared by the continuity scan and the research engine.
JsRegexCache& js_regex_cache();
RegexPtr cached_js_regex(std::string_view source, std::string_view flags);

// Engine failures (the backtrack budget running out) count as no match everywhere below.
bool js_is_match(const Regex& re, std::string_view text);
std::optional<Captures> js_captures(const Regex& re, std::string_view text);
std::optional<std::size_t> js_find_start(const Regex& re, std::string_view text);
std::vector<std::string_view> js_split(const Regex& re, std::string_view text);

std::optional<std::string_view> capture_group_opt(const Captures& caps, std::string_view text, std::size_t group);
std::string_view js_capture_text(const Captures& caps, std::string_view text, std::size_t group);

// Byte offsets turn into UTF-16 indexes and back through core/text_offsets.hpp; cuts by a count of
// units take a character above U+FFFF whole (the "including straddler" functions there).
std::optional<std::size_t> find_text_from(std::string_view text, std::string_view needle, std::size_t start);

std::string escape_regex_meta(std::string_view text);
// The pattern layer's sorts use the one text order of core.
inline int js_locale_compare(std::string_view a, std::string_view b)
{
    return core::locale_compare(a, b);
}

}
