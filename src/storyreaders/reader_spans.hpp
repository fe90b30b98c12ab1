#pragma once

// The excerpts of a pair that run from one statement to a later one, and the scene breaks between them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// Where a statement stands, for an excerpt that runs from one statement to a later one.
struct ExcerptAnchor {
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t offset = 0;
    std::size_t sentence_start = 0;
    std::size_t sentence_end = 0;
};

// The sentences after the earlier statement's sentence, built around the later statement's sentence
// (up to 360 characters before it first, then as much as the budget allows on both sides).
std::string span_excerpt(const std::vector<ReaderChapter>& chapters, const ExcerptAnchor& earlier,
                         const ExcerptAnchor& later, std::size_t budget);

// A scene-break line (only spaces and marks such as "* * *") among passages first + 1 to last.
bool scene_break_between(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t first,
                         std::size_t last);

// The clause that ends at the position, dotted i folded and "once more"/"once again" taken out.
std::string clause_before_hit(std::string_view sentence, std::size_t position);

}
