/*
 * Prepares the pronoun linker's input and reads its answer back. A pronoun first becomes a
 * mention: the names found before it, in order, with the linker's texts for each. The mentions are
 * then flattened into one list of scorer pairs, and the returned scores are walked with a single
 * running index over the mentions. Both walks must therefore see the same mentions in the same
 * order.
 */
#include "continuity/scoring/pronoun_links.hpp"

#include <algorithm>
#include <cmath>

#include "core/chars.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

constexpr std::string_view EMPTY_BEFORE = "…";

// Lower-cases first, so "He" at a sentence start counts. Every pronoun outside these three gives
// false, "they" as well as "she".
bool masculine(std::string_view pronoun)
{
    const std::string lower = pattern::unicode_lower(pronoun);
    return lower == "he" || lower == "him" || lower == "his";
}

// A name with no recorded gender stays eligible. A recorded flag must differ from `male`: for "he"
// the name passes only when its flag is false.
bool eligible(const storyreaders::LinkerGenders& genders, const std::string& name, bool male)
{
    const auto known = genders.find(name);
    return known == genders.end() || known->second != male;
}

}

std::vector<LinkerTexts> linker_candidate_texts(const std::vector<storyreaders::LinkerNameEntry>& candidates,
                                                std::string_view combined, std::size_t prior_length,
                                                std::string_view pronoun, std::string_view after)
{
    std::vector<LinkerTexts> out;
    // Steps over the one space that joins the two texts: a prior text of 10 bytes has it at byte
    // 10, so the passage starts at 11. The cap keeps the start inside a shorter `combined`.
    const std::size_t passage_start = std::min(prior_length + 1, combined.size());
    for (const storyreaders::LinkerNameEntry& candidate : candidates) {
        const std::string marked_prior = storyreaders::linker_join_spans(combined, 0, prior_length, candidate.mentions);
        const std::string_view before = core::trim_unicode_white(marked_prior);
        const std::string marked_passage =
            storyreaders::linker_join_spans(combined, passage_start, combined.size(), candidate.mentions);
        out.push_back(LinkerTexts{before.empty() ? std::string(EMPTY_BEFORE) : std::string(before),
                                  storyreaders::linker_context(marked_passage, pronoun, after)});
    }
    return out;
}

std::optional<PronounMention> link_passage_pronouns(std::string_view prior_text, std::string_view passage_text,
                                                    std::size_t offset, std::string_view pronoun, Fact fact)
{
    const std::string prior = storyreaders::linker_preceding_text(prior_text);
    // Names are taken from this joined text and the same string is marked up later, so the
    // mentions fit it. It ends where the pronoun begins, so later names are no candidates.
    const std::string search = prior + " " + std::string(passage_text.substr(0, offset));
    const std::vector<storyreaders::LinkerNameEntry> entries =
        storyreaders::index_linker_names(storyreaders::extract_names(search, search.size()));
    if (entries.empty())
        return std::nullopt;
    PronounMention mention{std::move(fact), std::string(pronoun), {}, {}};
    for (const storyreaders::LinkerNameEntry& entry : entries)
        mention.candidate_names.push_back(entry.key);
    const std::size_t after = std::min(offset + pronoun.size(), passage_text.size());
    mention.texts = linker_candidate_texts(entries, search, prior.size(), pronoun, passage_text.substr(after));
    return mention;
}

std::vector<PronounLink> choose_pronoun_antecedents(const std::vector<PronounMention>& mentions,
                                                    const PairScores& scores,
                                                    const storyreaders::LinkerGenders& genders)
{
    std::vector<PronounLink> links;
    std::size_t next = 0;
    for (const PronounMention& mention : mentions) {
        const bool male = masculine(mention.pronoun);
        const std::string* best = nullptr;
        float best_score = 0.0F;
        for (const std::string& name : mention.candidate_names) {
            const float score = next < scores.scores.size() ? scores.scores[next][0] : 0.0F;
            // Advances for ineligible names too, since a pair was sent for each candidate. With A,
            // B and C sent and B ruled out, C must still read the third score.
            ++next;
            if (!eligible(genders, name, male))
                continue;
            // Only a higher score replaces the best, so on a tie the earlier candidate stays.
            if (best == nullptr || score > best_score) {
                best = &name;
                best_score = score;
            }
        }
        if (best != nullptr && !std::isnan(best_score) && best_score >= scores.threshold)
            links.push_back(PronounLink{mention, *best, best_score});
    }
    return links;
}

std::vector<models::ScorerPair> build_link_pairs(const std::vector<PronounMention>& mentions)
{
    std::vector<models::ScorerPair> pairs;
    for (const PronounMention& mention : mentions) {
        // choose_pronoun_antecedents steps once per name, so both lists must be equally long for
        // the scores to line up; link_passage_pronouns fills them from the same entries.
        const std::size_t count = std::min(mention.candidate_names.size(), mention.texts.size());
        for (std::size_t i = 0; i < count; ++i)
            pairs.push_back(models::ScorerPair{mention.candidate_names[i], mention.pronoun, mention.texts[i].before,
                                                 mention.texts[i].context});
    }
    return pairs;
}

}
