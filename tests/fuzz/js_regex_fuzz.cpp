// Feeds arbitrary patterns and texts to the pattern layer: both source dialects' translation,
// compiling and every matching operation. The input is one flag byte (1 "i", 2 "m", 4 the story
// readers' dialect), the pattern, a NUL byte and the text; both must be UTF-8, as every caller's are.
#include "pattern/js_regex.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "fuzz_support.hpp"

using namespace mirefold::pattern;

namespace {

void check_span(std::string_view text, const Span& span)
{
    if (span.start > span.end || span.end > text.size())
        __builtin_trap();
    // Offsets lie on character boundaries, so the UTF-16 index of each leads back to it.
    using namespace mirefold::core;
    for (const ByteOffset offset : { ByteOffset{span.start}, ByteOffset{span.end} }) {
        const std::size_t units = to_size(utf16_index_at(text, offset));
        if (utf16_advance_including_straddler(text, ByteOffset{0}, units) != offset
            || utf16_advance_leaving_out_straddler(text, ByteOffset{0}, units) != offset)
            __builtin_trap();
    }
}

void check_matching(const Regex& re, std::string_view text)
{
    const bool matches = js_is_match(re, text);
    auto captures = js_captures(re, text);
    if (captures && !matches)
        __builtin_trap();
    if (captures) {
        if (captures->size() != re.group_count() || !(*captures)[0])
            __builtin_trap();
        for (const auto& group : *captures)
            if (group)
                check_span(text, *group);
        if (js_find_start(re, text) != (*captures)[0]->start)
            __builtin_trap();
    }
    std::size_t covered = 0;
    for (std::string_view piece : js_split(re, text)) {
        if (piece.data() < text.data() || piece.data() + piece.size() > text.data() + text.size())
            __builtin_trap();
        covered += piece.size();
    }
    if (covered > text.size())
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned options = data[0];
    const std::string_view rest = mirefold::fuzz::input_text(data + 1, size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string_view pattern = rest.substr(0, nul);
    const std::string_view text = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    if (!mirefold::core::is_valid_utf8(pattern) || !mirefold::core::is_valid_utf8(text))
        return 0;
    if (options & 4) {
        (void)translate_reader_regex(pattern);
        if (auto re = compile_reader_regex(pattern))
            check_matching(**re, text);
        return 0;
    }
    std::string flags;
    if (options & 1)
        flags += 'i';
    if (options & 2)
        flags += 'm';
    (void)translate_js_regex(pattern, flags);
    check_matching(*compile_js_regex(pattern, flags), text);
    return 0;
}
