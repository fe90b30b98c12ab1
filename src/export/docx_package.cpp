/*
 * Builds a whole Word file in memory: it turns an export document into named parts and packs them
 * into a zip archive. Body items are collected first, then section properties, then the document
 * XML. The order matters because each stage fills shared state that later parts read: the body
 * context gathers lists, the header and footer context gathers files, relationships and content
 * types, and the run writer gathers links and notes. The numbering, relationship, note and content
 * type parts can therefore be written only after the stages that feed them.
 */
#include "export/docx.hpp"

#include "export/docx_fixed.hpp"
#include "export/publication.hpp"
#include "export/running_text.hpp"
#include "export/zip.hpp"

#include <fmt/format.h>

namespace mirefold::exporter {

namespace {

using namespace docx_fixed;

// Sizes are in twentieths of a point: 11906 by 16838 is A4 portrait, and a margin of 1440 is one
// inch. That leaves a text width of 11906 - 2 * 1440 = 9026.
constexpr std::string_view PAGE_SETUP =
    "<w:pgSz w:w=\"11906\" w:h=\"16838\" w:orient=\"portrait\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/><w:pgNumType/>";
// Kept apart from PAGE_SETUP because the schema places titlePg between the page number settings
// and the grid.
constexpr std::string_view DOC_GRID = "<w:docGrid w:linePitch=\"360\"/>";
// Gives a header or footer the paragraph it needs even when it should show nothing.
constexpr std::string_view BLANK_PARAGRAPH = "<w:p><w:r><w:t xml:space=\"preserve\"></w:t></w:r></w:p>";
// A Word field made of begin, instruction, separator and end. No result is stored between
// separator and end, so the number appears once the reading program works out the field.
constexpr std::string_view PAGE_FIELD =
    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">PAGE</w:instrText>"
    "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

// Returns the sectPr element of one exported document. With a layout it also registers header and
// footer parts in the context, so it must run once per document and in document order; a second
// call would add the files again under new numbers.
std::string section_properties(HeaderFooterContext& context, const ExportDocument& document,
    const ExportedDocument& exported)
{
    auto const layout = governing_layout(document, exported);
    std::string content;
    if (!layout) {
        content = std::string(PAGE_SETUP) + std::string(DOC_GRID);
    } else {
        std::string references;
        // The calls below fix the file numbers and relationship ids. For a first section with
        // suppress_first, after the five relationships set up in build_docx_parts, they give hdr1
        // as rId6, hdr2 as rId7, ftr1 as rId8 and ftr2 as rId9.
        add_header_footer_part(context, "header", false,
            write_header_footer_paragraph(layout->header, document, exported, layout->author), references);
        if (layout->suppress_first)
            add_header_footer_part(context, "header", true, BLANK_PARAGRAPH, references);
        add_header_footer_part(context, "footer", false,
            write_header_footer_paragraph(layout->footer, document, exported, layout->author), references);
        if (layout->suppress_first)
            add_header_footer_part(context, "footer", true, BLANK_PARAGRAPH, references);
        content = references;
        content += PAGE_SETUP;
        // Word uses the references of type "first" only when titlePg is on, so this switch must
        // agree with the blank parts added above.
        content += layout->suppress_first ? "<w:titlePg/>" : "<w:titlePg w:val=\"false\"/>";
        content += DOC_GRID;
    }
    return "<w:sectPr>" + content + "</w:sectPr>";
}

// Writes the body with one section per exported document. Word expects the properties of each
// section but the last inside that section's final paragraph, and those of the last one directly
// at the end of the body. Needs at least as many sections as item lists. Writing the items also
// fills writer with the notes and links that other parts read later.
std::string document_part(const std::vector<std::vector<DocxBodyItem>>& items,
    const std::vector<std::string>& sections, DocxRunWriter& writer)
{
    std::string out(DECLARATION_STANDALONE);
    out += fmt::format("<w:document mc:Ignorable=\"w14 w15 wp14\" {} {} {}><w:body>", NS_A, NS_B, NS_C);
    auto const n = items.size();
    for (std::size_t k = 0; k < n; ++k) {
        auto const& list = items[k];
        bool const last_document = k + 1 == n;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The paragraph that ends a document carries its section break. With three documents
            // this holds for the closing paragraphs of the first two.
            bool const carries_section = !last_document && i + 1 == list.size()
                && std::holds_alternative<DocxParagraph>(list[i].value);
            write_docx_table(writer, list[i], DOCX_TEXT_WIDTH,
                carries_section ? std::optional<std::string>(sections[k]) : std::nullopt, out);
        }
        // A table can't hold section properties, so an extra paragraph with nothing else in it
        // follows and carries them.
        if (!last_document && !list.empty() && std::holds_alternative<DocxTable>(list.back().value))
            out += "<w:p><w:pPr>" + sections[k] + "</w:pPr></w:p>";
        if (last_document)
            out += sections[k];
    }
    out += "</w:body></w:document>";
    return out;
}

// A relationship's id is its position plus one, the same number that add_header_footer_part wrote
// into its reference. Inserting or reordering entries after the sections are built would point
// those references at the wrong files.
std::string document_relationships(const std::vector<DocxRelationship>& relationships, const DocxRunWriter& writer)
{
    std::string out = fmt::format("{}{}>", DECLARATION, RELS_OPEN);
    for (std::size_t i = 0; i < relationships.size(); ++i)
        out += fmt::format("<Relationship Id=\"rId{}\" Type=\"{}/{}\" Target=\"{}\"/>", i + 1, REL_BASE,
            relationships[i].type, relationships[i].target);
    // Ids and targets sit in two parallel vectors; stopping at the shorter one keeps both indexes
    // in range.
    auto const links = std::min(writer.link_ids.size(), writer.link_targets.size());
    // Link targets come from the manuscript and may hold an ampersand, hence the escaping.
    // External mode keeps Word from looking for the target inside the package.
    for (std::size_t i = 0; i < links; ++i)
        out += fmt::format("<Relationship Id=\"rId{}\" Type=\"{}/hyperlink\" Target=\"{}\" TargetMode=\"External\"/>",
            writer.link_ids[i], REL_BASE, escape_xml(writer.link_targets[i]));
    // With 8 relationships and 3 links the font table gets rId12.
    out += fmt::format("<Relationship Id=\"rId{}\" Type=\"{}/fontTable\" Target=\"fontTable.xml\"/></Relationships>",
        relationships.size() + links + 1, REL_BASE);
    return out;
}

// Definition 1 is the fixed bullet list, so the list at index i gets number i + 2. The schema
// wants all abstractNum elements before the first num, which is why the lists are walked twice.
std::string numbering_part(const std::vector<DocxList>& lists)
{
    std::string out(DECLARATION_STANDALONE);
    out += fmt::format("<w:numbering mc:Ignorable=\"w14 w15 wp14\" {}>", NS_A);
    out += bullet_definition();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        auto const& list = lists[i];
        // Word replaces %1 with the current number, so an ordered list reads "1.", "2." and so on.
        // A depth of 2 gives an indent of 2 * 720 + 720 = 2160; the cast makes the product 64 bits
        // wide before it can overflow.
        out += fmt::format("<w:abstractNum w:abstractNumId=\"{0}\" w15:restartNumberingAfterBreak=\"0\">"
                           "<w:multiLevelType w:val=\"hybridMultilevel\"/><w:lvl w:ilvl=\"0\" w:tentative=\"1\">"
                           "<w:start w:val=\"{1}\"/><w:numFmt w:val=\"{2}\"/><w:lvlText w:val=\"{3}\"/>"
                           "<w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"{4}\" w:hanging=\"360\"/></w:pPr>"
                           "</w:lvl></w:abstractNum>",
            i + 2, list.start, list.ordered ? "decimal" : "bullet", list.ordered ? "%1." : "\u2022",
            static_cast<std::uint64_t>(list.depth) * 720 + 720);
    }
    out += "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
           "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>";
    // The number and its definition share one id, and the start override makes each list begin at
    // its own start value instead of running on from another.
    for (std::size_t i = 0; i < lists.size(); ++i)
        out += fmt::format("<w:num w:numId=\"{0}\"><w:abstractNumId w:val=\"{0}\"/><w:lvlOverride w:ilvl=\"0\">"
                           "<w:startOverride w:val=\"{1}\"/></w:lvlOverride></w:num>",
            i + 2, lists[i].start);
    out += "</w:numbering>";
    return out;
}

