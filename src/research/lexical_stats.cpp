#include "research/lexical_stats.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/chars.hpp"
#include "core/collation.hpp"
#include "pattern/tokens.hpp"
#include "core/text_offsets.hpp"
#include "research/passage_index.hpp"
#include "research/question_patterns.hpp"
#include "research/question_router.hpp"
#include "research/tool_arguments.hpp"
#include "research/tool_calls.hpp"

namespace mirefold::research {

namespace {

struct LastUse {
    std::uint64_t word_position = 0;
    const ResearchSourceRef* location = nullptr;
};

// Lets the vocabulary be searched with a view of the word, so that a word seen before costs no copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct WordPass {
    const LexicalOptions& options;
    LexicalStatsResult& result;
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> vocabulary_at;
    // Keyed by the document's ordinal and the word's vocabulary position: "this word in this
    // document" without building a text key per word.
    std::unordered_map<std::uint64_t, LastUse> last_use;
    std::unordered_map<std::string_view, std::uint64_t> document_ordinal;
    std::uint64_t document = 0;
    // The lower-cased word in hand, kept between words so that its room is reused.
    std::string lowered;

    void count_term(const ScopeExcerpt& excerpt)
    {
        if (options.term.empty())
            return;
        const std::size_t n = whole_word_matches(excerpt.text, options.term, options.case_sensitive).size();
        result.term_count += n;
        if (n > 0 && result.occurrences.size() < MAX_OCCURRENCES)
            result.occurrences.push_back({excerpt.location, n});
    }

    std::size_t vocabulary_position(const ScopeExcerpt& excerpt, std::string_view word)
    {
        if (const auto found = vocabulary_at.find(word); found != vocabulary_at.end()) {
            ++result.vocabulary[found->second].count;
            return found->second;
        }
        const std::size_t position = result.vocabulary.size();
        vocabulary_at.emplace(std::string(word), position);
        result.vocabulary.push_back({excerpt.location, std::string(word), 1});
        return position;
    }

    // ASCII words, most of an English text, are lowered in place of the full Unicode mapping,
    // which gives the same letters for them.
    std::string_view lower(std::string_view word)
    {
        if (core::is_ascii(word)) {
            lowered.assign(word);
            for (char& c : lowered)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
        } else {
            lowered = pattern::unicode_lower(word);
        }
        return lowered;
    }

    void count_word(const ScopeExcerpt& excerpt, std::string_view word)
    {
        const std::size_t position = vocabulary_position(excerpt, word);
        const std::uint64_t w = result.total_words;
        const std::uint64_t key = (document << 32) | position;
        if (const auto found = last_use.find(key); found != last_use.end()) {
            const std::uint64_t distance = w - found->second.word_position;
            if (distance <= options.echo_window) {
                ++result.echo_count;
                if (result.echoes.size() < MAX_ECHOES)
                    result.echoes.push_back(
                        {*found->second.location, excerpt.location, result.vocabulary[position].word, distance});
            }
        }
        last_use.insert_or_assign(key, LastUse{w, &excerpt.location});
        ++result.total_words;
    }

    void read(const ScopeExcerpt& excerpt)
    {
        document = document_ordinal.try_emplace(excerpt.document_id, document_ordinal.size()).first->second;
        count_term(excerpt);
        const std::string_view text = excerpt.text;
        for (const pattern::Span& match : word_pattern().find_all(text)) {
            const std::string_view word = text.substr(match.start, match.end - match.start);
            count_word(excerpt, options.case_sensitive ? word : lower(word));
        }
    }
};

Result<std::string> read_term(const nlohmann::json& arguments)
{
    const nlohmann::json* value = argument_value(arguments, "term");
    if (!value_is_set(value))
        return std::string();
    if (!value->is_string() || core::utf16_length(value->get_ref<const std::string&>()) > MAX_TERM_UNITS)
        return fail(std::string(TERM_TOO_LONG));
    return value->get<std::string>();
}

Result<std::vector<std::string>> read_compare_terms(const nlohmann::json& arguments)
{
    const nlohmann::json* value = argument_value(arguments, "compareTerms");
    if (value == nullptr)
        return std::vector<std::string>{};
    if (!value->is_array() || value->size() > MAX_COMPARE_TERMS)
        return fail(std::string(COMPARE_WORDS_ONLY));
    std::vector<std::string> terms;
    for (const nlohmann::json& term : *value) {
        if (!term.is_string() || !is_single_word(term.get_ref<const std::string&>()))
            return fail(std::string(COMPARE_WORDS_ONLY));
        terms.push_back(term.get<std::string>());
    }
    return terms;
}

// A page or passage range stands for itself by its first passage; a whole scope by its own item.
std::vector<ResearchSourceRef> scope_locations(const ResearchSnapshot& snapshot, const nlohmann::json& arguments,
                                               const ToolScope& scope)
{
    const bool narrowed = std::ranges::any_of(std::initializer_list<std::string_view>{"page", "blockFrom", "blockTo"},
                                              [&](std::string_view key) { return value_is_set(argument_value(arguments, key)); });
    if (narrowed) {
        if (scope.excerpts.empty())
            return {};
        return {scope.excerpts.front().location};
    }
    if (const SnapshotEntity* item = find_snapshot_entity(snapshot, scope.scope->id))
        return {item->source};
    return {};
}

}

