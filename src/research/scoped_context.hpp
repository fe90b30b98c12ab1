#pragma once

// The source excerpts of a scope, handed out in batches with the card titles they mention.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"
#include "research/snapshot.hpp"

namespace mirefold::research {

inline constexpr std::uint64_t DEFAULT_CONTEXT_UNITS = 12000;
inline constexpr std::uint64_t MAX_CONTEXT_UNITS = 20000;
inline constexpr std::size_t MAX_CHUNK_HIGHLIGHTS = 200;

// A card title found word for word in a chunk; offsets are UTF-16 units of the chunk's text.
struct EntityHighlight {
    ResearchSourceRef location;
    std::string entity_id;
    std::string title;
    std::string kind_word;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const EntityHighlight&, const EntityHighlight&) = default;
};

// One excerpt of the scope, or the part of it that fits in the batch.
struct ContextChunk {
    ResearchSourceRef location;
    std::string text;
    std::vector<EntityHighlight> highlights;
    // The text stops before the end of its excerpt.
    bool continues = false;
    friend bool operator==(const ContextChunk&, const ContextChunk&) = default;
};

// One batch of the scope's exact text and where the next batch starts.
struct ScopedContextResult {
    std::optional<std::uint64_t> next_chunk;
    std::string scope_label;
    std::vector<ContextChunk> chunks;
    std::uint64_t page_count = 0;
    std::uint64_t next_character_offset = 0;
    bool has_more = false;
    friend bool operator==(const ScopedContextResult&, const ScopedContextResult&) = default;
};

// The passages in scope in reading order, at most "maxCharacters" UTF-16 units from the excerpt
// "startChunk" and its unit "characterOffset" on.
[[nodiscard]] Result<ScopedContextResult> run_fetch_scoped_context(const ResearchSnapshot& snapshot,
                                                                   const nlohmann::json& arguments);

}
