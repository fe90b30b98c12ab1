#pragma once

// The Word document export: its paragraphs and runs, notes, headers and footers, and the parts of the
// package.

#include "export/document.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mirefold::exporter {

struct DocxTextRun {
    std::string properties; // inner XML of <w:rPr>, possibly empty
    std::string text;       // unescaped
};

struct DocxLineBreak {};

struct DocxNoteReference {
    bool is_endnote = false;
    std::vector<std::string> lines;
};

struct DocxRun;

struct DocxHyperlink {
    std::string href;
    std::vector<DocxRun> runs;
};

struct DocxRun {
    std::variant<DocxTextRun, DocxLineBreak, DocxNoteReference, DocxHyperlink> value;
};

struct DocxParagraph {
    std::string properties; // inner XML of <w:pPr>, possibly empty
    std::vector<DocxRun> runs;
    // Kept apart so a continuation cell of a merged table cell can copy it.
    std::optional<std::string> alignment;
};

struct DocxBodyItem;

struct DocxCell {
    std::vector<DocxBodyItem> content;
    std::int64_t grid_span = 1;
    std::int64_t row_span = 1;
    std::optional<std::string> merge; // "continue" for a continuation cell
};

using DocxRow = std::vector<DocxCell>;

struct DocxTable {
    std::vector<DocxRow> rows;
};

struct DocxBodyItem {
    std::variant<DocxParagraph, DocxTable> value;
};

// One numbering instance; the list at position i of the registry is numId i + 2.
struct DocxList {
    std::int64_t start = 1;
    unsigned depth = 0;
    bool ordered = false;
};

struct DocxBodyContext {
    std::vector<DocxList> lists; // one registry for the whole export
    const std::vector<core::Note>* notes = nullptr; // the notes of the document being converted
};

// Collected while the body XML is written, for the notes parts and the document relationships.
struct DocxRunWriter {
    std::vector<std::vector<std::string>> footnotes;
    std::vector<std::vector<std::string>> endnotes;
    std::vector<std::string> link_targets;
    std::vector<std::string> link_ids;
};

inline constexpr std::int64_t DOCX_TEXT_WIDTH = 9026; // A4 width 11906 less two 1440 margins

// The title paragraph that opens every exported document.
DocxParagraph docx_title_paragraph(std::string_view title);

// Converts one node and its subtree into body items. A note anchor whose note is not among the
// document's notes is left out, as the other formats write it without failing.
[[nodiscard]] Status write_docx_paragraphs(DocxBodyContext& context, const ExportNode& node, unsigned depth,
    bool in_list, unsigned list_index, bool in_quote, std::vector<DocxBodyItem>& out);

void write_docx_table(DocxRunWriter& writer, const DocxBodyItem& item, std::int64_t width,
    const std::optional<std::string>& section_properties, std::string& out);
void write_docx_paragraph(DocxRunWriter& writer, const DocxParagraph& paragraph,
    const std::optional<std::string>& extra_properties, std::string& out);
void write_docx_run(DocxRunWriter& writer, const DocxRun& run, std::string& out);
std::string write_text_run(std::string_view properties, std::string_view text);
std::vector<DocxRow> expand_row_spans(std::vector<DocxRow> rows);
std::string escape_xml(std::string_view text);
void append_escaped_xml(std::string& out, std::string_view text);

struct DocxPart {
    std::string name;
    std::string data;
};

struct DocxRelationship {
    std::string type;
    std::string target;
};

struct HeaderFooterContext {
    unsigned headers = 0;
    unsigned footers = 0;
    std::vector<DocxRelationship> relationships;
    std::vector<DocxPart> parts;
    std::vector<std::pair<std::string, std::string>> overrides; // (kind, file name)
};

// The bytes of the ".docx" file. `timestamp` (24-character UTC text) goes into the core
// properties unchanged, so the same document and timestamp always give the same bytes.
[[nodiscard]] Result<std::string> export_docx(const ExportDocument& document, std::string_view timestamp);
[[nodiscard]] Result<std::vector<DocxPart>> build_docx_parts(const ExportDocument& document, std::string_view timestamp);

void add_header_footer_part(HeaderFooterContext& context, std::string_view kind, bool first_page,
    std::string_view content, std::string& references);
std::string write_header_footer_paragraph(std::string_view template_text, const ExportDocument& document,
    const ExportedDocument& exported, std::string_view author);
std::string write_notes_body(std::string_view kind, std::string_view reference_style,
    std::string_view reference_element, const std::vector<std::vector<std::string>>& notes);

}
