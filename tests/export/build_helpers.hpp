/*
 * Lets a test write an export tree as nested calls and get its Word XML as a string. The small
 * builders wrap make_node and make_text and move their strings and child lists into the tree.
 * body_xml then passes a body through write_docx_paragraphs to get items, and each item through
 * write_docx_table to get XML, while plain_run gives the XML to expect for unmarked text.
 */
#pragma once

// Builders for the export model and the Word body, shared by every export test.

#include "export/docx.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::exporter::testing {

inline bool contains(const std::string& haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string::npos;
}

// The children are set as given, with no check that the kind may hold them; make_filled_node is
// the call that applies those rules.
inline ExportNode node(NodeKind kind, std::vector<ExportNode> children = {}, const NodeAttributes& attributes = {})
{
    ExportNode n = make_node(kind, attributes);
    n.children = std::move(children);
    return n;
}

inline ExportNode text(std::string value, std::vector<Mark> marks = {})
{
    return make_text(std::move(value), std::move(marks));
}

inline ExportNode para(std::vector<ExportNode> children)
{
    return node(NodeKind::Paragraph, std::move(children));
}

inline ExportNode para(std::string value)
{
    return para(std::vector<ExportNode> { text(std::move(value)) });
}

inline ExportNode heading(std::uint8_t level, std::string value)
{
    ExportNode n = node(NodeKind::Heading, { text(std::move(value)) });
    n.level = level;
    return n;
}

inline ExportNode note_ref(std::string id)
{
    ExportNode n = make_node(NodeKind::NoteRef);
    n.note_id = std::move(id);
    return n;
}

inline ExportNode item(std::vector<ExportNode> children)
{
    return node(NodeKind::ListItem, std::move(children));
}

inline ExportNode doc(std::vector<ExportNode> blocks)
{
    return node(NodeKind::Doc, std::move(blocks));
}

inline Mark mark(MarkKind kind)
{
    Mark m;
    m.kind = kind;
    return m;
}

inline Mark link(std::string href, std::optional<std::string> title = std::nullopt)
{
    Mark m;
    m.kind = MarkKind::Link;
    m.href = std::move(href);
    m.title = std::move(title);
    return m;
}

inline ExportedDocument exported(std::string title, std::vector<ExportNode> blocks, std::vector<core::Note> notes = {})
{
    ExportedDocument d;
    d.title = std::move(title);
    // Reads d.title because title has just been moved from. "Tides" gives the id "f-Tides", so two
    // documents with the same title share an id.
    d.id = "f-" + d.title;
    d.body = doc(std::move(blocks));
    d.notes = std::move(notes);
    return d;
}

inline core::Note note(std::string id, std::string text, std::string kind = "footnote")
{
    core::Note n;
    n.id = std::move(id);
    n.kind = std::move(kind);
    n.text = std::move(text);
    return n;
}

// The XML that the body of one export of `body` would carry, without its title.
inline std::string body_xml(const ExportNode& body, const std::vector<core::Note>& notes = {},
    DocxRunWriter* writer_out = nullptr, std::vector<DocxList>* lists_out = nullptr)
{
    DocxBodyContext context;
    context.notes = &notes;
    std::vector<DocxBodyItem> items;
    auto status = write_docx_paragraphs(context, body, 0, false, 0, false, items);
    // A failure comes back as text, so a comparison with the expected XML fails and shows the
    // reason. The two output pointers are then left unwritten.
    if (!status)
        return "error: " + status.error();
    // One writer serves all items, so the copy handed out at the end reflects the whole body.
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

// The text goes in unescaped, so a caller expecting an ampersand has to pass it already written as
// an XML entity.
inline std::string plain_run(std::string_view t)
{
    return "<w:r>" + PLAIN_RPR + "<w:t xml:space=\"preserve\">" + std::string(t) + "</w:t></w:r>";
}

}
