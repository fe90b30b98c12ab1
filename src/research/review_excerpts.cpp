/*
 * Flattens the passage index and the labelled links between cards into one list of sources, then
 * looks a ref up in that list, either to take a new excerpt or to compare a saved review with the
 * present text. Both paths hash the source's full text in the same way, which is what makes a
 * stored digest comparable later. The list holds raw pointers into the index, so the index must
 * stay in place while the list is in use.
 */
#include "research/review_excerpts.hpp"

#include <algorithm>

#include "core/text_offsets.hpp"
#include "platform/sha256.hpp"

namespace mirefold::research {

namespace {

// Scans to the end instead of stopping at a hit, so with duplicate ids the later card wins. The
// test reads source.kind because a card's own kind holds its type word.
const SnapshotEntity* last_card_with_id(const ResearchSnapshot& snapshot, std::string_view id)
{
    const SnapshotEntity* found = nullptr;
    for (const SnapshotEntity& entity : snapshot.entities)
        if (entity.source.kind == "node" && entity.id == id)
            found = &entity;
    return found;
}

// The id is wrapped in an optional so that a record without a card id compares unequal even to an
// empty string.
const IndexedPassage* card_record(const PassageIndex& index, const std::string& card_id)
{
    const auto record = std::ranges::find(index.passages, std::optional<std::string>(card_id), &IndexedPassage::card_id);
    return record == index.passages.end() ? nullptr : &*record;
}

const ReviewSource* find_source(const std::vector<ReviewSource>& sources, std::string_view ref)
{
    const auto source = std::ranges::find(sources, ref, &ReviewSource::ref);
    return source == sources.end() ? nullptr : &*source;
}

}

// A character that would cross unit n is dropped whole: with n = 3, two letters followed by an
// emoji of two units yield just the two letters.
std::string_view truncate_utf16_units(std::string_view text, std::size_t n)
{
    const auto end = core::utf16_advance_leaving_out_straddler(text, core::ByteOffset{0}, n);
    return text.substr(0, static_cast<std::size_t>(end));
}

std::vector<ReviewSource> review_board_membership(const PassageIndex& index, const ResearchSnapshot& snapshot)
{
    std::vector<ReviewSource> sources;
    for (const IndexedPassage& record : index.passages)
        sources.push_back({record.ref, record.text, &record});
    for (const SnapshotRelation& link : snapshot.relations) {
        if (link.kind == "board membership" || link.label.empty())
            continue;
        const SnapshotEntity* from = last_card_with_id(snapshot, link.from);
        const SnapshotEntity* to = last_card_with_id(snapshot, link.to);
        if (from == nullptr || to == nullptr)
            continue;
        // Both consumers dereference origin unchecked, so a link whose first card has no record in
        // the index is left out here.
        const IndexedPassage* origin = card_record(index, from->id);
        if (origin == nullptr)
            continue;
        // The text is built from both titles and the label, so renaming either card changes the
        // digest and a review saved on the link then reads as Changed.
        sources.push_back({"link:" + link.id, from->title + " — " + link.label + " — " + to->title, origin});
    }
    return sources;
}

Result<ReviewExcerpt> review_source_excerpt(const std::vector<ReviewSource>& sources, const PassageIndex& index,
                                            std::string_view ref)
{
    const ReviewSource* source = find_source(sources, ref);
    if (source == nullptr)
        return std::unexpected(std::string(REVIEW_SOURCE_GONE));
    return ReviewExcerpt{std::string(ref), platform::sha256_hex(source->text),
                         std::string(truncate_utf16_units(source->text, REVIEW_EXCERPT_UNITS)),
                         source->origin->location.label, index.content_modified};
}

ReviewContext build_review_context(const Review& review, const std::vector<ReviewSource>& sources)
{
    const ReviewSource* source = find_source(sources, review.ref);
    if (source == nullptr)
        return {std::nullopt, review, std::nullopt, ReviewSourceState::Missing};
    const bool unchanged = platform::sha256_hex(source->text) == review.source_digest;
    return {source->origin->location, review, std::string(truncate_utf16_units(source->text, REVIEW_EXCERPT_UNITS)),
            unchanged ? ReviewSourceState::Unchanged : ReviewSourceState::Changed};
}

}
