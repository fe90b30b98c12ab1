#include "core/notes.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

std::vector<std::string> anchors_of(std::string html)
{
    std::vector<std::string> ids;
    for (auto const& a : note_anchor_ids({ Block { "b", "p", std::move(html), std::nullopt } }))
        ids.push_back(a.note_id);
    return ids;
}

TEST(NoteAnchorIds, CountsMarkupOnly)
{
    using Ids = std::vector<std::string>;
    struct Case {
        const char* html;
        Ids ids;
    } const cases[] = {
        { "a<sup data-note-id=\"n1\">\xe2\x80\xa0</sup>", { "n1" } },
        { "<sup data-note-id=\"n1\">x</sup><sup data-note-id=\"n1\">y</sup>", { "n1", "n1" } },
        { "<span class=\"x\" data-note-id='n-2_b'>x</span>", { "n-2_b" } },
        { "<sup data-note-id=\"\">x</sup>", {} },
        { "<sup data-note-id=n1>x</sup>", {} },
        { "<sup data-note-id=\"n 1\">x</sup>", {} },
        { "<sup data-note-id=\"n1\" data-note-id=\"n2\">x</sup>", { "n1" } },
        { "<sup title=\"data-note-id=&quot;x&quot;\" data-note-id=\"n1\">x</sup>", { "n1" } },
        // Typed text: the sanitised form escapes "<", and the characters alone are no anchor.
        { "I typed data-note-id=\"x\" here", {} },
        { "I typed &lt;sup data-note-id=\"x\"&gt; here", {} },
        { "a < b data-note-id=\"x\" >", {} },
        { "<!-- <sup data-note-id=\"x\"> -->after", {} },
        { "<style>sup[data-note-id=\"x\"]{}</style><sup data-note-id=\"y\">", { "y" } },
        { "</sup data-note-id=\"x\">", {} },
        { "<sup data-note-id=\"x\"", {} },
        { "<sup data-note-id=\"x'>", {} },
        { "<SUP DATA-NOTE-ID=\"x\">", {} },
        { "<sup\ndata-note-id = \"n1\"\n>", { "n1" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(anchors_of(c.html), c.ids);
    }
}

TEST(NoteAnchorIds, KeepsBlockAndTextOrder)
{
    std::vector<Block> blocks {
        Block { "b1", "p", "<sup data-note-id=\"a\">1</sup> and <sup data-note-id=\"b\">2</sup>", std::nullopt },
        Block { "b2", "p", "plain", std::nullopt },
        Block { "b3", "table", "<tr><td><p><sup data-note-id=\"c\">3</sup></p></td></tr>", std::nullopt },
    };
    EXPECT_EQ(note_anchor_ids(blocks),
        (std::vector<NoteAnchor> { { "a", "b1" }, { "b", "b1" }, { "c", "b3" } }));
}

TEST(NoteAnchorIds, HandlesLongMarkupInLinearTime)
{
    std::string html;
    for (int i = 0; i < 200000; ++i)
        html += "<b>data-note-id=\"x\"</b><";
    html += "<sup data-note-id=\"n\">";
    EXPECT_EQ(anchors_of(html), (std::vector<std::string> { "n" }));
}

}
}
