#include "research/passage_index.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "pattern/patterns.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::research {

namespace {

constexpr std::array<std::string_view, 7> INDEXED_CARD_KINDS{"character", "location", "timeline", "lore",
                                                             "note",      "image",    "card"};

bool is_indexed_card_kind(std::string_view kind)
{
    return std::ranges::find(INDEXED_CARD_KINDS, kind) != INDEXED_CARD_KINDS.end();
}

std::string card_text(const SnapshotEntity& item)
{
    std::string text = item.title;
    if (item.text && !item.text->empty())
        text.append(text.empty() ? "" : "\n").append(*item.text);
    return text;
}

void count_words(IndexedPassage& record)
{
    for (std::string& word : index_tokens(record.text)) {
        ++record.term_counts[std::move(word)];
        ++record.token_count;
    }
}

}

const pattern::Regex& word_pattern()
{
    static const pattern::RegexPtr compiled = pattern::cached_js_regex(
        "[\\p{L}\\p{N}][\\p{L}\\p{M}\\p{N}]*(?:['’][\\p{L}\\p{N}][\\p{L}\\p{M}\\p{N}]*)*", "u");
    return *compiled;
}

const pattern::Regex& name_token_pattern()
{
    // The same token the continuity scan matches names with.
    return pattern::word_pattern();
}

const pattern::Regex& quoted_phrase_pattern()
{
    static const pattern::RegexPtr compiled = pattern::cached_js_regex("[\"“]([^\"”]+)[\"”]", "u");
    return *compiled;
}

const std::unordered_set<std::string>& stop_words()
{
    static const auto words = pattern::split_words(
        "a an and are as at be been but by did do does for from had has have he her hers him his how i if in into "
        "is it its me my of on or our she so than that the their them then there these they this those to was we "
        "were what when where which who whom why will with you your");
    return words;
}

const std::unordered_set<std::string>& question_words()
{
    // The same list the continuity scan uses for name-like words.
    return pattern::question_words();
}

bool is_index_word(std::string_view normalized)
{
    return !normalized.empty() && !stop_words().contains(std::string(normalized));
}

std::vector<std::string> index_tokens(std::string_view text)
{
    std::vector<std::string> words;
    for (const pattern::Span& match : word_pattern().find_all(text)) {
        std::string word = pattern::normalize_word_token(text.substr(match.start, match.end - match.start));
        if (is_index_word(word))
            words.push_back(std::move(word));
    }
    return words;
}

std::vector<continuity::CardEntry> board_item_entity_source(const std::vector<SnapshotEntity>& entities)
{
    std::vector<continuity::CardEntry> sources;
    sources.reserve(entities.size());
    for (const SnapshotEntity& item : entities)
        sources.push_back({item.id, item.title, item.kind});
    return sources;
}

PassageIndex index_passages(const ResearchSnapshot& snapshot, const continuity::SavedAliasGroups& aliases)
{
    PassageIndex index;
    index.project_id = snapshot.project_id;
    index.content_modified = snapshot.content_modified;
    for (const SnapshotDocument& document : snapshot.documents)
        for (const SnapshotPassage& passage : document.passages) {
            IndexedPassage& record = index.passages.emplace_back();
            record.location = passage.source;
            record.ref = "block:" + passage.id;
            record.kind = "manuscript";
            record.text = passage.text;
            record.document_id = document.id;
        }
    for (const SnapshotEntity& item : snapshot.entities)
        if (is_indexed_card_kind(item.kind)) {
            IndexedPassage& record = index.passages.emplace_back();
            record.location = item.source;
            record.ref = "card:" + item.id;
            record.kind = "card";
            record.text = card_text(item);
            record.card_id = item.id;
        }
    std::uint64_t total_tokens = 0;
    for (std::size_t i = 0; i < index.passages.size(); ++i) {
        IndexedPassage& record = index.passages[i];
        record.position = i;
        count_words(record);
        total_tokens += record.token_count;
        for (const auto& [word, count] : record.term_counts)
            ++index.document_frequency[word];
    }
    if (!index.passages.empty())
        index.average_tokens = static_cast<double>(total_tokens) / static_cast<double>(index.passages.size());
    index.entities =
        continuity::build_entity_entries(board_item_entity_source(snapshot.entities), aliases.confirmed, aliases.ignored);
    return index;
}

PassageIndex build_passage_index(const ResearchSnapshot& snapshot, const std::vector<continuity::SavedAlias>& saved)
{
    const auto sources = board_item_entity_source(snapshot.entities);
    return index_passages(snapshot, continuity::group_saved_aliases(saved, sources));
}

}
