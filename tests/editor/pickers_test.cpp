/*
 * Builds small folder and board trees by hand and compares the complete lists the picker functions
 * produce, so order and wording are both pinned. The functions append to a vector the caller owns,
 * which lets one vector gather the results for several children in turn.
 */
#include "editor/pickers.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::editor;

TEST(Pickers, WorkedExample)
{
    core::File chapter;
    chapter.id = "f1";
    chapter.title = "Chapter";
    chapter.blocks = { core::Block { "k1", "p", "a", std::nullopt }, core::Block { "k2", "p", "b", std::nullopt } };
    core::File untitled;
    untitled.id = "f2";
    core::Folder part { "d1", "Part One", "", "", { chapter, untitled }, std::nullopt };
    core::Folder empty { "d2", "Empty", "", "", {}, std::nullopt };
    core::Folder root { "root", "Manuscript", "", "", { part, empty }, std::nullopt };

    std::vector<BinderChoice> binder;
    // The depth starts at 1 for the root's children and grows by one per folder, so "d1" gets one
    // leading mark and "f1" inside it gets two.
    for (auto const& child : root.children)
        outline_entry_label(child, 1, binder);
    EXPECT_EQ(binder, (std::vector<BinderChoice> { { "d1", "\xE2\x80\x94 Folder: Part One" }, { "f1", "\xE2\x80\x94\xE2\x80\x94 Document: Chapter" },
                          { "f2", "\xE2\x80\x94\xE2\x80\x94 Document: " }, { "d2", "\xE2\x80\x94 Folder: Empty" } }));

    std::vector<LinkEndpointChoice> ends;
    // The prefix grows on the way down, from "Manuscript / " to "Manuscript / Part One / ".
    // Folders add no entry, passages count from 1, and a file without blocks still gives its own
    // entry.
    for (auto const& child : root.children)
        collect_file_blocks(child, root.title + " / ", ends);
    EXPECT_EQ(ends, (std::vector<LinkEndpointChoice> {
                        { "file", "f1", "Document \xC2\xB7 Manuscript / Part One / Chapter" },
                        { "block", "k1", "Passage 1 \xC2\xB7 Manuscript / Part One / Chapter" },
                        { "block", "k2", "Passage 2 \xC2\xB7 Manuscript / Part One / Chapter" },
                        { "file", "f2", "Document \xC2\xB7 Manuscript / Part One / " },
                    }));

    std::vector<FolderChoice> folders;
    // The root is passed in but does not appear in the result, while a folder without children
    // does.
    collect_folders(root, folders);
    EXPECT_EQ(folders, (std::vector<FolderChoice> { { "d1", "Part One" }, { "d2", "Empty" } }));
}

TEST(Pickers, BoardIdsRepeatAsTheTreeHoldsThem)
{
    core::BoardFolder inner { "i", "Inner", { core::BoardRef { "r2", "wb1" } } };
    core::BoardFolder root { "root", "Boards", { core::BoardRef { "r1", "wb1" }, core::BoardFolder { "e", "Empty", {} }, inner } };
    std::vector<std::string> ids;
    collect_board_ids(root, ids);
    EXPECT_EQ(ids, (std::vector<std::string> { "wb1", "wb1" }));
}
