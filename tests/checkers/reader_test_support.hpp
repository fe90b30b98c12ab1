#pragma once

#include "checkers/reader.hpp"

#include <string>
#include <utility>
#include <vector>

namespace mirefold::checkers::testing {

// A story of one chapter holding one passage.
inline std::vector<ReaderChapter> passage(std::string text)
{
    return { ReaderChapter { { std::move(text) } } };
}

}
