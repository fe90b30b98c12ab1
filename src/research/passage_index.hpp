#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "continuity/entity_registry.hpp"
#include "continuity/memory_records.hpp"
#include "continuity/scan_input.hpp"
#include "pattern/js_regex.hpp"
#include "research/snapshot.hpp"

namespace mirefold::research {

using TermCounts = std::unordered_map<std::string, std::uint64_t>;

// One searchable record: a manuscript passage or a card.
struct IndexedPassage {
    ResearchSourceRef location;
    // "block:" or "card:" followed by the id.
    std::string ref;
    // "manuscript" or "card".
    std::string kind;
    std::string text;
    std::optional<std::string> document_id;
    std::optional<std::string> card_id;
    TermCounts term_counts;
    std::uint64_t position = 0;
    // Kept words only: stop words are not counted.
    std::uint64_t token_count = 0;
};

// The keyword index of one project, immutable once built.
struct PassageIndex {
    std::string project_id;
    std::string content_modified;
    // Manuscript passages in binder order, then the indexed cards in board order.
    std::vector<IndexedPassage> passages;
    std::vector<continuity::EntityEntry> entities;
    std::unordered_map<std::string, std::uint64_t> document_frequency;
    double average_tokens = 0.0;
};

// The research word: letters and digits, with marks inside and apostrophes only between letters.
const pattern::Regex& word_pattern();
// A word of a question for name matching: hyphens and apostrophes stay inside it.
const pattern::Regex& name_token_pattern();
// A phrase between straight or curly double quotes, as group 1.
const pattern::Regex& quoted_phrase_pattern();
const std::unordered_set<std::string>& stop_words();
const std::unordered_set<std::string>& question_words();

[[nodiscard]] bool is_index_word(std::string_view normalized);
// The kept words of a text in order, repeats included.
std::vector<std::string> index_tokens(std::string_view text);

// Every snapshot entity as an entity source (id, title, kind), boards and binder items included.
std::vector<continuity::CardEntry> board_item_entity_source(const std::vector<SnapshotEntity>& entities);
PassageIndex index_passages(const ResearchSnapshot& snapshot, const continuity::SavedAliasGroups& aliases);
PassageIndex build_passage_index(const ResearchSnapshot& snapshot, const std::vector<continuity::SavedAlias>& saved);

}
