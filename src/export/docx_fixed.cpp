/*
 * Produces the fixed XML text of a Word package: namespace lists, relationship files, property
 * files, settings, fonts, styles, a bullet definition and the start of the content type list. Each
 * function returns a fresh string and takes no input, so the text is the same on each call. Styles
 * flow from a table of records through one writer that turns each record into a style element. Two
 * functions return fragments instead of whole files, and their caller has to add the rest. The
 * namespace strings are built at program start, so no static initializer in another source file
 * may read them.
 */
#include "export/docx_fixed.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>
#include <vector>

namespace mirefold::exporter::docx_fixed {

namespace {

using Declaration = std::pair<std::string_view, std::string_view>;

// Joins prefix and name pairs into attribute text that can stand inside a start tag. Two pairs a=x
// and b=y give xmlns:a="x" xmlns:b="y", with one blank between them and none at either end; an
// empty list gives an empty string. Nothing is escaped, so the names must be free of quotes and
// ampersands.
std::string declarations(std::initializer_list<Declaration> list)
{
    std::string out;
    for (auto const& [prefix, name] : list) {
        // Testing the output instead of an index keeps the first pair free of a leading blank.
        if (!out.empty())
            out += ' ';
        out += fmt::format("xmlns:{}=\"{}\"", prefix, name);
    }
    return out;
}

// One row of the style table. Empty strings, false flags and a zero priority mean that write_style
// leaves the element or attribute out. The string_view members own nothing and must point at
// literals or constants that live as long as the program; text computed at run time belongs in id,
// name or paragraph, which are owning strings.
struct StyleDef {
    std::string_view type;
    // The id is what paragraphs, runs and other styles refer to, while name is what Word shows.
    // Changing an id means changing each place that refers to it.
    std::string id;
    std::string_view default_value;
    std::string name;
    std::string_view based_on;
    std::string_view next;
    std::string_view link;
    // Zero can't be written out as a priority, because it stands for "not given".
    int ui_priority = 0;
    bool semi_hidden = false;
    bool unhide_when_used = false;
    bool q_format = false;
    // Holds raw XML for the paragraph properties, or for the table properties when type is
    // "table".
    std::string paragraph;
    std::string_view run;
};

// A line value of 240 with the rule "auto" is single spacing, since Word counts 240ths of a line
// here.
constexpr std::string_view NOTE_TEXT_SPACING = "<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>";
// Font sizes are given in half-points, so 20 means 10 pt. The second element sets the same size
// for complex scripts.
constexpr std::string_view SIZE_20 = "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/>";
constexpr std::string_view SUPERSCRIPT = "<w:vertAlign w:val=\"superscript\"/>";

// Builds the rows in the order in which styles() writes them. The fields are set by position, so a
// new member in the middle of StyleDef would shift the values of each row here.
std::vector<StyleDef> style_table()
{
    std::vector<StyleDef> s;
    // Level 1 gives the id "Heading1" and the name "Heading 1". The next style is Normal, so a
    // paragraph typed after a heading in Word goes back to body text.
    auto heading = [](int level, std::string_view run) {
        return StyleDef { "paragraph", fmt::format("Heading{}", level), "", fmt::format("Heading {}", level), "Normal",
            "Normal", "", 0, false, false, true, "", run };
    };
    // The default flag makes this the style of paragraphs that name none. "1" here and "true" in
    // the table row below are both valid spellings of an XML boolean.
    s.push_back({ "paragraph", "Normal", "1", "Normal", "", "", "", 0, false, false, true, "", "" });
    // The left and right cell margins are 108 twentieths of a point, which is 5.4 pt; the top and
    // bottom margins are zero.
    s.push_back({ "table", "TableNormal", "true", "Normal Table", "", "", "", 99, true, true, false,
        "<w:tblInd w:type=\"dxa\" w:w=\"0\"/><w:tblCellMar><w:top w:type=\"dxa\" w:w=\"0\"/><w:left w:type=\"dxa\" "
        "w:w=\"108\"/><w:bottom w:type=\"dxa\" w:w=\"0\"/><w:right w:type=\"dxa\" w:w=\"108\"/></w:tblCellMar>",
        "" });
    s.push_back({ "paragraph", "Title", "", "Title", "Normal", "Normal", "", 0, false, false, true, "",
        "<w:sz w:val=\"56\"/><w:szCs w:val=\"56\"/>" });
    s.push_back(heading(1, "<w:color w:val=\"2E74B5\"/><w:sz w:val=\"32\"/><w:szCs w:val=\"32\"/>"));
    s.push_back(heading(2, "<w:color w:val=\"2E74B5\"/><w:sz w:val=\"26\"/><w:szCs w:val=\"26\"/>"));
    s.push_back(heading(3, "<w:color w:val=\"1F4D78\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"));
    s.push_back(heading(4, "<w:i/><w:iCs/><w:color w:val=\"2E74B5\"/>"));
    s.push_back(heading(5, "<w:color w:val=\"2E74B5\"/>"));
    s.push_back(heading(6, "<w:color w:val=\"1F4D78\"/>"));
    s.push_back({ "paragraph", "Strong", "", "Strong", "Normal", "Normal", "", 0, false, false, true, "",
        "<w:b/><w:bCs/>" });
    s.push_back({ "paragraph", "ListParagraph", "", "List Paragraph", "Normal", "", "", 0, false, false, true, "", "" });
    s.push_back({ "paragraph", "Caption", "", "caption", "Normal", "Normal", "", 35, true, true, true,
        "<w:spacing w:after=\"200\"/>",
        "<w:i/><w:iCs/><w:color w:val=\"44546A\" w:themeColor=\"dark2\"/><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/>" });
    s.push_back({ "paragraph", "Bibliography", "", "Bibliography", "Normal", "Normal", "", 37, false, true, false, "",
        "" });
    s.push_back({ "paragraph", "TOC1", "", "toc 1", "Normal", "Normal", "", 39, true, true, false,
        "<w:spacing w:after=\"100\"/>", "" });
    // Level 1 has its own row above because it takes no indent. Each deeper level moves in by 200
    // twentieths of a point, or 10 pt: level 2 gets 200 and level 9 gets 1600.
    for (int n = 2; n <= 9; ++n)
        s.push_back({ "paragraph", fmt::format("TOC{}", n), "", fmt::format("toc {}", n), "Normal", "Normal", "", 39,
            true, true, false, fmt::format("<w:spacing w:after=\"100\"/><w:ind w:left=\"{}\"/>", 200 * (n - 1)), "" });
    s.push_back({ "character", "Hyperlink", "", "Hyperlink", "DefaultParagraphFont", "", "", 99, false, true, false, "",
        "<w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/>" });
    // The note writer in the package code names this id, and EndnoteReference further down, for
    // the mark at the start of a note.
    s.push_back({ "character", "FootnoteReference", "", "footnote reference", "DefaultParagraphFont", "", "", 99, true,
        true, false, "", SUPERSCRIPT });
    // The paragraph style and the character style after it name each other in link, which makes
    // Word treat them as one linked style. Both ids have to change together; the endnote pair
    // works the same way.
    s.push_back({ "paragraph", "FootnoteText", "", "footnote text", "Normal", "", "FootnoteTextChar", 99, true, true,
        false, std::string(NOTE_TEXT_SPACING), SIZE_20 });
    s.push_back({ "character", "FootnoteTextChar", "", "Footnote Text Char", "DefaultParagraphFont", "", "FootnoteText",
        99, true, true, false, "", SIZE_20 });
    s.push_back({ "character", "EndnoteReference", "", "endnote reference", "DefaultParagraphFont", "", "", 99, true,
        true, false, "", SUPERSCRIPT });
    s.push_back({ "paragraph", "EndnoteText", "", "endnote text", "Normal", "", "EndnoteTextChar", 99, true, true, false,
        std::string(NOTE_TEXT_SPACING), SIZE_20 });
    s.push_back({ "character", "EndnoteTextChar", "", "Endnote Text Char", "DefaultParagraphFont", "", "EndnoteText", 99,
        true, true, false, "", SIZE_20 });
    s.push_back({ "character", "LineNumber", "", "line number", "DefaultParagraphFont", "", "", 99, true, true, false, "",
        "" });
    s.push_back({ "paragraph", "Code", "", "Code", "Normal", "", "", 0, false, false, false, "", CODE_FONT });
    return s;
}

// Appends one style element to out. The child elements follow the sequence that the
// WordprocessingML schema fixes, from name through basedOn, next, link, uiPriority and the flags
// to the property blocks, so the steps can't be freely reordered. Values go in unescaped, which
// asks of the table that its ids and names hold no XML special characters.
void write_style(const StyleDef& s, std::string& out)
{
    out += fmt::format("<w:style w:type=\"{}\" w:styleId=\"{}\"", s.type, s.id);
    if (!s.default_value.empty())
        out += fmt::format(" w:default=\"{}\"", s.default_value);
    out += '>';
    out += fmt::format("<w:name w:val=\"{}\"/>", s.name);
    if (!s.based_on.empty())
        out += fmt::format("<w:basedOn w:val=\"{}\"/>", s.based_on);
    if (!s.next.empty())
        out += fmt::format("<w:next w:val=\"{}\"/>", s.next);
    if (!s.link.empty())
        out += fmt::format("<w:link w:val=\"{}\"/>", s.link);
    if (s.ui_priority)
        out += fmt::format("<w:uiPriority w:val=\"{}\"/>", s.ui_priority);
    if (s.semi_hidden)
        out += "<w:semiHidden/>";
    if (s.unhide_when_used)
        out += "<w:unhideWhenUsed/>";
    if (s.q_format)
        out += "<w:qFormat/>";
    if (!s.paragraph.empty()) {
        // Table styles keep their own properties in tblPr. Indents and cell margins of a table
        // would not be valid inside pPr.
        auto const element = s.type == "table" ? "tblPr" : "pPr";
        out += fmt::format("<w:{0}>{1}</w:{0}>", element, s.paragraph);
    }
    if (!s.run.empty())
        out += fmt::format("<w:rPr>{}</w:rPr>", s.run);
    out += "</w:style>";
}

}

// The base list, used by several root elements. It has to declare each prefix that those roots
// name in mc:Ignorable, such as w14, w15 and wp14, because an undeclared prefix there makes the
// file invalid for Word.
const std::string NS_A = declarations({
    { "wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas" },
    { "mc", "http://schemas.openxmlformats.org/markup-compatibility/2006" },
    { "o", "urn:schemas-microsoft-com:office:office" },
    { "r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships" },
    { "m", "http://schemas.openxmlformats.org/officeDocument/2006/math" },
    { "v", "urn:schemas-microsoft-com:vml" },
    { "wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing" },
    { "wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" },
    { "w10", "urn:schemas-microsoft-com:office:word" },
    { "w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main" },
    { "w14", "http://schemas.microsoft.com/office/word/2010/wordml" },
    { "w15", "http://schemas.microsoft.com/office/word/2012/wordml" },
    { "wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup" },
    { "wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk" },
    { "wne", "http://schemas.microsoft.com/office/word/2006/wordml" },
    { "wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape" },
});

// The document root joins all three lists on one element, so no prefix may occur in two of them:
// XML forbids a repeated attribute.
const std::string NS_B = declarations({
    { "cx", "http://schemas.microsoft.com/office/drawing/2014/chartex" },
    { "cx1", "http://schemas.microsoft.com/office/drawing/2015/9/8/chartex" },
    { "cx2", "http://schemas.microsoft.com/office/drawing/2015/10/21/chartex" },
    { "cx3", "http://schemas.microsoft.com/office/drawing/2016/5/9/chartex" },
    { "cx4", "http://schemas.microsoft.com/office/drawing/2016/5/10/chartex" },
    { "cx5", "http://schemas.microsoft.com/office/drawing/2016/5/11/chartex" },
    { "cx6", "http://schemas.microsoft.com/office/drawing/2016/5/12/chartex" },
    { "cx7", "http://schemas.microsoft.com/office/drawing/2016/5/13/chartex" },
    { "cx8", "http://schemas.microsoft.com/office/drawing/2016/5/14/chartex" },
});

// Header parts leave this list out and declare w16cid and w16se by themselves. Adding it there as
// well would repeat both attributes.
const std::string NS_C = declarations({
    { "aink", "http://schemas.microsoft.com/office/drawing/2016/ink" },
    { "am3d", "http://schemas.microsoft.com/office/drawing/2017/model3d" },
    { "w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex" },
    { "w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid" },
    { "w16", "http://schemas.microsoft.com/office/word/2018/wordml" },
    { "w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash" },
    { "w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex" },
});

// RELS_OPEN ends before the closing bracket of its tag, so the caller chooses between "/>" for an
// empty list, as here, and ">" for one with entries.
std::string empty_relationships()
{
    return fmt::format("{}{}/>", DECLARATION, RELS_OPEN);
}

// Links the package root to the main document and the three property files; the targets are
// relative to that root and must match the part names that build_docx_parts uses. The core
// properties type is spelled out because it belongs to the package namespace and not to REL_BASE.
std::string package_relationships()
{
    return fmt::format("{0}{1}><Relationship Id=\"rId1\" Type=\"{2}/officeDocument\" Target=\"word/document.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                       "metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                       "<Relationship Id=\"rId3\" Type=\"{2}/extended-properties\" Target=\"docProps/app.xml\"/>"
                       "<Relationship Id=\"rId4\" Type=\"{2}/custom-properties\" Target=\"docProps/custom.xml\"/>"
                       "</Relationships>",
        DECLARATION, RELS_OPEN, REL_BASE);
}

std::string app_properties()
{
    return fmt::format("{}<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                       "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"/>",
        DECLARATION_STANDALONE);
}

std::string custom_properties()
{
    return fmt::format("{}<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
                       "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"/>",
        DECLARATION_STANDALONE);
}

// Even and odd pages share one header and footer, which fits the parts made elsewhere: they are of
// type default or first, never even. Compatibility mode 15 keeps Word from opening the file in an
// older layout mode. The tab stop of 720 twentieths of a point is half an inch.
std::string settings()
{
    return fmt::format("{}<w:settings {} mc:Ignorable=\"w14 w15 wp14\"><w:displayBackgroundShape/>"
                       "<w:defaultTabStop w:val=\"720\"/><w:evenAndOddHeaders w:val=\"false\"/><w:compat>"
                       "<w:compatSetting w:val=\"15\" w:name=\"compatibilityMode\" "
                       "w:uri=\"http://schemas.microsoft.com/office/word\"/></w:compat></w:settings>",
        DECLARATION_STANDALONE, NS_A);
}

// The root closes itself, so no font is described or embedded. The prefixes in mc:Ignorable are
// declared on this same element, and removing a declaration means removing its prefix from that
// list too.
std::string font_table()
{
    return std::string(DECLARATION_STANDALONE)
        + "<w:fonts xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
          "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
          "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
          "xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\" "
          "xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\" "
          "xmlns:w16=\"http://schemas.microsoft.com/office/word/2018/wordml\" "
          "xmlns:w16sdtdh=\"http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash\" "
          "xmlns:w16se=\"http://schemas.microsoft.com/office/word/2015/wordml/symex\" "
          "mc:Ignorable=\"w14 w15 w16se w16cid w16 w16cex w16sdtdh\"/>";
}

std::string styles()
{
    std::string out(DECLARATION_STANDALONE);
    out += "<w:styles mc:Ignorable=\"w14 w15\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
           "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\">";
    // Both default blocks are empty, so a property that a style and its base styles leave out
    // falls back to the reading program's own default.
    out += "<w:docDefaults><w:rPrDefault/><w:pPrDefault/></w:docDefaults>";
    for (auto const& style : style_table())
        write_style(style, out);
    out += "</w:styles>";
    return out;
}

// Returns a fragment, not a file. It uses the prefixes w and w15, which the enclosing numbering
// root must declare.
std::string bullet_definition()
{
    // One symbol for each of the nine levels that Word allows. They must reach the file as UTF-8,
    // the encoding its XML declaration announces.
    static constexpr std::array<std::string_view, 9> bullets {
        "\u25CF", "\u25CB", "\u25A0", "\u25CF", "\u25CB", "\u25A0", "\u25CF", "\u25CF", "\u25CF",
    };
    std::string out = "<w:abstractNum w:abstractNumId=\"1\" w15:restartNumberingAfterBreak=\"0\">"
                      "<w:multiLevelType w:val=\"hybridMultilevel\"/>";
    // Each level moves in by half an inch: level 0 sits at 720 and level 8 at 6480. The hanging
    // indent of 360 puts the symbol a quarter inch left of the text.
    for (std::size_t i = 0; i < bullets.size(); ++i)
        out += fmt::format("<w:lvl w:ilvl=\"{}\" w:tentative=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/>"
                           "<w:lvlText w:val=\"{}\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"{}\" "
                           "w:hanging=\"360\"/></w:pPr></w:lvl>",
            i, bullets[i], 720 * (i + 1));
    out += "</w:abstractNum>";
    return out;
}

// Leaves the Types element open, so that content_types can add the headers and footers and then
// close it. A Default entry covers files by extension, while an Override names one part and wins
// over the default; without one, a part ending in .xml would count as plain application/xml.
std::string content_types_head()
{
    // The array size must equal the number of rows. With a larger size the spare pairs would be
    // empty and the loop would write entries without a type or extension.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> defaults { {
        { "png", "image/png" },
        { "jpeg", "image/jpeg" },
        { "jpg", "image/jpeg" },
        { "bmp", "image/bmp" },
        { "gif", "image/gif" },
        { "svg", "image/svg+xml" },
        { "rels", "application/vnd.openxmlformats-package.relationships+xml" },
        { "xml", "application/xml" },
        { "odttf", "application/vnd.openxmlformats-officedocument.obfuscatedFont" },
    } };
    // Part names start with a slash here, though the names of the zip entries don't. Each row
    // matches a part that build_docx_parts adds under a fixed name.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> overrides { {
        { "/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml" },
        { "/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml" },
        { "/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml" },
        { "/docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml" },
        { "/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml" },
        { "/word/numbering.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml" },
        { "/word/footnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml" },
        { "/word/endnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml" },
        { "/word/settings.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml" },
        { "/word/fontTable.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml" },
        { "/word/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml" },
    } };
    std::string out(DECLARATION);
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (auto const& [extension, type] : defaults)
        out += fmt::format("<Default ContentType=\"{}\" Extension=\"{}\"/>", type, extension);
    for (auto const& [part, type] : overrides)
        out += fmt::format("<Override ContentType=\"{}\" PartName=\"{}\"/>", type, part);
    return out;
}

}
