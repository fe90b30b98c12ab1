/*
 * Builds small export trees and documents in memory and turns a tree into the XML text that a test
 * compares. The builders nest: marks go into text nodes, text into paragraphs, blocks into a
 * document body. body_xml then takes such a body through two steps, first into a list of body
 * items and then into one string.
 */
#pragma once

#include "export/docx.hpp"

#include <initializer_list>
#include <string>

namespace mirefold::exporter::testing {

inline ExportNode node(NodeKind kind, std::initializer_list<ExportNode> children = {}, NodeAttributes attributes = {})
{
    auto n = make_node(kind, attributes);
    n.children = children;
    return n;
}

inline ExportNode para(std::initializer_list<ExportNode> children) { return node(NodeKind::Paragraph, children); }
inline ExportNode text(std::string t, std::vector<Mark> marks = {}) { return make_text(std::move(t), std::move(marks)); }
inline ExportNode note_ref(std::string id)
{
    NodeAttributes a;
    a.note_id = std::move(id);
    return make_node(NodeKind::NoteRef, a);
}
inline Mark mark(MarkKind kind) { return Mark { kind, {}, {} }; }
inline Mark link(std::string href) { return Mark { MarkKind::Link, std::move(href), {} }; }

inline ExportNode doc(std::initializer_list<ExportNode> blocks) { return node(NodeKind::Doc, blocks); }

inline ExportedDocument exported(std::string title, ExportNode body, std::vector<core::Note> notes = {})
{
    ExportedDocument d;
    // The id must be built before the next line moves the title away; a title "Links" gives
    // "f-Links", and equal titles give equal ids.
    d.id = "f-" + title;
    d.title = std::move(title);
    d.body = std::move(body);
    d.notes = std::move(notes);
    return d;
}

// The XML that the body of one export of `body` would carry, without its title.
inline std::string body_xml(const ExportNode& body, const std::vector<core::Note>& notes = {},
    DocxRunWriter* writer_out = nullptr, std::vector<DocxList>* lists_out = nullptr)
{
    DocxBodyContext context;
    context.notes = &notes;
    std::vector<DocxBodyItem> items;
    auto status = write_docx_paragraphs(context, body, 0, false, 0, false, items);
    // A failed write comes back as text, so the caller's comparison fails and shows the reason.
    if (!status)
        return "error: " + status.error();
    // One writer serves all items in order, so the copy handed out below holds its state after the
    // whole body.
    DocxRunWriter writer;
    std::string out;
    for (auto const& item : items)
        write_docx_table(writer, item, DOCX_TEXT_WIDTH, std::nullopt, out);
    if (writer_out)
        *writer_out = writer;
    if (lists_out)
        *lists_out = context.lists;
    return out;
}

inline const std::string PLAIN_RPR = "<w:rPr><w:b w:val=\"false\"/><w:bCs w:val=\"false\"/><w:i w:val=\"false\"/>"
                                     "<w:iCs w:val=\"false\"/><w:strike w:val=\"false\"/></w:rPr>";

// The text goes in unescaped, so the caller passes it as it should stand in the XML.
inline std::string plain_run(std::string_view t)
{
    return "<w:r>" + PLAIN_RPR + "<w:t xml:space=\"preserve\">" + std::string(t) + "</w:t></w:r>";
}

}
