#pragma once

// Find and replace across the manuscript: planning the replacement in each file and block.

#include "core/model.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace mirefold::core {

struct ReplaceOptions {
    // The one manuscript file to change; absent: every file.
    std::optional<std::string> scope;
    bool match_case = false;
    bool whole_words = false;
};

struct FileReplacement {
    std::string file_id;
    std::string title;
    std::string before_text;
    std::string after_text;
    // One new block for every old block, in order; unchanged blocks keep their html byte for byte.
    std::vector<Block> blocks;
    std::uint64_t count = 0;
};

struct ReplacementPlan {
    // Files with at least one replacement, in manuscript-tree order.
    std::vector<FileReplacement> files;
    std::uint64_t total = 0;
};

struct BlockReplacement {
    std::string html;
    std::uint64_t count = 0;
};

ReplacementPlan plan_scope_replacement(const Project& project, std::string_view query, std::string_view replacement,
    const ReplaceOptions& options);

// Replaces matches inside the text runs only; markup and attribute values stay. A block without
// matches comes back exactly as it was.
BlockReplacement replace_in_block_html(std::string_view html, std::string_view query, std::string_view replacement,
    bool match_case, bool whole_words);

// Adds to `removed` the id of every old block whose id is not among `new_ids`.
void collect_removed_block_ids(const std::vector<Block>& old_blocks, const std::unordered_set<std::string>& new_ids,
    std::unordered_set<std::string>& removed);

}
