#include "core/derived_text.hpp"
#include "core/html.hpp"
#include "core/load.hpp"
#include "core/validate.hpp"
#include "store/long_blocks.hpp"

#include <gtest/gtest.h>

using namespace mirefold;

namespace {

constexpr std::size_t LIMIT = core::BLOCK_HTML_MAX_UNITS;

// The plain text of the blocks without the line breaks between paragraphs and items.
std::string plain_text_of(const std::vector<core::Block>& blocks)
{
    std::string text;
    for (auto const& block : blocks)
        text += core::derived_text(block)->plain_text(block);
    std::erase(text, '\n');
    return text;
}

}

// A block too long for the store comes back as blocks that each fit, of its tag and typography,
// with every character in order and every note anchor once; a block that fits is left whole.
TEST(LongBlocks, ABlockTooLongForTheStoreIsCutIntoBlocksThatFit)
{
    const std::string long_text(LIMIT + 654, 'w');
    struct Case {
        const char* name;
        std::string tag;
        std::string html;
        std::size_t anchors;
    };
    const std::vector<Case> cases = {
        { "plain letters", "p", long_text, 0 },
        { "ampersands, stored as five units each", "p", [] {
             std::string html;
             for (std::size_t i = 0; i < LIMIT / 5 + 10; ++i)
                 html += "&amp;";
             return html;
         }(),
            0 },
        { "bold around a note anchor", "h2", "<strong>" + long_text + "<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>" + long_text + "</strong>", 1 },
        { "a list of two long items", "ul", "<li><p>" + long_text + "</p></li><li><p>" + long_text + "</p></li>", 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        core::Block block { "b-long", c.tag, c.html, core::Typography {} };
        block.typography->indent = 36;
        ASSERT_FALSE(core::within_utf16_length(block.html, LIMIT));
        std::vector<core::Block> pieces = store::split_overlong_block(block);
        ASSERT_GT(pieces.size(), 1u);
        EXPECT_EQ(pieces.front().id, "b-long");
        std::size_t anchors = 0;
        for (auto const& piece : pieces) {
            EXPECT_TRUE(core::within_utf16_length(piece.html, LIMIT));
            EXPECT_EQ(piece.tag, c.tag);
            EXPECT_EQ(piece.typography, block.typography);
            anchors += core::note_anchor_ids(std::vector<core::Block> { piece }).size();
        }
        EXPECT_TRUE(plain_text_of(pieces) == plain_text_of({ block })) << "every character, in order";
        EXPECT_EQ(anchors, c.anchors);
    }
    core::Block fits { "b-short", "p", std::string(LIMIT, 'w'), std::nullopt };
    EXPECT_EQ(store::split_overlong_block(fits), std::vector<core::Block> { fits });
}
