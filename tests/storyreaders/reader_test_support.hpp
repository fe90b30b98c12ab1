#pragma once

#include "storyreaders/reader.hpp"

#include <string>
#include <utility>
#include <vector>

namespace mirefold::storyreaders::testing {

// A story of one chapter holding one passage.
inline std::vector<ReaderChapter> passage(std::string text)
{
    return { ReaderChapter { { std::move(text) } } };
}

}
