/*
 * Builds one small manuscript tree and exports it from different starting points, checking which
 * files are chosen, in which order, and which path, section and layout each receives. The tests
 * share project(), which returns a fresh tree on each call, so they can alter their copy freely.
 * They reach into it by position, the top file first and Part One second, so the order of its
 * children is part of the contract. The last two tests replace the top file's HTML and measure how
 * the work of exporting it grows with its length.
 */
#include "export/scope.hpp"
#include "export/markdown.hpp"
#include "export/text.hpp"

#include "../core/collation_cases.hpp"
#include "../core/work_growth.hpp"

#include <gtest/gtest.h>

namespace mirefold::exporter {
namespace {

// The block text is derived from the title, so an exported body can be traced to its file. Both
// strings are read back from f because the parameters have already been moved from.
core::File file(std::string id, std::string title)
{
    core::File f;
    f.id = std::move(id);
    f.title = std::move(title);
    f.blocks.push_back(core::Block { "b-" + f.id, "p", "Text of " + f.title, std::nullopt });
    return f;
}

core::Folder folder(std::string id, std::string title, std::vector<core::ManuscriptNode> children)
{
    core::Folder f;
    f.id = std::move(id);
    f.title = std::move(title);
    f.children = std::move(children);
    return f;
}

// The author serves as a marker that tells which layout a document ended up with.
core::PublicationLayout authored_layout(std::string author)
{
    core::PublicationLayout l;
    l.author = std::move(author);
    return l;
}

// Manuscript / (top file, Part One (layout) / (Chapter 2, Deep / (Chapter 10)), Empty /)
core::Project project()
{
    core::Project p;
    p.id = "proj";
    p.project_name = "Tides";
    p.publication = authored_layout("project");
    // Only this file has notes, which lets a test see that they stay with their own document.
    core::File top = file("top", "Top");
    top.notes = std::vector<core::Note> { core::Note { "n1", "footnote", "note" } };
    core::Folder part = folder("part", "Part One",
        { file("c2", "Chapter 2"), folder("deep", "Deep", { file("c10", "Chapter 10") }) });
    // Deep gets no layout of its own, so its file has to inherit this one.
    part.publication = authored_layout("part");
    p.tree = folder("root", "Manuscript", { top, part, folder("empty", "Empty", {}) });
    return p;
}

std::vector<std::string> paths(const ExportDocument& doc)
{
    std::vector<std::string> out;
    for (const ExportedDocument& d : doc.documents)
        out.push_back(d.path);
    return out;
}

TEST(ExportScope, WholeManuscriptInStoredOrder)
{
    // The empty folder adds no document, so three files give three entries in tree order, each
    // path starting at the root folder's title.
    auto doc = build_export_document(project(), "root", false);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, "Tides");
    ASSERT_TRUE(doc->publication);
    EXPECT_EQ(doc->publication->author, "project");
    EXPECT_EQ(paths(*doc), (std::vector<std::string> { "Manuscript / Top", "Manuscript / Part One / Chapter 2",
                               "Manuscript / Part One / Deep / Chapter 10" }));
    const auto& docs = doc->documents;
    // The section is the title of the folder that directly holds the file, not of the topmost
    // part.
    EXPECT_EQ(docs[0].section, "Manuscript");
    EXPECT_EQ(docs[0].layout->author, "project");
    EXPECT_EQ(docs[0].notes.size(), 1u);
    EXPECT_EQ(docs[1].section, "Part One");
    EXPECT_EQ(docs[1].layout->author, "part");
    EXPECT_TRUE(docs[1].notes.empty());
    EXPECT_EQ(docs[2].section, "Deep");
    // The nearest enclosing folder with a layout wins: Deep has none, so Part One's is used ahead
    // of the project's.
    EXPECT_EQ(docs[2].layout->author, "part");
    ASSERT_EQ(docs[2].body.children.size(), 1u);
    EXPECT_EQ(docs[2].body.children[0].children[0].text, "Text of Chapter 10");
}

TEST(ExportScope, NarrowerScopesKeepTheirPlaceInTheTree)
{
    auto one = build_export_document(project(), "c10", false);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->documents.size(), 1u);
    // With a single file as scope the path is just its title, yet section and layout are still
    // looked up from the folders above it.
    EXPECT_EQ(one->documents[0].path, "Chapter 10");
    EXPECT_EQ(one->documents[0].section, "Deep");
    EXPECT_EQ(one->documents[0].layout->author, "part");
    auto deep = build_export_document(project(), "deep", false);
    ASSERT_TRUE(deep);
    EXPECT_EQ(paths(*deep), std::vector<std::string> { "Deep / Chapter 10" });
    // A folder without files is a valid scope: the call succeeds with no documents, unlike an
    // unknown id.
    auto empty = build_export_document(project(), "empty", false);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->documents.empty());
}

