#pragma once
// Reading what the window scripts leave behind: whole files, and what tesseract read off a
// screenshot compared without letter case (small coloured capitals read as either).
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace mirefold::test_support {

inline std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}
