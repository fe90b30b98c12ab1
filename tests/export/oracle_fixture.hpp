/*
 * Reads long paragraphs from a corpus text and sets them into a three-chapter export document.
 * oracle_document calls corpus_paragraphs twice with different counts; both calls read the file
 * afresh and select from the same starting paragraph, so their results overlap. A corpus that
 * cannot be opened or is too short ends in std::runtime_error instead of a smaller document.
 */
#pragma once

// A small export document of real prose (headings, a long chapter cut across pages, a list, a
// quotation, code, a table and notes) for the checks made with outside software.

#include "build_helpers.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mirefold::exporter::testing {

// Lines are joined with one space until a blank line ends the paragraph. Only paragraphs above 200
// bytes are kept, which leaves out headings and short dialogue.
inline std::vector<std::string> corpus_paragraphs(std::size_t count)
{
    const std::string path = std::string(MIREFOLD_CORPUS_DIR) + "/pride_and_prejudice.txt";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read the corpus novel " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string all = buffer.str();
    std::vector<std::string> paragraphs;
    std::string current;
    std::istringstream lines(all);
    std::string line;
    // Reads 40 more than asked for, because the first 40 are dropped below: for a count of 24 it
    // stops at 64 and returns the last 24.
    while (std::getline(lines, line) && paragraphs.size() < count + 40) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            if (current.size() > 200)
                paragraphs.push_back(current);
            current.clear();
        } else {
            current += (current.empty() ? "" : " ") + line;
        }
    }
    if (paragraphs.size() > 40)
        paragraphs.erase(paragraphs.begin(), paragraphs.begin() + 40);
    if (paragraphs.size() < count)
        throw std::runtime_error("the corpus novel " + path + " has fewer than " + std::to_string(count) + " long paragraphs");
    paragraphs.resize(count);
    return paragraphs;
}

inline ExportDocument oracle_document()
{
    ExportDocument doc;
    doc.title = "Oracle & Co";
    core::PublicationLayout layout;
    layout.author = "A. Writer";
    layout.header = "{project} \u2014 {section}";
    layout.footer = "Page {page}";
    layout.suppress_first = true;
    doc.publication = layout;

    std::vector<ExportNode> first { heading(2, "Opening") };
    for (const std::string& p : corpus_paragraphs(24))
        first.push_back(para(p));
    // The id must equal that of the note passed to exported, or the reference has nothing to point
    // to.
    first.back().children.push_back(note_ref("fn1"));
    ExportedDocument one = exported("Chapter One", first, { note("fn1", "A note & more.") });
    one.section = "Part One";
    doc.documents.push_back(one);

    std::vector<ExportNode> second { para("A short chapter with a list, a quotation and code."),
        node(NodeKind::BulletList, { item({ para("first item") }), item({ para("second item") }) }),
        node(NodeKind::Blockquote, { para("Quoted words.") }), node(NodeKind::CodeBlock, { text("let x = 1;") }),
        node(NodeKind::Table,
            { node(NodeKind::TableRow,
                { node(NodeKind::TableCell, { para("a") }), node(NodeKind::TableCell, { para("b") }) }) }) };
    ExportedDocument two = exported("Chapter Two", second);
    two.section = "Part One";
    doc.documents.push_back(two);

    ExportedDocument three = exported("Chapter Three", {});
    // Takes the 30th paragraph. Chapter One used the first 24, so this text appears once in the
    // document.
    three.body = node(NodeKind::Doc, { para(corpus_paragraphs(30).back()) });
    doc.documents.push_back(three);
    return doc;
}

}