TEST(ExportScope, TitleOrderAndLayoutFallbacks)
{
    auto sorted = build_export_document(project(), "part", true);
    ASSERT_TRUE(sorted);
    EXPECT_EQ(paths(*sorted), (std::vector<std::string> { "Part One / Chapter 2", "Part One / Deep / Chapter 10" }));
    core::Project p = project();
    // The stored order differs from the expected one, and two titles are equal. Sorting puts "a"
    // first, then both "b" files by id, w before z although z is stored first, then "B" after the
    // lowercase ones.
    std::get<core::Folder>(p.tree.children[1]).children = { file("z", "b"), file("y", "B"), file("x", "a"),
        file("w", "b") };
    // Both layouts have to go, as either one would still be found for these files.
    p.publication.reset();
    std::get<core::Folder>(p.tree.children[1]).publication.reset();
    auto titled = build_export_document(p, "part", true);
    ASSERT_TRUE(titled);
    std::vector<std::string> ids;
    for (const ExportedDocument& d : titled->documents) {
        ids.push_back(d.id);
        EXPECT_FALSE(d.layout);
    }
    EXPECT_EQ(ids, (std::vector<std::string> { "x", "w", "z", "y" }));
    EXPECT_FALSE(titled->publication);
}

// Title order is the one text order: ß, æ, ð, ø, þ and Þ are not folded to s, a, d, o or t.
TEST(ExportScope, TitleOrderKeepsLettersOfTheirOwnUnfolded)
{
    for (const auto& c : test_cases::COLLATION_CASES) {
        SCOPED_TRACE(std::string(c.lower) + " < " + std::string(c.higher));
        core::Project p = project();
        // The higher title is stored first, so leaving the stored order alone would fail the test.
        std::get<core::Folder>(p.tree.children[1]).children = { file("hi", std::string(c.higher)),
            file("lo", std::string(c.lower)) };
        auto sorted = build_export_document(p, "part", true);
        ASSERT_TRUE(sorted);
        ASSERT_EQ(sorted->documents.size(), 2u);
        EXPECT_EQ(sorted->documents[0].id, "lo");
    }
}

TEST(ExportScope, MissingScope)
{
    auto doc = build_export_document(project(), "gone", false);
    // An unknown id comes back as an error with a message, not as an empty document.
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error(), "The export scope is no longer available.");
}

// Thousands of elements left open and then an end tag or more text took the parser a look
// through all of them at each tag.
TEST(ExportScope, OpenRunsFollowedByMoreTagsAreReadInLinearTime)
{
    for (const auto& shape : mirefold::testing::open_run_shapes()) {
        SCOPED_TRACE(shape.name);
        // The shape supplies the markup and this callback does the work on it: a new project whose
        // top file holds the markup, exported and then written as Markdown. It returns nothing, as
        // the ASSERT macros require, and a failed one leaves only the callback.
        auto work = [](const std::string& html) {
            core::Project p = project();
            std::get<core::File>(p.tree.children.front()).blocks.front().html = html;
            auto doc = build_export_document(p, "top", false);
            ASSERT_TRUE(doc.has_value());
            ASSERT_EQ(doc->documents.size(), 1U);
            // Checks that the text after the open run still arrives, so a parser that gave up
            // early would not pass as fast.
            EXPECT_TRUE(export_markdown(*doc).starts_with("# Top\n\nx"));
        };
        EXPECT_LT(mirefold::testing::sixteenfold_growth_from(mirefold::testing::SMALL_TAG_COUNT, shape.make, work),
            mirefold::testing::LINEAR_GROWTH_BOUND);
    }
}

// A paragraph that opens tens of thousands of inline elements and closes none took seconds to
// export, the parser looking through every open element at each tag.
TEST(ExportScope, UnclosedInlineElementsAreReadInLinearTime)
{
    for (std::string_view opening : mirefold::testing::UNCLOSED_OPENINGS) {
        SCOPED_TRACE(opening);
        // Captures the current opening by reference, which holds because the callback is used only
        // within this pass of the loop.
        auto make = [&](std::size_t count) { return mirefold::testing::unclosed_inline_html(opening, count); };
        auto work = [](const std::string& html) {
            // A new project each time, so that no text derived by a run before is reused.
            core::Project p = project();
            std::get<core::File>(p.tree.children.front()).blocks.front().html = html;
            auto doc = build_export_document(p, "top", false);
            ASSERT_TRUE(doc.has_value());
            ASSERT_EQ(doc->documents.size(), 1U);
            EXPECT_TRUE(export_markdown(*doc).starts_with("# Top\n\nx"));
        };
        EXPECT_LT(mirefold::testing::sixteenfold_growth(make, work), mirefold::testing::LINEAR_GROWTH_BOUND);
    }
}

}
}
