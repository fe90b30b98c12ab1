#include "research/lexical_stats.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/collation.hpp"
#include "pattern/tokens.hpp"
#include "research/passage_index.hpp"
#include "research/tool_calls.hpp"

namespace mirefold::research {

namespace {

struct LastUse {
    std::uint64_t word_position = 0;
    const ResearchSourceRef* location = nullptr;
};

struct WordPass {
    const LexicalOptions& options;
    LexicalStatsResult& result;
    std::unordered_map<std::string, std::size_t> vocabulary_at;
    std::unordered_map<std::string, LastUse> last_use;

    void count_term(const ScopeExcerpt& excerpt)
    {
        if (options.term.empty())
            return;
        const std::size_t n = whole_word_matches(excerpt.text, options.term, options.case_sensitive).size();
        result.term_count += n;
        if (n > 0 && result.occurrences.size() < MAX_OCCURRENCES)
            result.occurrences.push_back({excerpt.location, n});
    }

    void count_word(const ScopeExcerpt& excerpt, std::string word)
    {
        if (const auto found = vocabulary_at.find(word); found != vocabulary_at.end())
            ++result.vocabulary[found->second].count;
        else {
            vocabulary_at.emplace(word, result.vocabulary.size());
            result.vocabulary.push_back({excerpt.location, word, 1});
        }
        const std::uint64_t w = result.total_words;
        const std::string key = excerpt.document_id + ":" + word;
        if (const auto found = last_use.find(key); found != last_use.end()) {
            const std::uint64_t distance = w - found->second.word_position;
            if (distance <= options.echo_window) {
                ++result.echo_count;
                if (result.echoes.size() < MAX_ECHOES)
                    result.echoes.push_back({*found->second.location, excerpt.location, std::move(word), distance});
            }
        }
        last_use.insert_or_assign(key, LastUse{w, &excerpt.location});
        ++result.total_words;
    }

    void read(const ScopeExcerpt& excerpt)
    {
        count_term(excerpt);
        const std::string_view text = excerpt.text;
        for (const pattern::Span& match : word_pattern().find_all(text)) {
            const std::string_view word = text.substr(match.start, match.end - match.start);
            count_word(excerpt, options.case_sensitive ? std::string(word) : pattern::unicode_lower(word));
        }
    }
};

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
    WordPass pass{options, result, {}, {}};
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
