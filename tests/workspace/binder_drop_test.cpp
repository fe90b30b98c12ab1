/*
 * Checks the two steps that turn a pointer position in the binder into a move. drop_placement
 * first decides whether the pointer means before, after or inside the hovered row;
 * resolve_binder_drop then turns that placement into a target folder and index, or refuses. Both
 * are tested from tables, the second against one small constant tree.
 */
#include "core/ids.hpp"
#include "workspace/binder_drop.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

// The id and title are separate because the resolver is asked by id. The fixed time keeps the tree
// the same on every run.
core::File doc(const char* id, const char* title)
{
    return core::new_file_node(title, std::string(id), "2026-01-01T00:00:00.000Z");
}

// root: a, b, F { f1, f2, G { g1 } }, c
core::Project drop_project()
{
    core::Project project;
    project.tree = core::new_folder_node("Book", std::string("root"), "2026-01-01T00:00:00.000Z");
    auto g = core::new_folder_node("G", std::string("G"), "2026-01-01T00:00:00.000Z");
    // Children go in before their folder is moved into its parent, so the tree is built from the
    // inside out.
    g.children.emplace_back(doc("g1", "g1"));
    auto f = core::new_folder_node("F", std::string("F"), "2026-01-01T00:00:00.000Z");
    f.children.emplace_back(doc("f1", "zeta"));
    f.children.emplace_back(doc("f2", "alpha"));
    f.children.emplace_back(std::move(g));
    project.tree.children.emplace_back(doc("a", "a"));
    project.tree.children.emplace_back(doc("b", "b"));
    project.tree.children.emplace_back(std::move(f));
    project.tree.children.emplace_back(doc("c", "c"));
    return project;
}

}

// The row runs from 100 to 132. A document row splits at its middle, 116, which already counts as
// after. A folder row keeps a quarter, 8 points, at each end, and both 108 and 124 still mean
// inside. The root has no siblings, so its whole row means inside.
TEST(BinderDropPlacement, BandsOfFolderDocumentAndRootRows)
{
    struct Case {
        bool root, folder;
        float y;
        DropPlacement expected;
    } cases[] = {
        { false, false, 98, DropPlacement::Before }, // the 5-point band above the row
        { false, false, 115, DropPlacement::Before },
        { false, false, 116, DropPlacement::After },
        { false, false, 131, DropPlacement::After },
        { false, true, 98, DropPlacement::Before },
        { false, true, 107.9f, DropPlacement::Before },
        { false, true, 108, DropPlacement::Inside },
        { false, true, 124, DropPlacement::Inside },
        { false, true, 124.1f, DropPlacement::After },
        { true, true, 98, DropPlacement::Inside },
        { true, true, 131, DropPlacement::Inside },
    };
    for (const auto& c : cases)
        EXPECT_EQ(drop_placement(c.root, c.folder, c.y, 100, 132), c.expected) << "root " << c.root << " folder " << c.folder << " y " << c.y;
}

TEST(BinderDropResolver, TargetsAndRefusals)
{
    const core::Project project = drop_project();
    using P = DropPlacement;
    struct Case {
        const char* dragged;
        const char* hovered;
        P placement;
        bool sorted;
        // No value is a refused drop. A BinderDrop without an index means the end of the folder,
        // or no chosen place under title order.
        std::optional<BinderDrop> expected;
        // An index counts the siblings as they stand once the dragged item is out. Dragging a
        // below c leaves b, F, c, so the place after c is 3, not 4. If the result equals the
        // item's old index, nothing would move and the drop is refused: b after a gives 1, where b
        // already is. An item from another folder shifts nothing, so g1 after a is simply 1.
        const char* why;
    } cases[] = {
        { "a", "c", P::After, false, BinderDrop { "root", 3 }, "after the last child, counted without the dragged item" },
        { "a", "c", P::Before, false, BinderDrop { "root", 2 }, "before c, which moves up one when a leaves" },
        { "c", "a", P::Before, false, BinderDrop { "root", 0 }, "to the top of its folder" },
        { "a", "F", P::After, false, BinderDrop { "root", 2 }, "two places down lands right after F" },
        { "a", "b", P::After, false, BinderDrop { "root", 1 }, "swaps with the next sibling" },
        { "b", "a", P::After, false, std::nullopt, "its own place, just after its previous sibling" },
        { "a", "b", P::Before, false, std::nullopt, "its own place, just before its next sibling" },
        { "a", "a", P::After, false, std::nullopt, "onto itself" },
        { "a", "F", P::Inside, false, BinderDrop { "F", std::nullopt }, "inside a folder, last" },
        { "a", "root", P::Inside, false, BinderDrop { "root", std::nullopt }, "inside its own folder moves it to the end" },
        { "a", "f2", P::Before, false, BinderDrop { "F", 1 }, "into another folder before a document" },
        { "g1", "a", P::After, false, BinderDrop { "root", 1 }, "out of a nested folder" },
        { "F", "F", P::Inside, false, std::nullopt, "a folder onto itself" },
        { "F", "G", P::Inside, false, std::nullopt, "a folder into its subfolder" },
        { "F", "g1", P::After, false, std::nullopt, "a folder next to a document deep inside it" },
        { "F", "f1", P::Before, false, std::nullopt, "a folder next to its own child" },
        { "F", "a", P::Before, false, BinderDrop { "root", 0 }, "a folder to the top" },
        { "a", "f2", P::After, true, BinderDrop { "F", std::nullopt }, "title order chooses no position" },
        { "a", "c", P::After, true, std::nullopt, "title order refuses a drop within its own folder" },
        { "a", "root", P::Inside, true, std::nullopt, "title order refuses its own folder's row too" },
        { "gone", "a", P::Before, false, std::nullopt, "a dragged item that disappeared" },
        { "a", "gone", P::Before, false, std::nullopt, "a hovered item that is not in the tree" },
    };
    // The project is const, so every row of the table is judged against the same tree.
    for (const auto& c : cases)
        EXPECT_EQ(resolve_binder_drop(project, c.dragged, c.hovered, c.placement, c.sorted), c.expected) << c.why;
}
