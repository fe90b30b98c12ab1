/*
 * Follows a JavaScript regular expression from translation through compiling to matching,
 * capturing and splitting, and checks the cache that shares compiled patterns. A source that can't
 * be compiled still yields a usable object, one that matches nothing and carries its error, so the
 * matching helpers need no separate path for it. The last tests cover functions that work on plain
 * text: searching from an offset, escaping and comparing strings by locale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "pattern/js_regex.hpp"

#include "../core/collation_cases.hpp"

using namespace mirefold::pattern;

namespace {

struct TranslateCase {
    const char* source;
    const char* flags;
    const char* expected;
};

TEST(JsRegexTranslate, Table)
{
    // Of the flags only i and m leave a trace, as prefixes in a fixed order however they were
    // written. Inside a class \D can't be a nested negation, so it becomes the ranges around the
    // digits: up to 2f and from 3a, since 0 to 9 are 30 to 39 in hex.
    const TranslateCase cases[] = {
        {"a", "", "a"},
        {"a", "mi", "(?i)(?m)a"},
        {"a", "im", "(?i)(?m)a"},
        {"a", "gsuy", "a"},
        {"\\d+", "", "[0-9]+"},
        {"[\\d.]", "", "[0-9.]"},
        {"\\w", "", "[A-Za-z0-9_]"},
        {"[\\w-]", "", "[A-Za-z0-9_-]"},
        {"\\D\\W", "", "[^0-9][^A-Za-z0-9_]"},
        {"[a\\D]", "", "[a\\x00-\\x2f\\x3a-\\u{10ffff}]"},
        {"\\p{L}+", "u", "\\p{L}+"},
        {"\\pL]x}y", "", "\\pL]x}y"},
        {"\\p", "", "\\p"},
        {"a\\/b", "", "a/b"},
        {"\\-", "", "\\-"},
        {"\\,\\@\\'", "", ",@'"},
        {"\\s\\b\\B\\n\\1\\k\\u0041", "", "\\s\\b\\B\\n\\1\\k\\u0041"},
        {"\\.\\$\\#\\&\\~", "", "\\.\\$\\#\\&\\~"},
        {"\\é", "", "é"},
        {"[&~[]", "", "[\\&\\~\\[]"},
        {"[a--z]", "", "[a\\--z]"},
        {"[^-a]", "", "[^-a]"},
        {"[a-]", "", "[a-]"},
        {"a]b/c", "", "a]b/c"},
        {"x\\", "", "x\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(translate_js_regex(c.source, c.flags), c.expected);
    }
}

TEST(JsRegexCompile, SourcesWithoutTranslationBecomeNeverMatching)
{
    for (const char* source : {"[]", "[^]", "a[]b", "abc\\", "(", "a{2,1}"}) {
        SCOPED_TRACE(source);
        // Compiling returns an object even on failure, so the error has to be asked for; matching
        // alone would look like an ordinary miss.
        auto re = compile_js_regex(source, "");
        EXPECT_TRUE(re->compile_error().has_value());
        EXPECT_EQ(re->engine_pattern(), NEVER_MATCHING_PATTERN);
        EXPECT_FALSE(js_is_match(*re, ""));
        EXPECT_FALSE(js_is_match(*re, "abc[]\n"));
    }
    // This class can't match any character either, yet it compiles: matching nothing isn't by
    // itself an error.
    EXPECT_FALSE(compile_js_regex("[^\\s\\S]", "")->compile_error().has_value());
}

struct MatchCase {
    const char* source;
    const char* flags;
    const char* text;
    bool matches;
};

TEST(JsRegexMatch, ClassesAndAnchors)
{
    const MatchCase cases[] = {
        // \d and \w are ASCII, \s and \b Unicode.
        {"^\\d$", "", "٣", false},
        {"^\\w$", "", "é", false},
        {"^\\W$", "", "é", true},
        {"^[\\W]$", "", "é", true},
        {"^[\\D]$", "", "7", false},
        {"^\\s$", "", "\u2003", true},
        {"\\bcafé\\b", "", "un café noir", true},
        {"\\bcaf\\b", "", "café", false},
        // $ only at the very end without m; with m before a line feed.
        {"end$", "", "the end\n", false},
        {"end$", "m", "the end\nnext", true},
        {"^next", "", "end\nnext", false},
        {"^next", "m", "end\nnext", true},
        {"a.b", "", "a\nb", false},
        {"HELLO", "i", "hello", true},
        {"(?<=[.!])\\s+(?=Rule:)", "iu", "fly. Rule: x", true},
        {"(?<name>ab)\\k<name>", "", "abab", true},
        {"\\u0041", "", "A", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.text);
        auto re = compile_js_regex(c.source, c.flags);
        ASSERT_FALSE(re->compile_error().has_value()) << *re->compile_error();
        EXPECT_EQ(js_is_match(*re, c.text), c.matches);
    }
}

TEST(JsRegexMatch, CapturesAreByteOffsets)
{
    auto re = compile_js_regex("(x)|(é+)", "u");
    const std::string text = "aéé";
    auto caps = js_captures(*re, text);
    ASSERT_TRUE(caps);
    ASSERT_EQ(caps->size(), 3u);
    // In bytes, "a" takes 0 and each é two, so the match runs from 1 to 5. Group 1 took no part
    // and has no span; as text it reads as empty, just like the group 9 that doesn't exist.
    EXPECT_EQ((*caps)[0], (Span{1, 5}));
    EXPECT_FALSE((*caps)[1].has_value());
    EXPECT_EQ(js_capture_text(*caps, text, 2), "éé");
    EXPECT_EQ(js_capture_text(*caps, text, 1), "");
    EXPECT_EQ(js_capture_text(*caps, text, 9), "");
    EXPECT_FALSE(capture_group_opt(*caps, text, 1).has_value());
    EXPECT_EQ(js_find_start(*re, text), 1u);
    EXPECT_FALSE(js_find_start(*re, "abc").has_value());
}

TEST(JsRegexMatch, BacktrackBudgetCountsAsNoMatch)
{
    auto re = compile_js_regex("^(a+)+$", "");
    // The final b makes the match fail, and the forty a's can be divided among the nested repeats
    // in exponentially many ways. The search gives up, and each helper treats that as no match;
    // splitting returns the text in one piece.
    const std::string text = std::string(40, 'a') + "b";
    EXPECT_FALSE(js_is_match(*re, text));
    EXPECT_FALSE(js_captures(*re, text).has_value());
    EXPECT_EQ(js_split(*re, text), (std::vector<std::string_view>{text}));
}

// A wide pattern: an alternation too large for the 8-bit engine.
RegexPtr wide_capitalised_words()
{
    std::string source = "(?<![a-z])(?:";
    for (std::size_t i = 0; i < 8000; ++i) {
        std::string word = "Zq";
        // Three base-26 digits of i, lowest first, keep the words distinct, since 8000 is below
        // 26³ = 17576. For i = 0 they are "aaa", and the padding then gives Zqaaajqxelszgnub, the
        // word used in the searched text below.
        for (std::size_t n = i, k = 0; k < 3; n /= 26, ++k)
            word += char('a' + n % 26);
        while (word.size() < 16)
            word += char('a' + (word.size() * 7 + i) % 26);
        source += (i > 0 ? "|" : "") + word;
    }
    source += "|\\p{Lu}\\p{Ll}+)";
    return compile_js_regex(source, "u");
}

TEST(RegexSearcher, AnswersAsASearchOfTheTextFromEveryStart)
{
    const RegexPtr narrow = compile_js_regex("(?<![a-z])\\p{Lu}\\p{Ll}+", "u");
    const RegexPtr wide = wide_capitalised_words();
    ASSERT_FALSE(narrow->wide());
    ASSERT_TRUE(wide->wide());
    // Valid text with characters of two to four bytes; a stray byte late in the text, which fails
    // every search that reaches it; an encoded surrogate.
    const std::string texts[] = {"Ça va, Éva? xAnn 𝒜 Zoë Zqaaajqxelszgnub", "Ann met Bea \xff and Cy", "Ann \xed\xa0\x80 Bea",
                                 ""};
    for (const RegexPtr& re : {narrow, wide}) {
        for (const std::string& text : texts) {
            // One searcher serves all starts of a text, so anything it keeps from an earlier
            // search must not change a later answer.
            const RegexSearcher searcher(*re, text);
            // Starts also fall inside characters and one past the end, where both ways must still
            // agree.
            for (std::size_t start = 0; start <= text.size() + 1; ++start) {
                SCOPED_TRACE(std::to_string(re->wide()) + " / " + text + " / " + std::to_string(start));
                EXPECT_EQ(searcher.captures_at(start), re->captures_at(text, start));
                EXPECT_EQ(searcher.find_at(start), re->find_at(text, start));
            }
        }
    }
}

struct SplitCase {
    const char* source;
    const char* text;
    std::vector<std::string_view> pieces;
};

TEST(JsRegexSplit, Table)
{
    // An empty match cuts as well: x* on "axb" matches at 0, at the x and at 3, giving an empty
    // piece at each end. A captured separator isn't added to the pieces.
    const SplitCase cases[] = {
        {",", "a,,b", {"a", "", "b"}},
        {"[^\\s\\S]", "whole text", {"whole text"}},
        {",", "", {""}},
        {",", ",a,", {"", "a", ""}},
        {"\\s*", "ab", {"", "a", "b", ""}},
        {"x*", "axb", {"", "a", "b", ""}},
        {"\\n+", "one\n\ntwo", {"one", "two"}},
        {"(,)", "a,b", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.text);
        EXPECT_EQ(js_split(*compile_js_regex(c.source, ""), c.text), c.pieces);
    }
}

TEST(JsRegexCache, EmptiesBeforeInsertingPastCapacity)
{
    JsRegexCache cache;
    for (int i = 0; i < 4097; ++i)
        cache.get("k" + std::to_string(i), "");
    EXPECT_EQ(cache.size(), 4097u);
    // A hit doesn't empty the cache, even though it is over 4096; only the insertion of a new key
    // does. The pointer held here must keep its pattern usable after that.
    auto held = cache.get("k5", "");
    EXPECT_EQ(cache.size(), 4097u);
    cache.get("another", "");
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(js_is_match(*held, "k5"));
}

TEST(JsRegexCache, KeysByFlagsAndSourceAndKeepsFailures)
{
    JsRegexCache cache;
    auto a = cache.get("x", "iu");
    EXPECT_EQ(a, cache.get("x", "iu"));
    // The flags are compared as written, so "iu" and "ui" are two entries although they mean the
    // same. With the failed "[]" that makes three.
    EXPECT_NE(a, cache.get("x", "ui"));
    auto bad = cache.get("[]", "");
    EXPECT_TRUE(bad->compile_error().has_value());
    EXPECT_EQ(bad, cache.get("[]", ""));
    EXPECT_EQ(cache.size(), 3u);
}

TEST(JsRegexCache, ConcurrentFirstUseCompilesOnce)
{
    JsRegexCache cache;
    // Each thread writes its own, already existing element, so the vector needs no lock; the
    // results are read only after all joins.
    std::vector<RegexPtr> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { seen[t] = cache.get("shared\\d", "i"); });
    for (auto& t : threads)
        t.join();
    for (const auto& p : seen)
        EXPECT_EQ(p, seen[0]);
}

TEST(JsOffsets, Table)
{
    // Offsets are bytes: é fills 0 and 1, so the first a is at 2, even when the search starts in
    // the middle of é. An empty needle is found at the very end, 3, but not beyond it.
    EXPECT_EQ(find_text_from("éa a", "a", 1), 2u);
    EXPECT_EQ(find_text_from("abc", "a", 1), std::nullopt);
    EXPECT_EQ(find_text_from("abc", "", 4), std::nullopt);
    EXPECT_EQ(find_text_from("abc", "", 3), 3u);
}

TEST(JsTextServices, DigestAndEscape)
{
    // The characters - / # & ~ stay as they are.
    EXPECT_EQ(escape_regex_meta("a.b*c(d)[e]{f}|g\\h^$+?-/#&~"), "a\\.b\\*c\\(d\\)\\[e\\]\\{f\\}\\|g\\\\h\\^\\$\\+\\?-/#&~");
    auto re = compile_js_regex(escape_regex_meta("Dr. (Who)?"), "");
    EXPECT_TRUE(js_is_match(*re, "the Dr. (Who)? show"));
    EXPECT_FALSE(js_is_match(*re, "the Drx Who show"));
}

TEST(JsLocaleCompare, Ordering)
{
    std::vector<std::string> words = {"B", "b", "a", "9x", "10x", "_a", " a", "-a", "apple", "Apple", "apples",
                                      "éclair", "eclair", "1", "!"};
    std::stable_sort(words.begin(), words.end(),
                     [](const std::string& x, const std::string& y) { return js_locale_compare(x, y) < 0; });
    // Digits are compared one by one, so "10x" precedes "9x". Case and accents only decide between
    // otherwise equal words, lower case and the plain letter first.
    const std::vector<std::string> expected = {" a", "_a", "-a", "!", "1", "10x", "9x", "a", "apple", "Apple",
                                               "apples", "b", "B", "eclair", "éclair"};
    EXPECT_EQ(words, expected);
    EXPECT_EQ(js_locale_compare("same", "same"), 0);
}

TEST(JsLocaleCompare, SortsLettersOfTheirOwnAfterZ)
{
    for (const auto& c : mirefold::test_cases::COLLATION_CASES) {
        SCOPED_TRACE(std::string(c.lower) + " < " + std::string(c.higher));
        // The pair starts in the wrong order. A stable sort leaves equal elements alone, so a
        // comparison that returned 0 would fail here too.
        std::vector<std::string_view> pair = { c.higher, c.lower };
        std::stable_sort(pair.begin(), pair.end(), [](std::string_view x, std::string_view y) { return js_locale_compare(x, y) < 0; });
        EXPECT_EQ(pair, (std::vector<std::string_view> { c.lower, c.higher }));
    }
}

}
