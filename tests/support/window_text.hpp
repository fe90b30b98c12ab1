#pragma once
// Reading what the window scripts leave behind: whole files, and the words a screenshot showed (as
// the window's frame log recorded them) compared without letter case.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace mirefold::test_support {

inline std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Whether `part` occurs in `text`.
inline bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The words one screenshot showed (NAME.txt in the script's output folder) must hold every `shown`
// text and none of the `absent` ones, letter case aside.
struct ShotCase {
    std::string shot;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
};

inline void expect_shots(const std::filesystem::path& out, const std::vector<ShotCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        std::string text = lower(slurp(out / (c.shot + ".txt")));
        for (const auto& shown : c.shown)
            EXPECT_NE(text.find(lower(shown)), std::string::npos) << shown << " in\n" << text;
        for (const auto& absent : c.absent)
            EXPECT_EQ(text.find(lower(absent)), std::string::npos) << absent << " in\n" << text;
    }
}

}
