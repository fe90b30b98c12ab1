#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/chars.hpp"
#include "platform/fs.hpp"

namespace mirefold::storyreaders::testing {

// Every paragraph of the corpus novels twice: wrapped as in the files, and as one line with single
// spaces, the way a block holds it.
inline std::vector<std::string> corpus_paragraphs_both_ways()
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(MIREFOLD_CORPUS_DIR)) {
        if (entry.path().extension() != ".txt")
            continue;
        const auto text = platform::read_file_capped(entry.path(), 8U << 20U);
        EXPECT_TRUE(text) << entry.path();
        if (!text)
            continue;
        std::size_t at = 0;
        while (at < text->size()) {
            std::size_t gap = text->find("\n\n", at);
            if (gap == std::string::npos)
                gap = text->size();
            const std::string paragraph = text->substr(at, gap - at);
            at = gap + 2;
            if (core::trim_unicode_white(paragraph).empty())
                continue;
            out.push_back(paragraph);
            std::string line;
            for (std::size_t i = 0; i < paragraph.size(); ++i) {
                if (paragraph[i] != '\n') {
                    line += paragraph[i];
                    continue;
                }
                line += ' ';
                while (i + 1 < paragraph.size() && paragraph[i + 1] == ' ')
                    ++i;
            }
            out.push_back(std::move(line));
        }
    }
    return out;
}

// A passage made of one short piece over and over, `bytes` long or a little longer.
inline std::string repeated_to(std::string_view piece, std::size_t bytes)
{
    std::string out;
    while (out.size() < bytes)
        out += piece;
    return out;
}

// Texts for comparing a sentence split with a slower one that must answer the same: the corpus
// paragraphs, then each piece repeated over 6 KB, alone and between two sentences.
inline std::vector<std::string> corpus_and_runs_of(std::initializer_list<std::string_view> pieces)
{
    std::vector<std::string> texts = corpus_paragraphs_both_ways();
    EXPECT_GT(texts.size(), 10'000u);
    for (const std::string_view piece : pieces) {
        const std::string run = repeated_to(piece, 6'000);
        texts.push_back(run);
        texts.push_back("He said " + run + "Then he left. \u201cGo!\u201d");
    }
    return texts;
}

}
