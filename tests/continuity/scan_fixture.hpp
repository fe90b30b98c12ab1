/*
 * Builds small blocks, files, cards, boards and projects in memory, so a scan test can state its
 * input in a few lines. The helpers nest: blocks go into a file, files into the project's tree,
 * and cards into a board that the caller adds to the project. Fields not set here keep the model's
 * defaults.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "continuity/scan/passage_modes.hpp"
#include "continuity/scan/scan_input.hpp"
#include "core/model.hpp"

namespace mirefold::continuity::testing {

inline core::Block block(std::string id, std::string html)
{
    core::Block b;
    b.id = std::move(id);
    b.tag = "p";
    b.html = std::move(html);
    return b;
}

inline core::File file(std::string id, std::string title, std::vector<core::Block> blocks)
{
    core::File f;
    f.id = std::move(id);
    f.title = std::move(title);
    f.blocks = std::move(blocks);
    return f;
}

inline core::Card card(std::string id, std::string type, std::string title, std::string content = "")
{
    core::Card c;
    c.id = std::move(id);
    c.type = std::move(type);
    c.title = std::move(title);
    c.content = std::move(content);
    return c;
}

inline core::Project project_with(std::vector<core::ManuscriptNode> children)
{
    core::Project p;
    p.id = "p1";
    // A fixed time keeps the revision the same from run to run, so tests can compare against it.
    p.content_modified = "2024-01-02T03:04:05.000Z";
    p.tree.id = "root";
    p.tree.title = "Manuscript";
    p.tree.children = std::move(children);
    return p;
}

inline core::Whiteboard board(std::string id, std::string title, std::vector<core::Card> cards)
{
    core::Whiteboard w;
    w.id = std::move(id);
    w.title = std::move(title);
    w.nodes = std::move(cards);
    return w;
}

// A source as the manuscript builder makes it, for tests of the passage step.
inline ScanSource manuscript_source(std::string ref, std::string text, std::string path = "Manuscript / Ch")
{
    ScanSource s;
    s.ref = std::move(ref);
    s.text = std::move(text);
    s.group = "manuscript";
    s.path = std::move(path);
    // Sources made here share one location; tests tell them apart by ref and text.
    s.location = {"block", "b", "f", std::nullopt};
    s.meta = core::Meta{};
    return s;
}

}
