#pragma once

// A small two-document manuscript that touches every part of a Word document: headings, marks,
// links, notes, nested lists, code, a quotation, a table, a rule, styles and running text.

#include "docx_test_support.hpp"

namespace mirefold::exporter::testing {

inline ExportDocument docx_fixture()
{
    core::PublicationLayout layout;
    layout.author = "Ann Lee";
    layout.header = "{project} \u2014 {section}";
    layout.footer = "Page {page}";

    NodeAttributes h2;
    h2.level = 2;
    NodeAttributes justified;
    justified.style = core::Typography { "justify", 1.5, 6, 12, 18 };
    auto item = [](std::initializer_list<ExportNode> blocks) { return node(NodeKind::ListItem, blocks); };
    auto cell = [](NodeKind kind, std::string t) { return node(kind, { para({ text(std::move(t)) }) }); };

    auto harbour = doc({
        node(NodeKind::Heading, { text("Morning") }, h2),
        para({ text("The boats came in "), text("slowly", { mark(MarkKind::Em) }), text(" at dawn."), note_ref("fn1"),
            text(" See "), text("the map", { link("https://example.org/map#pier") }), text(".") }),
        node(NodeKind::OrderedList,
            { item({ para({ text("Mend the nets") }) }),
                item({ para({ text("Coil the ropes") }),
                    node(NodeKind::BulletList, { item({ para({ text("tarred") }) }), item({ para({ text("dry") }) }) }) }) }),
        node(NodeKind::CodeBlock, { text("tide = high;\nboats = 3") }),
        node(NodeKind::Blockquote, { para({ text("The sea is patient.", { mark(MarkKind::Strong) }) }) }),
        node(NodeKind::Table,
            { node(NodeKind::TableRow, { cell(NodeKind::TableHeader, "Ship"), cell(NodeKind::TableHeader, "Crew") }),
                node(NodeKind::TableRow, { cell(NodeKind::TableCell, "Gull"), cell(NodeKind::TableCell, "4") }) }),
    });
    auto storm = doc({
        para({ text("Wind rose over the quay"), note_ref("en1"), text(".") }),
        node(NodeKind::HorizontalRule),
        node(NodeKind::Paragraph, { text("By night the harbour was quiet again.") }, justified),
    });

    ExportDocument d;
    d.title = "Tides & Times";
    d.publication = layout;
    auto first = exported("The Harbour", harbour, { { "fn1", "footnote", "From the harbour master's log." } });
    first.section = "Part One";
    auto second = exported("The Storm", storm, { { "en1", "endnote", "Written a year later." } });
    second.section = "Part One";
    d.documents = { first, second };
    return d;
}

inline constexpr std::string_view FIXTURE_STAMP = "2026-03-01T09:05:07.250Z";

}
