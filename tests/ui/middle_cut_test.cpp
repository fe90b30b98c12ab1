/*
 * Measures the results of cutting a text in its middle by laying them out in a headless GUI. Each
 * result is checked for its kept ends, its width and, where the source was too wide, a single cut
 * with no spaces beside it. The results are also collected, so that two names with the same long
 * start can be compared.
 */
#include "../support/headless_gui.hpp"

#include "ui/font_families.hpp"
#include "ui/label.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirefold::ui {
namespace {

float shown_width(Shell& shell, std::string_view text, TextFace face)
{
    return label_galley(shell, text, face, 0).width;
}

const std::string CUT_MARK = "\u2026";

// A text cut in its middle keeps its start and its end around one "…" within the width, and two
// texts that differ only at their ends still read apart.
TEST(MiddleCut, KeepsTheStartAndTheEndOfATextWithinItsWidth)
{
    test_support::HeadlessGui gui { 800, 600 };
    test_support::HeadlessShell shell { 800, 600 };
    const TextFace face { FAMILY_SERIF_BOLD, 16 };
    std::string name;
    // Five repeats of the 38-character phrase make 190, so a sixth brings it to 228 and the resize
    // trims it to exactly 200, ending in "Harbour ke".
    while (name.size() < 200)
        name += "Harbour keepers of the northern shoal ";
    name.resize(200);
    struct Case {
        std::string text;
        float width;
        std::string start, end;
    };
    // The last case fits its width, so its start and end both give the whole text, with the
    // newline turned into a space.
    const Case cases[] = {
        { name + " (copy)", 300, "Harbour", "(copy)" },
        { name + " (copy 2)", 300, "Harbour", "(copy 2)" },
        { name + " (copy 2)", 480, "Harbour keepers", "(copy 2)" },
        { "two\nlines (copy)", 1000, "two lines (copy)", "two lines (copy)" },
    };
    std::vector<std::string> fitted_texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20) + " at " + std::to_string(c.width));
        std::string fitted = fit_with_middle_ellipsis(shell, c.text, face, c.width);
        EXPECT_TRUE(fitted.starts_with(c.start)) << fitted;
        EXPECT_TRUE(fitted.ends_with(c.end)) << fitted;
        EXPECT_LE(shown_width(shell, fitted, face), c.width) << fitted;
        if (shown_width(shell, c.text, face) > c.width) {
            auto mark = fitted.find(CUT_MARK);
            ASSERT_NE(mark, std::string::npos) << fitted;
            EXPECT_EQ(fitted.find(CUT_MARK, mark + 1), std::string::npos) << "one cut: " << fitted;
            EXPECT_NE(fitted[mark - 1], ' ') << "no space before the cut: " << fitted;
            EXPECT_NE(fitted[mark + CUT_MARK.size()], ' ') << "no space after the cut: " << fitted;
            // Nothing more of the start would fit beside the end kept.
            std::size_t next = mark;
            // The kept start is a prefix of the source, so the mark's offset also indexes the
            // source. Spaces dropped before the cut are stepped over: with "Harbour" kept, the
            // longer start to try is "Harbour k".
            while (c.text[next] == ' ')
                ++next;
            std::string longer = c.text.substr(0, next + 1) + fitted.substr(mark);
            EXPECT_GT(shown_width(shell, longer, face), c.width) << "a longer start fits: " << longer;
        }
        fitted_texts.push_back(fitted);
    }
    EXPECT_NE(fitted_texts[0], fitted_texts[1]) << "the two copies read apart";
}

// A text that fits stays whole; a width with room for nothing more leaves only "…".
TEST(MiddleCut, AFittingTextStaysWholeAndNoRoomLeavesTheEllipsis)
{
    test_support::HeadlessGui gui { 800, 600 };
    test_support::HeadlessShell shell { 800, 600 };
    const TextFace face = FACE_LABEL;
    // The limit is inclusive: a width equal to the text's own cuts nothing.
    EXPECT_EQ(fit_with_middle_ellipsis(shell, "Harbour (copy)", face, shown_width(shell, "Harbour (copy)", face)), "Harbour (copy)");
    EXPECT_EQ(fit_with_middle_ellipsis(shell, "Harbour (copy)", face, 1), CUT_MARK);
}

}
}
