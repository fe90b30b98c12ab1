/*
 * Checks the helpers behind HTML blocks: reading and setting attributes, parsing lengths in
 * points, and flattening a tree of folders into a list of files.
 */
#include "core/block_html.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

TEST(Attributes, FindAndSetTheFirstOfAName)
{
    HtmlElement e{"a", {{"class", "a"}, {"href", "x"}, {"href", "y"}}, {}, true};
    EXPECT_EQ(find_attribute_value(e, "href"), "x");
    EXPECT_FALSE(find_attribute_value(e, "HREF"));
    // Only the first href changes and the second stays. Names match by exact case, and a name not
    // yet present is added.
    set_attribute_value(e, "href", "z");
    EXPECT_EQ(e.attributes, (std::vector<HtmlAttribute>{{"class", "a"}, {"href", "z"}, {"href", "y"}}));
    HtmlElement bare{"b", {}, {}, true};
    set_attribute_value(bare, "title", "t");
    EXPECT_EQ(bare.attributes, (std::vector<HtmlAttribute>{{"title", "t"}}));
}

TEST(ParsePtLength, AcceptsPlainDecimalsUpToTheMaximum)
{
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12pt", 12}, {"12.5", 12.5}, {"72pt", 72}, {"007", 7}, {"0.75pt", 0.75},
        {"72.5pt", 0}, {"pt", 0}, {"", 0}, {"-3pt", 0}, {"1e2", 0}, {"12 pt", 0}, {"12PT", 0},
        {"12.", 0}, {".5", 0}, {"1.2.3", 0}, {"12px", 0}, {"12ptpt", 0}, {" 12", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 72 is the largest length accepted and 0 the fallback. A larger value is not clamped:
        // "72.5pt" gives 0, not 72.
        EXPECT_EQ(parse_pt_length(c.text, 72, 0), c.expected);
    }
    EXPECT_EQ(parse_pt_length("bad", 3, 1.6), 1.6);
}

TEST(CollectFiles, DepthFirstInChildOrder)
{
    File a, b, c;
    a.id = "a";
    b.id = "b";
    c.id = "c";
    Folder inner;
    inner.children = {b};
    Folder empty;
    // The list copies its items, so inner must have its child by now. The empty folder adds
    // nothing.
    std::vector<ManuscriptNode> children = {a, inner, empty, c};
    std::vector<const File*> files;
    collect_files(children, files);
    std::vector<std::string> ids;
    for (const File* f : files)
        ids.push_back(f->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
}

}
}
