/*
 * Hands out the text of a scope in batches: it resolves the scope, checks the resume point against
 * it, then walks the excerpts while a budget of UTF-16 units lasts. Each chunk is searched for
 * card titles before its text is moved into the result. The place where the walk stopped goes back
 * to the caller, who passes it in again as startChunk and characterOffset; nothing is kept between
 * calls.
 */
#include "research/scoped_context.hpp"

#include <algorithm>

#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "research/tool_arguments.hpp"
#include "research/tool_calls.hpp"
#include "research/tool_scope.hpp"
#include "research/utf16_text.hpp"

namespace mirefold::research {

namespace {

// A resume point: an excerpt index and a UTF-16 offset inside that excerpt. An index equal to the
// number of excerpts means the end.
struct Position {
    std::uint64_t excerpt = 0;
    std::uint64_t offset = 0;
};

// Matches come as byte offsets, while highlights count UTF-16 units: an "é" before the match is
// two bytes but one unit.
std::uint64_t units_before(std::string_view text, std::uint64_t byte)
{
    return core::utf16_length(text.substr(0, byte));
}

std::vector<EntityHighlight> chunk_highlights(const ResearchSnapshot& snapshot, std::string_view text)
{
    std::vector<EntityHighlight> highlights;
    for (const SnapshotEntity& card : snapshot.entities) {
        if (card.source.kind != "node" || core::trim_unicode_white(card.title).empty())
            continue;
        for (const ByteRange& match : whole_word_matches(text, card.title, false))
            highlights.push_back({card.source, card.id, card.title, card.kind, units_before(text, match.start),
                                  units_before(text, match.end)});
        // Checked only after a whole card, so one frequent title can overshoot: 150 highlights
        // plus 80 more make 230, which the resize below cuts to 200.
        if (highlights.size() >= MAX_CHUNK_HIGHLIGHTS)
            break;
    }
    if (highlights.size() > MAX_CHUNK_HIGHLIGHTS)
        highlights.resize(MAX_CHUNK_HIGHLIGHTS);
    return highlights;
}

}

Result<ScopedContextResult> run_fetch_scoped_context(const ResearchSnapshot& snapshot, const nlohmann::json& arguments)
{
    MF_TRY_STATUS(read_tool_arguments(arguments, {"maxCharacters", "startChunk", "characterOffset"}));
    const ToolScope scope = MF_TRY(resolve_tool_scope(snapshot, arguments));
    const std::uint64_t n = scope.excerpts.size();
    std::uint64_t budget = MF_TRY(
        bounded_argument_or(arguments, "maxCharacters", DEFAULT_CONTEXT_UNITS, "Context length", 1, MAX_CONTEXT_UNITS));
    // A start equal to n is accepted and gives an empty batch with has_more false; the length
    // lookup below guards against indexing there.
    const std::uint64_t start = MF_TRY(bounded_argument_or(arguments, "startChunk", 0, "Context offset", 0, n));
    const std::uint64_t start_length = start < n ? core::utf16_length(scope.excerpts[start].text) : 0;
    const std::uint64_t start_offset =
        MF_TRY(bounded_argument_or(arguments, "characterOffset", 0, "Character offset", 0, start_length));

    ScopedContextResult result;
    Position next{n, 0};
    for (std::uint64_t i = start; i < n; ++i) {
        const ScopeExcerpt& excerpt = scope.excerpts[i];
        const std::u16string units = to_utf16_units(excerpt.text);
        // The character offset belongs to the first excerpt alone; later ones are read from their
        // beginning.
        const std::uint64_t offset = i == start ? start_offset : 0;
        const std::uint64_t end = std::min<std::uint64_t>(units.size(), offset + budget);
        std::string text = from_utf16_units(std::u16string_view(units).substr(offset, end - offset));
        std::vector<EntityHighlight> highlights = chunk_highlights(snapshot, text);
        const bool continues = end < units.size();
        result.chunks.push_back({excerpt.location, std::move(text), std::move(highlights), continues});
        if (continues) {
            next = {i, end};
            break;
        }
        // With a budget of 100 and excerpts of 60 and 70 units, the first leaves 40, the second is
        // cut at 40, and the next position is excerpt 1, offset 40.
        budget -= end - offset;
        // The budget ran out exactly at an excerpt's end. Going on would add an empty chunk for
        // the next non-empty excerpt; after the last one, i + 1 equals n and has_more stays false.
        if (budget == 0) {
            next = {i + 1, 0};
            break;
        }
    }
    if (next.excerpt < n)
        result.next_chunk = next.excerpt;
    result.next_character_offset = next.offset;
    result.has_more = next.excerpt < n;
    result.scope_label = scope.scope->path;
    result.page_count = scope.page_count;
    return result;
}

}
