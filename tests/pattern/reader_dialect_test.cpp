/*
 * Checks a regex dialect in which character classes can hold nested sets and the operators --, &&
 * and ~~. The translation tests compare the rewritten pattern text, while the matching tests
 * compile a pattern and ask whether it matches a sample. Chains of ~~ are tested both ways: once
 * for how fast the translation grows, and once for which characters remain members. The table rows
 * share two small structs, and SCOPED_TRACE names the row that failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "pattern/js_regex.hpp"

using namespace mirefold::pattern;

namespace {

struct DialectTranslateCase {
    const char* source;
    const char* expected;
};

TEST(ReaderDialect, ClassSetOperationsBecomeSingleCharacterAtoms)
{
    // The expected text is exact, so a change in escaping or grouping fails here even if the
    // meaning stays the same. A difference becomes a negative lookahead for the removed set before
    // the kept one, and an intersection a positive lookahead. The (?:...) around them lets a
    // following quantifier apply to the whole set. The negated difference ends in (?s:.) so that
    // it can also take a newline.
    const DialectTranslateCase cases[] = {
        {"[a-z]+", "[a-z]+"},
        {"[^.!?]+", "[^\\.\\!\\?]+"},
        {"['\"”’]*", "[\\'\\\"”’]*"},
        {"[\\s\\x1c-\\x1f]*", "[\\s\\x1c-\\x1f]*"},
        {"[]a]", "[\\]a]"},
        {"[-‐‑ ]", "[\\-‐‑ ]"},
        {"[[\\p{L}\\p{N}_]--\\w]", "(?:(?![\\w])[\\p{L}\\p{N}\\_])"},
        {"[\\w--[\\p{L}\\p{N}_]]", "(?:(?![\\p{L}\\p{N}\\_])[\\w])"},
        {"[a-z&&[^aeiou]]", "(?:(?=[^aeiou])[a-z])"},
        {"[ab~~bc]", "(?:(?![bc])[ab]|(?![ab])[bc])"},
        {"[[a-c][x-z]]", "(?:[a-c]|[x-z])"},
        {"[^[a-c]--b]", "(?:(?!(?:(?![b])[a-c]))(?s:.))"},
        {"(?P<day>Monday)\\b", "(?P<day>Monday)\\b"},
        {"\\[x\\]", "\\[x\\]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(translate_reader_regex(c.source), c.expected);
    }
}

// A match may start anywhere in the text, as the "(?m)end$" row shows, so rows about a single
// character anchor it with ^ and $.
struct DialectMatchCase {
    const char* source;
    const char* text;
    bool matches;
};

TEST(ReaderDialect, Matching)
{
    // In "[^[a-c]--b]" the ^ negates the finished difference: a-c without b leaves a and c, so "b"
    // matches and "a" does not. "²" counts as a word character, which empties the first set and
    // removes the boundary after x in "x²".
    const DialectMatchCase cases[] = {
        {"^[[\\p{L}\\p{N}_]--\\w]$", "²", false},
        {"^[a-z&&[^aeiou]]$", "b", true},
        {"^[a-z&&[^aeiou]]$", "e", false},
        {"^[^[a-c]--b]$", "b", true},
        {"^[^[a-c]--b]$", "a", false},
        {"^[^[a-c]--b]$", "\n", true},
        {"(?i:straße)", "STRASSE", false},
        {"(?i:straße)", "Straße", true},
        {"end$", "the end\n", false},
        {"(?m)end$", "the end\nnext", true},
        {"^\\d$", "٣", true},
        {"\\bx\\b", "x²", false},
        {"a.b", "a\nb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.text);
        auto re = compile_reader_regex(c.source);
        // The assertion guards the dereference below; a pattern that fails to compile ends the
        // test, and later rows do not run.
        ASSERT_TRUE(re.has_value()) << re.error();
        EXPECT_EQ((*re)->is_match(c.text), c.matches);
    }
}

// "[a~~b~~c…]" with `ops` operators, and the same sets nested to the right: "[a~~[b~~[c…]]]".
std::string chained_symmetric_difference(int ops, bool nested)
{
    std::string source = "[a";
    // Letters start at 'b' for k = 1 and wrap to 'a' at k = 26. Two operators give "[a~~b~~c]"
    // chained and "[a~~[b~~[c]]]" nested.
    for (int k = 1; k <= ops; ++k)
        source += std::string(nested ? "~~[" : "~~") + static_cast<char>('a' + k % 26);
    // Nesting opened one bracket per operator, so as many must close before the outer one.
    return source + (nested ? std::string(ops, ']') : "") + "]";
}

TEST(ReaderDialect, ChainedSymmetricDifferencesTranslateToALinearSize)
{
    for (bool nested : { false, true }) {
        SCOPED_TRACE(nested ? "nested" : "chained");
        const std::string twelve = translate_reader_regex(chained_symmetric_difference(12, nested));
        const std::string sixteen = translate_reader_regex(chained_symmetric_difference(16, nested));
        // Spelling out each ~~ as two alternatives repeats both operands, so the text could double
        // with every operator. The chained source for 16 operators has 51 characters, which puts
        // its limit at 2040.
        EXPECT_LT(sixteen.size(), 40 * chained_symmetric_difference(16, nested).size());
        // Four more operators add about as much as any four before them.
        EXPECT_LT(sixteen.size() - twelve.size(), twelve.size() / 2);
    }
}

TEST(ReaderDialect, ChainedSymmetricDifferencesKeepOddMembership)
{
    // A character belongs to a ~~ chain when an odd number of its sets hold it. In
    // "[a~~[ab~~[abc]]]", a is in three and matches, b is in two and does not. A leading ^ flips
    // the result, so b, in two sets, and the newline, in none, both match. The {2} rows check that
    // the translated set still consumes one character per repetition.
    const DialectMatchCase cases[] = {
        {"^[ab~~bc~~cd~~de]$", "a", true},
        {"^[ab~~bc~~cd~~de]$", "b", false},
        {"^[ab~~bc~~cd~~de]$", "d", false},
        {"^[ab~~bc~~cd~~de]$", "e", true},
        {"^[ab~~bc~~cd~~de]$", "f", false},
        {"^[a~~[ab~~[abc]]]$", "a", true},
        {"^[a~~[ab~~[abc]]]$", "b", false},
        {"^[a~~[ab~~[abc]]]$", "c", true},
        {"^[^ab~~bc~~c]$", "b", true},
        {"^[^ab~~bc~~c]$", "a", false},
        {"^[^ab~~bc~~c]$", "\n", true},
        {"^(?i:[ab~~bc~~c])$", "A", true},
        {"^[ab~~bc~~c]{2}$", "aa", true},
        {"^[ab~~bc~~c]{2}$", "ab", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.text);
        auto re = compile_reader_regex(c.source);
        ASSERT_TRUE(re.has_value()) << re.error();
        EXPECT_EQ((*re)->is_match(c.text), c.matches);
    }
}

TEST(ReaderDialect, NamedGroupsAndErrors)
{
    auto re = compile_reader_regex("(?P<who>[A-Z][a-z]+) (?P<verb>died)");
    ASSERT_TRUE(re.has_value());
    // Groups count from 1 in the order they open, so "verb" is the second.
    EXPECT_EQ((*re)->group_index("verb"), 2u);
    EXPECT_FALSE((*re)->group_index("nobody").has_value());
    auto bad = compile_reader_regex("(unclosed");
    ASSERT_FALSE(bad.has_value());
    EXPECT_FALSE(bad.error().empty());
    EXPECT_FALSE(compile_reader_regex("[a-").has_value());
    // An operator with nothing on one side is an error, not literal text.
    EXPECT_FALSE(compile_reader_regex("[a--]").has_value());
    EXPECT_FALSE(compile_reader_regex("[&&a]").has_value());
}

}
