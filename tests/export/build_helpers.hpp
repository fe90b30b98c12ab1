#pragma once

#include "export/document.hpp"

#include <initializer_list>
#include <string>
#include <vector>

namespace mirefold::exporter::testing {

inline ExportNode node(NodeKind kind, std::vector<ExportNode> children = {})
{
    ExportNode n = make_node(kind);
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
    d.id = "f-" + d.title;
    d.body = node(NodeKind::Doc, std::move(blocks));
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

}