// Closes the element that content_types_head leaves open. The pair "header" and "hdr1.xml" becomes
// a type ending in header+xml for /word/hdr1.xml.
std::string content_types(const std::vector<std::pair<std::string, std::string>>& overrides)
{
    std::string out = content_types_head();
    for (auto const& [kind, file] : overrides)
        out += fmt::format("<Override ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml."
                           "{}+xml\" PartName=\"/word/{}\"/>",
            kind, file);
    out += "</Types>";
    return out;
}

// The title is escaped but the timestamp is not: it must arrive as W3CDTF text. It serves as both
// creation and modification time, and no clock is read here, so the caller decides what the file
// says.
std::string core_properties(std::string_view title, std::string_view timestamp)
{
    return fmt::format("{}<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                       "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                       "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>{}</dc:title>"
                       "<dc:creator>Mirefold</dc:creator><cp:lastModifiedBy>Un-named</cp:lastModifiedBy>"
                       "<cp:revision>1</cp:revision><dcterms:created xsi:type=\"dcterms:W3CDTF\">{}</dcterms:created>"
                       "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">{}</dcterms:modified></cp:coreProperties>",
        DECLARATION_STANDALONE, escape_xml(title), timestamp, timestamp);
}

}

// Registers one header or footer: its file, an empty relationship file, a document relationship
// and a content type, and appends the matching reference to references. Kind must be "header" or
// "footer", as it also becomes part of the element name. The content goes in as it is and must
// already be valid XML.
void add_header_footer_part(HeaderFooterContext& context, std::string_view kind, bool first_page,
    std::string_view content, std::string& references)
{
    bool const header = kind == "header";
    // Headers and footers count separately, and parts for a first page take a number as well.
    auto const n = header ? ++context.headers : ++context.footers;
    auto const file = fmt::format("{}{}.xml", header ? "hdr" : "ftr", n);
    context.relationships.push_back({ std::string(kind), file });
    // Reads the size after the push above, so the id is the one-based position of the new entry.
    references += fmt::format("<w:{}Reference w:type=\"{}\" r:id=\"rId{}\"/>", kind, first_page ? "first" : "default",
        context.relationships.size());
    auto const root = header ? "hdr" : "ftr";
    auto const namespaces = header
        ? fmt::format("{} {} xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\" "
                      "xmlns:w16se=\"http://schemas.microsoft.com/office/word/2015/wordml/symex\"",
              NS_A, NS_B)
        : NS_A;
    context.parts.push_back(
        { "word/" + file, fmt::format("{}<w:{} {}>{}</w:{}>", DECLARATION, root, namespaces, content, root) });
    context.parts.push_back({ "word/_rels/" + file + ".rels", empty_relationships() });
    context.overrides.emplace_back(kind, file);
}

