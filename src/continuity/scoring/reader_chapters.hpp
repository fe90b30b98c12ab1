#pragma once

// The manuscript cut into chapters as the story readers take it.

#include <vector>

#include "storyreaders/reader.hpp"
#include "continuity/scan/passage.hpp"

namespace mirefold::continuity {

// The manuscript as the story readers take it: one chapter per run of manuscript passages of one
// document, and beside each chapter the passages its texts came from.
struct ReaderManuscript {
    std::vector<storyreaders::ReaderChapter> chapters;
    std::vector<std::vector<const Passage*>> passages;
};

// Card and link passages are passed over without ending a chapter.
ReaderManuscript reader_chapters(const std::vector<Passage>& passages);

}
