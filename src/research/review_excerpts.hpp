#pragma once

// The sources a saved review refers to, and whether each is unchanged, changed or gone since it was saved.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "continuity/memory/memory_records.hpp"
#include "research/passage_index.hpp"

namespace mirefold::research {

// The project memory's source review, which the research window reads and saves.
using continuity::Review;

// One source a review can refer to: an indexed passage or card, or a link between two cards.
struct ReviewSource {
    std::string ref;
    std::string text;
    // The record that stands for the source; for a link, the record of its first card.
    const IndexedPassage* origin = nullptr;
};

// The fields of a review that come from the source at the moment it is saved.
struct ReviewExcerpt {
    std::string ref;
    std::string source_digest;
    std::string excerpt;
    std::string label;
    std::string revision;
    friend bool operator==(const ReviewExcerpt&, const ReviewExcerpt&) = default;
};

enum class ReviewSourceState : std::uint8_t { Unchanged = 0, Changed = 1, Missing = 2 };

struct ReviewContext {
    std::optional<ResearchSourceRef> target;
    Review review;
    std::optional<std::string> current_excerpt;
    ReviewSourceState state = ReviewSourceState::Missing;
};

inline constexpr std::size_t REVIEW_EXCERPT_UNITS = 2000;
inline constexpr std::string_view REVIEW_SOURCE_GONE = "That source is no longer in this project.";

// The longest prefix within n UTF-16 units that ends on a character boundary.
std::string_view truncate_utf16_units(std::string_view text, std::size_t n);
// The index's passages and cards, then the labelled links between two cards. The sources point into
// the index, which must outlive them.
std::vector<ReviewSource> review_board_membership(const PassageIndex& index, const ResearchSnapshot& snapshot);
[[nodiscard]] Result<ReviewExcerpt> review_source_excerpt(const std::vector<ReviewSource>& sources,
                                                          const PassageIndex& index, std::string_view ref);
// The digest covers the whole present text, so an edit beyond the excerpt still shows as a change.
ReviewContext build_review_context(const Review& review, const std::vector<ReviewSource>& sources);

}
