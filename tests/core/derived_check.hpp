#pragma once

#include "core/block_html.hpp"
#include "core/derived_text.hpp"
#include "core/search.hpp"
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace mirefold::core::derived_testing {

// Every block of the manuscript files, their snapshots included.
inline std::vector<const Block*> every_block(const Project& project)
{
    std::vector<const File*> files;
    collect_files(project.tree.children, files);
    std::vector<const Block*> blocks;
    for (const File* file : files) {
        for (const Block& block : file->blocks)
            blocks.push_back(&block);
        for (const Snapshot& snapshot : file->versions)
            for (const Block& block : snapshot.blocks)
                blocks.push_back(&block);
    }
    return blocks;
}

// Fills every slot, as the window's word count does after each change.
inline void derive_every_block(const Project& project)
{
    for (const Block* block : every_block(project))
        (void)derived_text(*block);
}

// The note carriers a derived text holds, as a fresh parse gives them.
inline std::optional<ParsedNoteCarriers> anchors_of(const DerivedText& derived)
{
    return derived.anchors ? std::optional(*derived.anchors) : std::nullopt;
}

// What the derived text reads, and what its readers give, against a fresh parse of every block.
inline void expect_derived_matches_fresh(const Project& project)
{
    std::uint64_t words = 0;
    std::unordered_map<std::string, std::string> plain_by_id;
    for (const Block* block : every_block(project)) {
        SCOPED_TRACE("block " + block->id);
        const std::string plain = html_to_plain_text(block->html);
        const auto derived = derived_text(*block);
        EXPECT_TRUE(derived->derived_from(*block));
        EXPECT_EQ(derived->plain_text(*block), plain);
        EXPECT_EQ(derived->words, count_words(plain));
        EXPECT_EQ(anchors_of(*derived), parse_note_carriers(block->html, block->tag == "table"));
    }
    std::vector<const File*> files;
    collect_files(project.tree.children, files);
    for (const File* file : files) {
        std::string joined;
        for (std::size_t i = 0; i < file->blocks.size(); ++i) {
            const std::string plain = html_to_plain_text(file->blocks[i].html);
            words += count_words(plain);
            plain_by_id.insert_or_assign(file->blocks[i].id, plain);
            joined += (i > 0 ? "\n" : "") + plain;
        }
        EXPECT_EQ(file_plain_text(*file), joined) << "file " << file->id;
    }
    EXPECT_EQ(manuscript_word_count(project), words);
    for (const SearchEntry& entry : collect_search_entries(project)) {
        if (entry.kind == "block") {
            EXPECT_EQ(entry.text, plain_by_id.at(entry.id)) << "search entry " << entry.id;
        }
    }
}

}