// Cuts the template at each {page} and puts a page field between the pieces, since a field can't
// be plain text. For "{project} - {page}" it writes the title and dash as a run, then the field,
// then a last empty piece. The cut comes before the other replacements, so a {page} inside a title
// stays text.
std::string write_header_footer_paragraph(std::string_view template_text, const ExportDocument& document,
    const ExportedDocument& exported, std::string_view author)
{
    std::string out = "<w:p>";
    std::size_t from = 0;
    while (true) {
        auto const at = template_text.find("{page}", from);
        auto const piece = template_text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        auto text = replace_placeholder(piece, "{project}", document.title);
        text = replace_placeholder(text, "{author}", author);
        text = replace_placeholder(text, "{section}", exported.section);
        out += write_text_run("", text);
        if (at == std::string_view::npos)
            break;
        out += PAGE_FIELD;
        // Skips the six characters of {page}. If the template ends there, the next round finds
        // nothing, takes an empty piece and stops.
        from = at + 6;
    }
    out += "</w:p>";
    return out;
}

// Writes what goes inside the footnotes or endnotes root. The two separators take the ids -1 and
// 0, so real notes start at 1: the note at index m gets id m + 1.
std::string write_notes_body(std::string_view kind, std::string_view reference_style,
    std::string_view reference_element, const std::vector<std::vector<std::string>>& notes)
{
    std::string out;
    auto const mark = fmt::format("<w:r><w:rPr><w:rStyle w:val=\"{}\"/></w:rPr><w:{}/></w:r>", reference_style,
        reference_element);
    for (auto const& [type, id] : { std::pair { "separator", -1 }, std::pair { "continuationSeparator", 0 } })
        out += fmt::format("<w:{0} w:type=\"{1}\" w:id=\"{2}\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
                           "w:lineRule=\"auto\"/></w:pPr>{3}<w:r><w:{1}/></w:r></w:p></w:{0}>",
            kind, type, id, mark);
    for (std::size_t m = 0; m < notes.size(); ++m) {
        out += fmt::format("<w:{} w:id=\"{}\">", kind, m + 1);
        bool first = true;
        for (auto const& line : notes[m]) {
            out += "<w:p>";
            // The reference mark belongs to the first paragraph of a note only; further lines
            // become plain paragraphs of the same note.
            if (first)
                out += mark;
            first = false;
            out += write_text_run("", line);
            out += "</w:p>";
        }
        out += fmt::format("</w:{}>", kind);
    }
    return out;
}