const SnapshotEntity* find_snapshot_entity(const ResearchSnapshot& snapshot, std::string_view id)
{
    const auto found = std::ranges::find(snapshot.entities, id, &SnapshotEntity::id);
    return found == snapshot.entities.end() ? nullptr : &*found;
}

Result<LexicalStatsResult> run_query_lexical_stats(const ResearchSnapshot& snapshot, const nlohmann::json& arguments)
{
    MF_TRY_STATUS(read_tool_arguments(arguments, {"term", "proximity", "caseSensitive", "compareTerms"}));
    LexicalOptions options;
    options.term = MF_TRY(read_term(arguments));
    options.echo_window =
        MF_TRY(bounded_argument_or(arguments, "proximity", DEFAULT_ECHO_WINDOW, "Echo window", 1, MAX_ECHO_WINDOW));
    const ToolScope scope = MF_TRY(resolve_tool_scope(snapshot, arguments));
    const nlohmann::json* case_sensitive = argument_value(arguments, "caseSensitive");
    options.case_sensitive = case_sensitive != nullptr && case_sensitive->is_boolean() && case_sensitive->get<bool>();
    options.compare_terms = MF_TRY(read_compare_terms(arguments));
    LexicalStatsResult result = lexical_statistics(scope.excerpts, options);
    result.scope_locations = scope_locations(snapshot, arguments, scope);
    result.scope_label = scope.scope->path;
    result.page_count = scope.page_count;
    return result;
}

std::vector<TermComparison> compare_term_counts(const std::vector<std::string>& terms,
                                                const std::vector<ScopeExcerpt>& excerpts, bool case_sensitive)
{
    std::vector<TermComparison> comparisons;
    comparisons.reserve(terms.size());
    for (const std::string& term : terms) {
        TermComparison comparison{term, {}, 0};
        for (const ScopeExcerpt& excerpt : excerpts) {
            const std::size_t n = whole_word_matches(excerpt.text, term, case_sensitive).size();
            comparison.count += n;
            if (n > 0 && comparison.locations.size() < MAX_COMPARISON_LOCATIONS)
                comparison.locations.push_back(excerpt.location);
        }
        comparisons.push_back(std::move(comparison));
    }
    return comparisons;
}

void sort_vocabulary(std::vector<VocabularyEntry>& entries)
{
    std::ranges::stable_sort(entries, [](const VocabularyEntry& a, const VocabularyEntry& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return core::locale_compare(a.word, b.word) < 0;
    });
}

LexicalStatsResult lexical_statistics(const std::vector<ScopeExcerpt>& excerpts, const LexicalOptions& options)
{
    LexicalStatsResult result;
    result.term = options.term;
    result.echo_window = options.echo_window;
    WordPass pass{options, result, {}, {}, {}, 0, {}};
    for (const ScopeExcerpt& excerpt : excerpts)
        pass.read(excerpt);
    result.comparisons = compare_term_counts(options.compare_terms, excerpts, options.case_sensitive);
    result.distinct_words = result.vocabulary.size();
    sort_vocabulary(result.vocabulary);
    if (result.vocabulary.size() > MAX_VOCABULARY_ENTRIES)
        result.vocabulary.resize(MAX_VOCABULARY_ENTRIES);
    result.capped = result.occurrences.size() == MAX_OCCURRENCES || result.echo_count > result.echoes.size() ||
                    result.distinct_words > MAX_VOCABULARY_ENTRIES;
    return result;
}

}
