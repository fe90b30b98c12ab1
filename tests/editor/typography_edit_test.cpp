/*
 * Runs a caller's change function over the typography of the blocks in a selection and checks what
 * such an edit may touch. A typical test builds a fresh mixed_document, places a caret or
 * selection in a Session, copies the document, applies the edit and compares with the copy. An
 * edit that changes something marks the document dirty, raises its revision, drops the changed
 * blocks' stored source and asks for focus. An edit that changes nothing must leave all of that
 * alone.
 */
#include "edit_run.hpp"

#include "document/convert.hpp"
#include "editor/session.hpp"
#include "editor/typography_edit.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace mirefold;
using namespace mirefold::editor;
using namespace mirefold::document;
using namespace mirefold::editor::testing;

namespace {

const core::Typography CENTRED_INDENTED { "center", 2.0, 6.0, 6.0, 18.0 };

// Paragraph, heading, bulleted list, quote, code, divider and table, with the first paragraph
// carrying its own typography.
EditorDocument mixed_document()
{
    // The tests address these blocks by position: 0, 1 and 7 can take typography, 2 to 6 cannot. A
    // block inserted in the middle would shift the indices used below.
    core::Project project = one_document_project({
        block("p", "First", CENTRED_INDENTED),
        block("h2", "Heading"),
        block("ul", "<li>item</li>"),
        block("blockquote", "<p>quoted</p>"),
        block("pre", "code"),
        block("hr", ""),
        block("table", "<tbody><tr><td>cell</td></tr></tbody>"),
        block("p", "Last"),
    });
    EditorDocument document = new_editor_document(std::get<core::File>(project.tree.children[0]), 1);
    return document;
}

// Caret 1 and anchor 3 differ so that a focus request which swapped or collapsed them would show.
void put_caret(Session& session, std::size_t block)
{
    session.focus = UnitRef { block, 0 };
    session.caret = core::CharIndex { 1 };
    session.anchor = core::CharIndex { 3 };
}

// The range includes the last block, although its end sits at character 0 and so covers none of
// its text. The order of the two indices is not checked, which lets a test pass a reversed range.
void select_blocks(Session& session, std::size_t first, std::size_t last)
{
    put_caret(session, first);
    session.cross_selection = CrossSelection { { first, 0 }, { { first, 0 }, core::CharIndex { 0 } }, { { last, 0 }, core::CharIndex { 0 } } };
}

TypographyChange set_align(std::string align)
{
    // Captures align by value because the returned function is called after this parameter is
    // gone.
    return [align](core::Typography& typography) { typography.align = align; };
}

// Needs a copy taken before the edit. The dirty flag is expected to be false outright, not merely
// equal, so this suits only a document that no earlier edit has marked.
void expect_untouched(const EditorDocument& before, const EditorDocument& after, const Session& session)
{
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_EQ(after.revision, before.revision);
    EXPECT_FALSE(after.dirty);
    EXPECT_FALSE(session.focus_request.has_value());
    EXPECT_FALSE(session.scroll_to_caret);
}

TEST(TypographyEdit, FixtureHasEveryBlockKind)
{
    EditorDocument document = mixed_document();
    std::vector<BlockKind> kinds;
    for (const auto& block : document.blocks)
        kinds.push_back(block.kind);
    EXPECT_EQ(kinds, (std::vector { BlockKind::Text, BlockKind::Text, BlockKind::BulletList, BlockKind::Quote, BlockKind::Code,
                         BlockKind::Rule, BlockKind::Table, BlockKind::Text }));
}

TEST(TypographyEdit, CaretOutsideParagraphsChangesNothing)
{
    for (std::size_t block : { 2u, 3u, 4u, 5u, 6u }) {
        SCOPED_TRACE(block);
        EditorDocument document = mixed_document();
        Session session;
        put_caret(session, block);
        EditorDocument before = document;
        apply_typography_edit(document, session, set_align("right"));
        expect_untouched(before, document, session);
    }
}

TEST(TypographyEdit, SelectionChangesParagraphsAndHeadingsOnly)
{
    EditorDocument document = mixed_document();
    Session session;
    // Gives the table typography of its own, so that it must be skipped for its kind and not
    // because it has nothing to change.
    document.blocks[6].typography = CENTRED_INDENTED;
    select_blocks(session, 0, 7);
    // A leftover count that the new focus request has to set back to 0.
    session.focus_request_frames = 9;
    EditorDocument before = document;
    apply_typography_edit(document, session, set_align("right"));

    for (std::size_t index : { 0u, 1u, 7u }) {
        ASSERT_TRUE(document.blocks[index].typography);
        EXPECT_EQ(document.blocks[index].typography->align, "right");
        EXPECT_FALSE(document.blocks[index].source.has_value()) << index;
    }
    // Only the alignment changes: the first paragraph keeps its indent of 18, while the heading,
    // which had no typography, gets the default line of 1.6 along with the new alignment.
    EXPECT_EQ(document.blocks[0].typography->indent, 18.0);
    EXPECT_EQ(document.blocks[1].typography->line, 1.6);
    for (std::size_t index : { 2u, 3u, 4u, 5u, 6u })
        EXPECT_EQ(document.blocks[index], before.blocks[index]) << index;
    EXPECT_TRUE(document.dirty);
    // Three blocks change, but they make up one edit, so the revision rises by 1 and not by 3.
    EXPECT_EQ(document.revision, before.revision + 1);
    EXPECT_TRUE(document.last_edit.has_value());
    EXPECT_EQ(session.focus_request, (FocusRequest { .unit = { 0, 0 }, .anchor = core::CharIndex { 3 }, .caret = core::CharIndex { 1 } }));
    EXPECT_TRUE(session.scroll_to_caret);
    EXPECT_EQ(session.focus_request_frames, 0);
}

TEST(TypographyEdit, DefaultValuesBecomeExplicitOnABlockWithout)
{
    EditorDocument document = mixed_document();
    Session session;
    put_caret(session, 7);
    ASSERT_FALSE(document.blocks[7].typography.has_value());
    // The function does nothing, yet the block counts as changed: it goes from having no
    // typography to holding the defaults explicitly, and so its source is dropped.
    apply_typography_edit(document, session, [](core::Typography&) {});
    EXPECT_EQ(document.blocks[7].typography, (core::Typography { "left", 1.6, 0.0, 12.0, 0.0 }));
    EXPECT_FALSE(document.blocks[7].source.has_value());
    EXPECT_TRUE(document.dirty);
}

TEST(TypographyEdit, AValueAlreadyHeldLeavesThatBlockAsItWas)
{
    EditorDocument document = mixed_document();
    Session session;
    document.blocks[1].typography = core::Typography { "right", 1.6, 0.0, 12.0, 0.0 };
    // The stored source must survive, because the heading is already aligned right. Block 0 does
    // change in the same edit, so the document as a whole still becomes dirty.
    document.blocks[1].source = core::Block { "kept", "h2", "Heading", document.blocks[1].typography };
    select_blocks(session, 0, 1);
    EditorDocument before = document;
    apply_typography_edit(document, session, set_align("right"));
    EXPECT_EQ(document.blocks[1], before.blocks[1]);
    EXPECT_EQ(document.blocks[0].typography->align, "right");
    EXPECT_TRUE(document.dirty);
}

TEST(TypographyEdit, NoBlockChangedMeansNoEdit)
{
    EditorDocument document = mixed_document();
    Session session;
    // The heading needs explicit typography here. Without it, the edit would write the defaults
    // into the block, and that alone would count as a change.
    document.blocks[1].typography = CENTRED_INDENTED;
    select_blocks(session, 0, 1);
    EditorDocument before = document;
    apply_typography_edit(document, session, set_align("center"));
    expect_untouched(before, document, session);
}

TEST(TypographyEdit, SelectionOutsideTheDocumentChangesNothing)
{
    struct Case {
        std::size_t first;
        std::size_t last;
    };
    // The last valid index is 7, so the first two ranges run past the end, by one block and by
    // many, and the third is reversed. Such a range is refused as a whole and not cut to fit: for
    // 0..40 even block 0 stays as it was.
    for (Case range : { Case { 7, 8 }, Case { 0, 40 }, Case { 7, 1 } }) {
        SCOPED_TRACE(::testing::Message() << range.first << ".." << range.last);
        EditorDocument document = mixed_document();
        Session session;
        select_blocks(session, range.first, range.last);
        EditorDocument before = document;
        apply_typography_edit(document, session, set_align("justify"));
        expect_untouched(before, document, session);
    }
}

TEST(TypographyEdit, TheChangeIsReleasedOnEveryPath)
{
    for (bool with_caret : { false, true }) {
        EditorDocument document = mixed_document();
        Session session;
        if (with_caret)
            put_caret(session, 0);
        // The lambda's copy of the pointer raises the count to 2 while the change function exists.
        // A count of 1 after the call shows that no copy was kept, whether or not there was a
        // caret to edit at.
        auto held = std::make_shared<int>(0);
        apply_typography_edit(document, session, [held](core::Typography& typography) { typography.line = 3.0; });
        EXPECT_EQ(held.use_count(), 1) << with_caret;
    }
}

}