// Gathers the parts in the order they will have in the archive. A body that can't be written ends
// the whole export, with the title of the document in the error.
Result<std::vector<DocxPart>> build_docx_parts(const ExportDocument& document, std::string_view timestamp)
{
    // One context serves all documents, so lists from each of them end up in a single numbering
    // part.
    DocxBodyContext body;
    std::vector<std::vector<DocxBodyItem>> items;
    items.reserve(document.documents.size());
    for (auto const& exported : document.documents) {
        auto& list = items.emplace_back();
        list.push_back({ docx_title_paragraph(exported.title) });
        // Points at the notes of the document being written, so it must be set anew before each
        // call below.
        body.notes = &exported.notes;
        if (auto status = write_docx_paragraphs(body, exported.body, 0, false, 0, false, list); !status)
            return fail(fmt::format("The document \u201C{}\u201D could not be written: {}", exported.title,
                status.error()));
    }

    HeaderFooterContext furniture;
    // These five take rId1 to rId5, and headers and footers continue from rId6.
    furniture.relationships = {
        { "styles", "styles.xml" },
        { "numbering", "numbering.xml" },
        { "footnotes", "footnotes.xml" },
        { "endnotes", "endnotes.xml" },
        { "settings", "settings.xml" },
    };
    std::vector<std::string> sections;
    sections.reserve(document.documents.size());
    for (auto const& exported : document.documents)
        sections.push_back(section_properties(furniture, document, exported));

    DocxRunWriter writer;
    // Has to run before the notes and the document relationships are built, because it fills the
    // writer they read.
    auto document_xml = document_part(items, sections, writer);
    items.clear();
    furniture.relationships.push_back({ "theme", "theme/theme1.xml" });

    auto notes_part = [&](std::string_view kind, std::string_view declaration, std::string_view style,
                          std::string_view element, const std::vector<std::vector<std::string>>& notes) {
        // The root element is the kind with an s added, so "footnote" gives footnotes.
        return fmt::format("{}<w:{}s {} mc:Ignorable=\"w14 w15 wp14\">{}</w:{}s>", declaration, kind, NS_A,
            write_notes_body(kind, style, element, notes), kind);
    };

    std::vector<DocxPart> parts;
    // 17 is the number of fixed parts pushed below; it only saves reallocation and should follow
    // when a part is added.
    parts.reserve(17 + furniture.parts.size());
    // The overrides are complete by now because all sections have been built.
    parts.push_back({ "[Content_Types].xml", content_types(furniture.overrides) });
    parts.push_back({ "_rels/.rels", package_relationships() });
    parts.push_back({ "docProps/core.xml", core_properties(document.title, timestamp) });
    parts.push_back({ "docProps/app.xml", app_properties() });
    parts.push_back({ "docProps/custom.xml", custom_properties() });
    parts.push_back({ "word/document.xml", std::move(document_xml) });
    parts.push_back({ "word/_rels/document.xml.rels", document_relationships(furniture.relationships, writer) });
    parts.push_back({ "word/styles.xml", styles() });
    parts.push_back({ "word/numbering.xml", numbering_part(body.lists) });
    parts.push_back({ "word/footnotes.xml",
        notes_part("footnote", DECLARATION_STANDALONE, "FootnoteReference", "footnoteRef", writer.footnotes) });
    parts.push_back({ "word/_rels/footnotes.xml.rels", empty_relationships() });
    parts.push_back(
        { "word/endnotes.xml", notes_part("endnote", DECLARATION, "EndnoteReference", "endnoteRef", writer.endnotes) });
    parts.push_back({ "word/_rels/endnotes.xml.rels", empty_relationships() });
    parts.push_back({ "word/settings.xml", settings() });
    parts.push_back({ "word/fontTable.xml", font_table() });
    parts.push_back({ "word/_rels/fontTable.xml.rels", empty_relationships() });
    parts.push_back({ "word/theme/theme1.xml", theme() });
    for (auto& part : furniture.parts)
        parts.push_back(std::move(part));
    return parts;
}

Result<std::string> export_docx(const ExportDocument& document, std::string_view timestamp)
{
    auto parts = MF_TRY(build_docx_parts(document, timestamp));
    // The parts are declared before the entries and so outlive them until the archive is written.
    std::vector<ZipEntry> entries;
    entries.reserve(parts.size());
    for (auto const& part : parts)
        entries.push_back({ part.name, part.data });
    return write_zip(entries);
}

}
