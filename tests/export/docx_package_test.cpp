/*
 * Checks how the parts of a Word package fit together: their names and order, the relationship ids
 * that tie them, and the sections, headers, notes and numbering they hold. Tests build an
 * ExportDocument, run build_docx_parts with a fixed timestamp and look up single parts by name.
 * The relationship ids form one running count, so headers, footers and links shift the ids of
 * whatever follows them. The closing tests turn to export_docx, which packs the same parts into a
 * ZIP archive or refuses if there are too many.
 */
#include "export/docx.hpp"
#include "export/zip.hpp"

#include "build_helpers.hpp"
#include "zip_reader.hpp"

#include <gtest/gtest.h>

#include <map>

namespace mirefold::exporter {
namespace {

using namespace testing;

// Passing the time in makes the output depend on the input alone, so two exports can be compared
// byte for byte.
constexpr std::string_view STAMP = "2026-03-01T09:05:07.250Z";

std::vector<std::string> part_names(const std::vector<DocxPart>& parts)
{
    std::vector<std::string> names;
    for (auto const& p : parts)
        names.push_back(p.name);
    return names;
}

// Returns a reference into the given vector, which must outlive it. An unknown name yields a
// static marker text instead of a crash, so a positive check on a missing part fails with a
// readable value.
const std::string& part(const std::vector<DocxPart>& parts, std::string_view name)
{
    for (auto const& p : parts)
        if (p.name == name)
            return p.data;
    static const std::string none = "<missing part>";
    return none;
}

// The parts present in each package, in archive order. Tests compare the whole vector, so a
// changed order fails just like a missing part. Header and footer parts are appended after these.
const std::vector<std::string> FIXED_PARTS {
    "[Content_Types].xml",
    "_rels/.rels",
    "docProps/core.xml",
    "docProps/app.xml",
    "docProps/custom.xml",
    "word/document.xml",
    "word/_rels/document.xml.rels",
    "word/styles.xml",
    "word/numbering.xml",
    "word/footnotes.xml",
    "word/_rels/footnotes.xml.rels",
    "word/endnotes.xml",
    "word/_rels/endnotes.xml.rels",
    "word/settings.xml",
    "word/fontTable.xml",
    "word/_rels/fontTable.xml.rels",
    "word/theme/theme1.xml",
};

// The smallest useful input: one document, no publication layout. Tests change the returned copy
// to add what they need.
ExportDocument one_document(std::vector<ExportNode> blocks = { para({ text("Hi") }) })
{
    ExportDocument d;
    d.title = "Tides";
    d.documents.push_back(exported("One", std::move(blocks)));
    return d;
}

// The header and footer templates use all three placeholders that depend on the project, the
// author and the page. With suppress_first set, a document also gets a blank header and footer for
// its first page.
core::PublicationLayout headed_layout(bool suppress_first)
{
    core::PublicationLayout l;
    l.author = "Ann";
    l.header = "{project} by {author}";
    l.footer = "Page {page} of {project}";
    l.suppress_first = suppress_first;
    return l;
}

TEST(DocxPackage, OneDocumentWithoutLayout)
{
    auto parts = build_docx_parts(one_document(), STAMP);
    ASSERT_TRUE(parts);
    EXPECT_EQ(part_names(*parts), FIXED_PARTS);
    auto const& body = part(*parts, "word/document.xml");
    // The last section's properties stand directly in the body, after the final paragraph. The
    // size is A4 portrait in twentieths of a point, with margins of one inch (1440). Without a
    // layout there are no header references and no titlePg.
    EXPECT_TRUE(body.ends_with("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\" w:orient=\"portrait\"/><w:pgMar "
                               "w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" "
                               "w:footer=\"708\" w:gutter=\"0\"/><w:pgNumType/><w:docGrid w:linePitch=\"360\"/>"
                               "</w:sectPr></w:body></w:document>"))
        << body;
    auto const& rels = part(*parts, "word/_rels/document.xml.rels");
    // With no headers or footers, theme and font table directly follow settings as rId6 and rId7.
    // The tests below show how added parts move them.
    for (auto expected : { "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"",
             "Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\"",
             "Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\" Target=\"theme/theme1.xml\"",
             "Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable\"" })
        EXPECT_TRUE(contains(rels, expected)) << expected;
    EXPECT_TRUE(contains(part(*parts, "word/footnotes.xml"), "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p>"));
    EXPECT_TRUE(contains(part(*parts, "word/footnotes.xml"), "w:type=\"continuationSeparator\" w:id=\"0\""));
    // Ids -1 and 0 belong to the two separators, so real notes begin at 1 and none may exist here.
    // The two positive checks before this one prove that the part was found, which an absence
    // check alone would not.
    EXPECT_FALSE(contains(part(*parts, "word/footnotes.xml"), "w:id=\"1\""));
}

TEST(DocxPackage, TwoDocumentsUnderALayoutGetOneSectionEach)
{
    auto d = one_document();
    d.documents.push_back(exported("Two", { para({ text("Bye") }) }));
    d.publication = headed_layout(false);
    auto parts = build_docx_parts(d, STAMP);
    ASSERT_TRUE(parts);
    auto names = part_names(*parts);
    // Each header or footer is followed directly by its own relationship file, and the files of
    // the first document come before those of the second.
    auto expected = FIXED_PARTS;
    for (auto file : { "hdr1.xml", "ftr1.xml", "hdr2.xml", "ftr2.xml" }) {
        expected.push_back(std::string("word/") + file);
        expected.push_back(std::string("word/_rels/") + file + ".rels");
    }
    EXPECT_EQ(names, expected);
    auto const& rels = part(*parts, "word/_rels/document.xml.rels");
    // The four header and footer relationships take rId6 to rId9, in the order header, footer for
    // each document. Theme and font table move on from 6 and 7 to 10 and 11.
    for (auto e : { "rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"hdr1.xml\"",
             "rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"ftr1.xml\"",
             "rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"ftr2.xml\"",
             "rId10\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\"",
             "rId11\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable\"" })
        EXPECT_TRUE(contains(rels, e)) << e;
    auto const& body = part(*parts, "word/document.xml");
    // A section that is not the last has no place of its own in the body. Its properties go inside
    // the last paragraph of its document, after that paragraph's spacing and indent.
    EXPECT_TRUE(contains(body, "<w:p><w:pPr><w:spacing w:after=\"160\"/><w:ind/><w:sectPr><w:headerReference "
                               "w:type=\"default\" r:id=\"rId6\"/><w:footerReference w:type=\"default\" r:id=\"rId7\"/>"
                               "<w:pgSz"))
        << body;
    EXPECT_TRUE(contains(body, "<w:titlePg w:val=\"false\"/><w:docGrid w:linePitch=\"360\"/></w:sectPr></w:pPr>"));
    auto const& types = part(*parts, "[Content_Types].xml");
    EXPECT_TRUE(types.ends_with(
        "<Override ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\" "
        "PartName=\"/word/ftr2.xml\"/></Types>"));
    EXPECT_TRUE(contains(part(*parts, "word/hdr1.xml"),
        "<w:p><w:r><w:t xml:space=\"preserve\">Tides by Ann</w:t></w:r></w:p></w:hdr>"));
    EXPECT_TRUE(part(*parts, "word/ftr1.xml").starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:ftr xmlns:wpc="));
}

TEST(DocxPackage, SuppressedFirstPageGetsBlankFirstHeaderAndFooter)
{
    auto d = one_document();
    // The layout is set on the document itself here, not on the publication, and must work just
    // the same.
    d.documents[0].layout = headed_layout(true);
    auto parts = build_docx_parts(d, STAMP);
    ASSERT_TRUE(parts);
    auto const& body = part(*parts, "word/document.xml");
    // Two headers and two footers for one document: both headers are numbered first, then both
    // footers. Number 1 of each kind is the default and number 2 the blank one for the first page,
    // which titlePg switches on.
    EXPECT_TRUE(contains(body, "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId6\"/><w:headerReference "
                               "w:type=\"first\" r:id=\"rId7\"/><w:footerReference w:type=\"default\" r:id=\"rId8\"/>"
                               "<w:footerReference w:type=\"first\" r:id=\"rId9\"/><w:pgSz"));
    EXPECT_TRUE(contains(body, "<w:titlePg/>"));
    EXPECT_TRUE(contains(part(*parts, "word/hdr2.xml"), "><w:p><w:r><w:t xml:space=\"preserve\"></w:t></w:r></w:p></w:hdr>"));
}

TEST(DocxPackage, HeaderFooterTextExpandsPlaceholdersAroundThePageField)
{
    // The field has nothing between "separate" and "end": no page number is stored, and the
    // program that shows the document fills it in.
    const std::string field = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
                              "xml:space=\"preserve\">PAGE</w:instrText></w:r><w:r><w:fldChar "
                              "w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    auto run = [](std::string_view t) { return "<w:r><w:t xml:space=\"preserve\">" + std::string(t) + "</w:t></w:r>"; };
    ExportDocument d;
    // The title contains {page} itself. It must stay plain text, so the template has to be split
    // at its own {page} before the title is put in.
    d.title = "Tides & {page}";
    auto e = exported("One", {});
    // In replacement patterns "$&" stands for the matched text. The section name is treated as
    // such a pattern, so "Part $&" put in place of {section} gives "Part {section}", as the last
    // case expects.
    e.section = "Part $&";
    struct Case {
        std::string template_text;
        std::string expected;
    } const cases[] = {
        { "Page {page} of {project}", "<w:p>" + run("Page ") + field + run(" of Tides &amp; {page}") + "</w:p>" },
        { "{page}", "<w:p>" + run("") + field + run("") + "</w:p>" },
        { "", "<w:p>" + run("") + "</w:p>" },
        { "{section} by {author}", "<w:p>" + run("Part {section} by Ann") + "</w:p>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.template_text);
        EXPECT_EQ(write_header_footer_paragraph(c.template_text, d, e, "Ann"), c.expected);
    }
}

TEST(DocxPackage, DocumentEndingWithATableCarriesItsSectionInAnExtraParagraph)
{
    auto table = node(NodeKind::Table, { node(NodeKind::TableRow, { node(NodeKind::TableCell, { para({ text("c") }) }) }) });
    auto d = one_document({ table });
    // The second document is needed to make the first section a non-final one, which has to be
    // carried by a paragraph. A table cannot hold section properties, so an extra paragraph
    // without spacing follows it.
    d.documents.push_back(exported("Two", { para({ text("x") }) }));
    auto parts = build_docx_parts(d, STAMP);
    ASSERT_TRUE(parts);
    EXPECT_TRUE(contains(part(*parts, "word/document.xml"), "</w:tbl><w:p><w:pPr><w:sectPr><w:pgSz"));
}

TEST(DocxPackage, NotesPartsHoldTheNotesInOrder)
{
    auto d = one_document({ para({ note_ref("a"), note_ref("b") }) });
    d.documents[0].notes = { { "a", "footnote", "First\nSecond & more" }, { "b", "endnote", "End" } };
    auto parts = build_docx_parts(d, STAMP);
    ASSERT_TRUE(parts);
    auto const mark = "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteRef/></w:r>";
    // The reference mark stands in the first paragraph of the note alone. The line feed starts a
    // second paragraph without it.
    EXPECT_TRUE(contains(part(*parts, "word/footnotes.xml"),
        std::string("<w:footnote w:id=\"1\"><w:p>") + mark
            + "<w:r><w:t xml:space=\"preserve\">First</w:t></w:r></w:p><w:p><w:r><w:t xml:space=\"preserve\">Second "
              "&amp; more</w:t></w:r></w:p></w:footnote></w:footnotes>"));
    auto const& endnotes = part(*parts, "word/endnotes.xml");
    EXPECT_TRUE(endnotes.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:endnotes xmlns:wpc="));
    // The endnote is the second reference in the text but has id 1, as each kind counts on its
    // own.
    EXPECT_TRUE(contains(endnotes, "<w:endnote w:id=\"1\"><w:p><w:r><w:rPr><w:rStyle w:val=\"EndnoteReference\"/></w:rPr><w:endnoteRef/></w:r>"));
}

TEST(DocxPackage, NumberingListsEveryRegisteredList)
{
    NodeAttributes three;
    three.start = 3;
    auto inner = node(NodeKind::BulletList, { node(NodeKind::ListItem, { para({ text("b") }) }) });
    auto outer = node(NodeKind::OrderedList, { node(NodeKind::ListItem, { para({ text("a") }), inner }) }, three);
    auto parts = build_docx_parts(one_document({ outer }), STAMP);
    ASSERT_TRUE(parts);
    auto const& numbering = part(*parts, "word/numbering.xml");
    // The first list of the document uses definition 2 and carries its start of 3 in the level
    // itself.
    auto const list_two = numbering.find("<w:abstractNum w:abstractNumId=\"2\" w15:restartNumberingAfterBreak=\"0\">"
                                         "<w:multiLevelType w:val=\"hybridMultilevel\"/><w:lvl w:ilvl=\"0\" "
                                         "w:tentative=\"1\"><w:start w:val=\"3\"/><w:numFmt w:val=\"decimal\"/>"
                                         "<w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind "
                                         "w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>");
    // The nested list is one level deeper, so its indent is 2 * 720 = 1440. The bullet is searched
    // for just when something refers to definition 3.
    auto const list_three = numbering.find("<w:abstractNumId w:val=\"3\"", 0) == std::string::npos
        ? std::string::npos
        : numbering.find("<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\u2022\"/><w:lvlJc w:val=\"left\"/><w:pPr>"
                         "<w:ind w:left=\"1440\"");
    EXPECT_NE(list_two, std::string::npos);
    EXPECT_NE(list_three, std::string::npos);
    // Each number points to the definition with the same id and repeats the start value as an
    // override, so separate lists do not continue one another's count. Number 1 is there without
    // any list in the text; the ordered list is 2, starting at 3, and the nested one is 3,
    // starting at 1.
    EXPECT_TRUE(numbering.ends_with(
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/>"
        "</w:lvlOverride></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/><w:lvlOverride w:ilvl=\"0\">"
        "<w:startOverride w:val=\"3\"/></w:lvlOverride></w:num><w:num w:numId=\"3\"><w:abstractNumId w:val=\"3\"/>"
        "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride></w:num></w:numbering>"));
}

TEST(DocxPackage, HyperlinkRelationshipComesBeforeTheFontTable)
{
    auto parts = build_docx_parts(one_document({ para({ text("x", { link("https://a.example/?q=1&r=2") }) }) }), STAMP);
    ASSERT_TRUE(parts);
    // The link has a named id, rIdlink1, yet still takes a place in the running count: the theme
    // is rId6 and the font table moves from rId7 to rId8. The ampersand in the address must be
    // escaped, and TargetMode tells Word that the target lies outside the package.
    EXPECT_TRUE(contains(part(*parts, "word/_rels/document.xml.rels"),
        "Target=\"theme/theme1.xml\"/><Relationship Id=\"rIdlink1\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/hyperlink\" Target=\"https://a.example/?q=1&amp;r=2\" "
        "TargetMode=\"External\"/><Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/fontTable\" Target=\"fontTable.xml\"/></Relationships>"));
}

TEST(DocxPackage, CorePropertiesCarryTitleAndTimestamp)
{
    auto d = one_document();
    d.title = "A & B";
    auto parts = build_docx_parts(d, STAMP);
    ASSERT_TRUE(parts);
    auto const& core = part(*parts, "docProps/core.xml");
    EXPECT_TRUE(contains(core, "<dc:title>A &amp; B</dc:title>"));
    // Both dates repeat the given timestamp unchanged, milliseconds included.
    EXPECT_TRUE(contains(core, "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2026-03-01T09:05:07.250Z</dcterms:created>"
                               "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2026-03-01T09:05:07.250Z</dcterms:modified>"));
}

TEST(DocxPackage, NoDocumentsStillGivesEveryFixedPart)
{
    auto parts = build_docx_parts(ExportDocument {}, STAMP);
    ASSERT_TRUE(parts);
    EXPECT_EQ(part_names(*parts), FIXED_PARTS);
    // Without documents there is no section either, so the body stays empty, with no page
    // settings.
    EXPECT_TRUE(contains(part(*parts, "word/document.xml"), "><w:body></w:body></w:document>"));
}

TEST(DocxPackage, ArchiveHoldsThePartsAndIsReproducible)
{
    auto d = one_document();
    d.publication = headed_layout(true);
    auto first = export_docx(d, STAMP);
    ASSERT_TRUE(first);
    // The second export must equal the first in its bytes, so nothing such as the current time may
    // enter the archive.
    EXPECT_EQ(export_docx(d, STAMP), first);
    auto parts = build_docx_parts(d, STAMP);
    ASSERT_TRUE(parts);
    auto entries = read_zip(*first);
    ASSERT_EQ(entries.size(), parts->size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries are compared by position, which pins the archive order as well as names and
        // contents.
        EXPECT_EQ(entries[i].name, (*parts)[i].name);
        EXPECT_EQ(entries[i].data, (*parts)[i].data);
    }
}

}
}

namespace mirefold::exporter {
namespace {

// The part count is checked before an archive is returned, and the caller gets a message instead
// of a file. A ZIP file stores its number of entries in 16 bits, which sets the limit of 65,535.
TEST(DocxPackage, ManuscriptNeedingMorePartsThanAZipCanListIsRefused)
{
    // Each document under a layout that blanks its first page brings eight parts.
    ExportDocument d;
    d.title = "Long";
    d.publication = headed_layout(true);
    // The smallest number of such documents that goes over: 17 + 8190 * 8 = 65,537. One fewer
    // gives 65,529, which would still fit.
    d.documents.resize(8190, testing::exported("Scene", {}));
    auto bytes = export_docx(d, STAMP);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "The archive would hold more than 65,535 files, more than a ZIP file can list.");
}

}
}
