#pragma once

// The index of passages and cards that the research tools search, with the words each holds.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "continuity/entities/entity_registry.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/scan_input.hpp"
#include "pattern/js_regex.hpp"
#include "research/snapshot.hpp"

namespace mirefold::research {

// The counts of a record's words, sorted by word: a flat list costs far less to build and free than
// a hash table per record, and a record holds few distinct words. The records of one index share
// one store of words and counts, each viewing its own stretch of it.
class TermCounts {
public:
    using Entry = std::pair<std::string_view, std::uint64_t>;
    using const_iterator = const Entry*;

    // The entries of every record, and the bytes of the words they view.
    struct Store {
        std::string words;
        std::vector<Entry> entries;
    };

    TermCounts() = default;
    // Entries `first` to `first + count` of `store`, sorted by word, each word once.
    TermCounts(std::shared_ptr<const Store> store, std::size_t first, std::size_t count)
        : store_(std::move(store)), first_(store_->entries.data() + first), size_(count)
    {
    }

    [[nodiscard]] const_iterator find(std::string_view word) const;
    // 0 for a word the record does not hold.
    [[nodiscard]] std::uint64_t count_of(std::string_view word) const;
    [[nodiscard]] const_iterator begin() const { return first_; }
    [[nodiscard]] const_iterator end() const { return first_ + size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t size() const { return size_; }
    friend bool operator==(const TermCounts& a, const TermCounts& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::shared_ptr<const Store> store_;
    const Entry* first_ = nullptr;
    std::size_t size_ = 0;
};

// One searchable record: a manuscript passage or a card.
struct IndexedPassage {
    ResearchSourceRef location;
    // "block:" or "card:" followed by the id.
    std::string ref;
    // "manuscript" or "card".
    std::string kind;
    std::string text;
    // `text` lower-cased once at build time, so that phrase tests do not lower-case every record per query.
    std::string lower_text;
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
// A phrase between straight or curly double quotes, as group 1.
const pattern::Regex& quoted_phrase_pattern();
const std::unordered_set<std::string>& stop_words();
const std::unordered_set<std::string>& question_words();

[[nodiscard]] bool is_index_word(std::string_view normalized);
// The kept words of a text in order, repeats included.
std::vector<std::string> index_tokens(std::string_view text);

// Every snapshot entity as an entity source (id, title, kind), boards and binder items included.
std::vector<continuity::CardEntry> board_item_entity_source(const std::vector<SnapshotEntity>& entities);
PassageIndex build_passage_index(const ResearchSnapshot& snapshot, const std::vector<continuity::SavedAlias>& saved);

}
