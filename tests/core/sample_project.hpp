#pragma once

#include "core/model.hpp"

namespace mirefold::core::testing {

inline constexpr const char* T0 = "2024-03-01T10:00:00.000Z";

// A small valid project touching every record: nested folders, a file with a footnote and a
// snapshot, a board with two cards and an edge in a board folder, and a link.
inline Project sample_project()
{
    Project p;
    p.id = "proj";
    p.project_name = "Sample";
    p.created = T0;
    p.content_modified = T0;
    p.tree = Folder { "root", "Manuscript", T0, T0, {}, std::nullopt };

    File file;
    file.id = "file1";
    file.title = "Chapter One";
    file.created = T0;
    file.modified = T0;
    file.blocks.push_back(Block { "b1", "h1", "Chapter One", Typography { "center", 1.5, 0, 12, 0 } });
    file.blocks.push_back(Block { "b2", "p", "It was<sup data-note-id=\"n1\">\xe2\x80\xa0</sup> late.", std::nullopt });
    file.tags = { "draft", "opening" };
    file.meta = Meta { "Anna", "Harbour", "draft", "" };
    file.notes = std::vector<Note> { Note { "n1", "footnote", "A note." } };
    Snapshot snap { "s1", T0, "First", { Block { "b2", "p", "It was early.", std::nullopt } }, std::nullopt };
    file.versions.push_back(snap);

    Folder part { "part1", "Part One", T0, T0, {}, PublicationLayout { "A. Writer", "{project}", "{page}", true, false } };
    part.children.push_back(file);
    p.tree.children.push_back(part);

    Whiteboard board { "wb1", "Plot", T0, T0, {}, {} };
    board.nodes.push_back(Card { "c1", "character", "Anna", "Lead", 120, -35, 240, 160.5, { "main" } });
    board.nodes.push_back(Card { "c2", "location", "Harbour", "", 400, 80, 240, 160, {} });
    board.edges.push_back(Edge { "e1", "c1", "c2", "lives at" });
    p.whiteboards.push_back(board);

    p.wb_folder_tree = BoardFolder { "wbroot", "Boards", {} };
    BoardFolder plans { "wbf1", "Plans", {} };
    plans.children.push_back(BoardRef { "ref1", "wb1" });
    p.wb_folder_tree.children.push_back(plans);

    p.links.push_back(Link { "l1", Endpoint { "file", "file1" }, Endpoint { "node", "c1" }, "features", T0 });
    return p;
}

inline File& first_file(Project& p)
{
    return std::get<File>(std::get<Folder>(p.tree.children[0]).children[0]);
}

}
