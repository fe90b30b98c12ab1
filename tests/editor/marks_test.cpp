/*
 * Runs each shared link case down two paths, the link command on a selected paragraph and the
 * reader of stored HTML, and requires both to agree with the case's accepted flag. One anchor
 * string is the expected output of the first path and the input of the second. Project, document
 * and session are built anew per case, so no case sees an earlier link.
 */
#include "edit_run.hpp"
#include "support/link_targets.hpp"

#include "document/convert.hpp"
#include "document/inline_html.hpp"
#include "editor/marks.hpp"
#include "editor/session.hpp"

#include "core/html.hpp"

#include <gtest/gtest.h>

#include <fstream>

using namespace mirefold;
using namespace mirefold::editor;
using namespace mirefold::document;
using namespace mirefold::editor::testing;

// The writer's link command and links read out of stored HTML both take a web target only when
// its authority is a host.
TEST(MarksLinks, WebTargetsNeedAHost)
{
    auto cases = mirefold::test_support::link_target_cases();
    // An empty or cut-down case list would let the loop pass without testing anything.
    ASSERT_GT(cases.size(), 40u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        core::Project project = one_document_project({ block("p", "ab") });
        EditorDocument document = new_editor_document(std::get<core::File>(project.tree.children[0]), 1);
        Session session;
        session.focus = UnitRef { 0, 0 };
        session.caret = core::CharIndex { 0 };
        // Anchor 2 and caret 0 select all of "ab" backwards; a bare caret would be refused for a
        // different reason.
        session.anchor = core::CharIndex { 2 };
        auto refusal = apply_link(document, session, c.href);
        std::string attribute;
        core::escape_html_attribute(c.href, attribute);
        std::string linked = "<a href=\"" + attribute + "\">ab</a>";
        if (c.accepted) {
            EXPECT_EQ(refusal, std::nullopt);
            EXPECT_EQ(editor_block_to_block(document.blocks[0]).html, linked);
        } else {
            EXPECT_EQ(refusal, ENTER_A_LINK);
            EXPECT_EQ(editor_block_to_block(document.blocks[0]).html, "ab");
        }
        TextUnit read = inline_nodes_to_unit(core::parse_html_fragment(linked));
        ASSERT_EQ(read.runs.size(), 1u);
        EXPECT_EQ(read.runs[0].style.link.has_value(), c.accepted);
    }
}
