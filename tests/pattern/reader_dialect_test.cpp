#include <gtest/gtest.h>

#include <string>

#include "pattern/js_regex.hpp"

using namespace mirefold::pattern;

namespace {

struct TranslateCase {
    const char* source;
    const char* expected;
};

TEST(ReaderDialect, ClassSetOperationsBecomeSingleCharacterAtoms)
{
    const TranslateCase cases[] = {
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

struct MatchCase {
    const char* source;
    const char* text;
    bool matches;
};

TEST(ReaderDialect, Matching)
{
    const MatchCase cases[] = {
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
        ASSERT_TRUE(re.has_value()) << re.error();
        EXPECT_EQ((*re)->is_match(c.text), c.matches);
    }
}

TEST(ReaderDialect, NamedGroupsAndErrors)
{
    auto re = compile_reader_regex("(?P<who>[A-Z][a-z]+) (?P<verb>died)");
    ASSERT_TRUE(re.has_value());
    EXPECT_EQ((*re)->group_index("verb"), 2u);
    EXPECT_FALSE((*re)->group_index("nobody").has_value());
    auto bad = compile_reader_regex("(unclosed");
    ASSERT_FALSE(bad.has_value());
    EXPECT_FALSE(bad.error().empty());
    EXPECT_FALSE(compile_reader_regex("[a-").has_value());
    EXPECT_FALSE(compile_reader_regex("[a--]").has_value());
    EXPECT_FALSE(compile_reader_regex("[&&a]").has_value());
}

}
