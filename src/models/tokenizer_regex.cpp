/*
 * Compiles a UTF-8 pattern with Oniguruma and lists where it matches a text, as byte ranges.
 * compile_regex returns an owning pointer whose deleter frees the Oniguruma object, and
 * regex_matches borrows that object to scan the text from left to right. The ranges come out in
 * order and do not overlap, which split_stretches relies on when it cuts the text between them.
 */
#include "models/tokenizer_parts.hpp"

// Without this, Oniguruma defines UChar as a macro, the name of ICU's character type too.
#define ONIG_ESCAPE_UCHAR_COLLISION
#include <oniguruma.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace mirefold::models {

struct CompiledRegex {
    regex_t* regex = nullptr;
};

void CompiledRegexDeleter::operator()(CompiledRegex* compiled) const
{
    if (compiled)
        onig_free(compiled->regex);
    delete compiled;
}

namespace {

const OnigUChar* bytes(std::string_view text)
{
    return reinterpret_cast<const OnigUChar*>(text.data());
}

void initialize_oniguruma()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OnigEncoding encodings[] = { ONIG_ENCODING_UTF8 };
        onig_initialize(encodings, 1);
    });
}

// The byte after the character at `pos`, read from its lead byte.
std::size_t char_end(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    // A lead byte of 0xC3 gives 2, so "é" is stepped over whole; the clamp below keeps a cut-off
    // last character within the text.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(text.size(), pos + length);
}

}

Result<std::unique_ptr<CompiledRegex, CompiledRegexDeleter>> compile_regex(std::string_view pattern)
{
    initialize_oniguruma();
    std::unique_ptr<CompiledRegex, CompiledRegexDeleter> compiled(new CompiledRegex);
    OnigErrorInfo info {};
    // Patterns in tokenizer files are written for Oniguruma's default, Ruby's syntax.
    const int code = onig_new(&compiled->regex, bytes(pattern), bytes(pattern) + pattern.size(),
        ONIG_OPTION_NONE, ONIG_ENCODING_UTF8, ONIG_SYNTAX_RUBY, &info);
    if (code != ONIG_NORMAL) {
        // The deleter still runs on this path, so it is left a null pointer, which onig_free
        // ignores.
        compiled->regex = nullptr;
        OnigUChar message[ONIG_MAX_ERROR_MESSAGE_LEN] = {};
        onig_error_code_to_str(message, code, &info);
        return fail("The tokenizer's split pattern does not compile: " + std::string(reinterpret_cast<char*>(message)) + ".");
    }
    return compiled;
}

std::vector<std::pair<std::size_t, std::size_t>> regex_matches(const CompiledRegex& compiled, std::string_view text)
{
    std::vector<std::pair<std::size_t, std::size_t>> matches;
    std::unique_ptr<OnigRegion, void (*)(OnigRegion*)> region(onig_region_new(), [](OnigRegion* r) { onig_region_free(r, 1); });
    const OnigUChar* start = bytes(text);
    const OnigUChar* end = start + text.size();
    std::size_t from = 0;
    std::optional<std::size_t> last_end;
    while (from <= text.size()) {
        // The whole text is passed along with the later starting point, so a look-behind can see
        // the characters before `from`.
        const int found = onig_search(compiled.regex, start, end, start + from, end, region.get(), ONIG_OPTION_NONE);
        if (found < 0)
            break;
        const auto match_start = static_cast<std::size_t>(region->beg[0]);
        const auto match_end = static_cast<std::size_t>(region->end[0]);
        // An empty match right where the last match ended is dropped and the scan moves on one
        // character, or it would find the same spot forever: "a*" on "baa" yields (0,0) and (1,3),
        // but no (3,3).
        if (match_start == match_end && last_end == match_end) {
            if (from >= text.size())
                break;
            from = char_end(text, from);
            continue;
        }
        matches.emplace_back(match_start, match_end);
        from = match_end;
        last_end = match_end;
    }
    return matches;
}

}
