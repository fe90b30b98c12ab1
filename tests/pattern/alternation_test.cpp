/*
 * Checks that factor_alternations() turns a long list of words into a prefix tree without changing
 * what the pattern matches. The first test fixes the exact text of some rewritten patterns; the
 * second compiles random patterns with and without factoring and compares their captures.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pattern/alternation.hpp"

using namespace mirefold::pattern;

namespace {

TEST(FactorAlternations, BuildsAPrefixTreeInFirstMatchOrder)
{
    // Order decides which alternative wins, so it survives inside the tree. "Mary Ann" came before
    // "Mary", giving y(?: Ann|) with the empty branch last; "Al" came before "Alan", giving
    // Al(?:|an) with the empty branch first.
    EXPECT_EQ(factor_alternations("\\b(?:Mary Ann|Mary|Mark|Al|Alan|Bea|Ben|Cy)\\b"),
              "\\b(?:Mar(?:y(?: Ann|)|k)|Al(?:|an)|Be(?:a|n)|Cy)\\b");
    // Too few alternatives, look-behinds and classes stay as they are.
    EXPECT_EQ(factor_alternations("(?:ab|ac)"), "(?:ab|ac)");
    const std::string behind = "(?<=a1|a2|a3|a4|a5|a6|a7|a8)x";
    EXPECT_EQ(factor_alternations(behind), behind);
    // A non-word alternative is a barrier nothing moves past.
    EXPECT_EQ(factor_alternations("(?:ab|ac|ad|ae|\\d+|af|ag|ah|ai)"), "(?:a(?:b|c|d|e)|\\d+|a(?:f|g|h|i))");
    // Words that a case pair or a case-folded letter could both match keep their order.
    EXPECT_EQ(factor_alternations("(?i)(?:ab|Ac|ad|ae|af|ag|ah|ai)"), "(?i)(?:ab|Ac|a(?:d|e|f|g|h|i))");
}

TEST(FactorAlternations, MatchesExactlyAsTheUnfactoredPattern)
{
    // The fixed seed makes every run build the same patterns, so a failure can be repeated.
    std::mt19937 rng(12345);
    const std::vector<std::string> atoms = {"a", "b", "A", "é", "É", "(?:a|A)", "\\.", " ", "-"};
    const std::vector<std::string> text_chars = {"a", "b", "A", "é", "É", ".", " ", "-", "c"};
    const std::vector<std::string> wrappers = {"(?:{})", "\\b(?:{})\\b", "({})b", "(?i)(?:{})", "(?:{})(?=a)",
                                               "(?:{}|\\d)", "x?(?P<w>{})+"};
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> words;
        // Between 8 and 31 alternatives, as short lists are left unfactored and would test
        // nothing.
        const int n = 8 + static_cast<int>(rng() % 24);
        for (int k = 0; k < n; ++k) {
            std::string w;
            // Zero to four atoms: empty and repeated alternatives occur too.
            const int len = static_cast<int>(rng() % 5);
            for (int c = 0; c < len; ++c)
                w += atoms[rng() % atoms.size()];
            words.push_back(w);
        }
        std::string joined;
        for (std::size_t k = 0; k < words.size(); ++k)
            joined.append(k ? "|" : "").append(words[k]);
        std::string pattern = wrappers[rng() % wrappers.size()];
        pattern.replace(pattern.find("{}"), 2, joined);
        auto plain = compile_engine_pattern(pattern, false);
        auto factored = compile_engine_pattern(pattern, true);
        ASSERT_TRUE(plain.has_value()) << pattern;
        ASSERT_TRUE(factored.has_value()) << pattern << " => " << factor_alternations(pattern);
        for (int t = 0; t < 20; ++t) {
            std::string text;
            const int len = static_cast<int>(rng() % 12);
            for (int c = 0; c < len; ++c)
                text += text_chars[rng() % text_chars.size()];
            // Comparing all captures also catches a group that moved or a shorter alternative that
            // won.
            ASSERT_EQ((*plain)->captures_all(text), (*factored)->captures_all(text))
                << pattern << "\n" << factor_alternations(pattern) << "\ntext: " << text;
        }
    }
}

}
