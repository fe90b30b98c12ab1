/*
 * Builds the publication page as one HTML string with its styles inline. Each exported document
 * becomes a section, either flowing or cut into virtual pages; its body is first a tree of HTML
 * nodes, in which note references are numbered, and is then serialised. In flowing form, headers
 * and footers are CSS page rules tied to the section by its index, and the notes follow the body.
 * On virtual pages they are real elements in each article, and the notes get an article of their
 * own.
 */
#include "export/publication.hpp"

#include "core/html.hpp"

#include "export/paginate.hpp"
#include "export/render.hpp"
#include "export/running_text.hpp"
#include "export/text.hpp"

#include <fmt/format.h>

namespace mirefold::exporter {

namespace {

constexpr std::string_view UNKNOWN_PRESET = "Unknown page preset";

// Inserts its arguments as they are, so the title must already be escaped and the sections must be
// finished HTML. Doubled braces are literal braces to fmt.
std::string page_template(std::string_view title, std::string_view width, std::string_view extra,
    std::string_view sections)
{
    // The content policy blocks scripts, images and other loads but allows inline styles, which
    // the page depends on. The extra rules come last in the style sheet, so they win over equal
    // selectors such as the @page margin before them.
    return fmt::format(
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" "
        "content=\"default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\"><title>{0}"
        "</title><style>body{{max-width:{1};margin:3rem auto;padding:0 1.5rem;font:12pt/1.6 Georgia,serif;"
        "color:#111}}pre{{white-space:pre-wrap;overflow-wrap:anywhere}}table{{border-collapse:collapse;width:100%;"
        "table-layout:fixed}}td,th{{border:1px solid #888;padding:6px;vertical-align:top}}blockquote{{border-left:"
        "3px solid #aaa;padding-left:1rem}}section+section{{break-before:page}}a{{overflow-wrap:anywhere}}@media "
        "print{{body{{margin:0;max-width:none}}h1,h2,h3{{break-after:avoid}}}}@page{{margin:22mm}}{2}</style>"
        "</head><body>{3}</body></html>",
        title, width, extra, sections);
}

// With border-box sizing the padding lies inside the width and height, so an article is as large
// as the preset's page. The zero @page margin replaces the template's 22mm, which would otherwise
// shrink the printable area below that size.
std::string virtual_page_style(const PagePreset& preset)
{
    return fmt::format(
        ".virtual-page{{box-sizing:border-box;width:{0}px;min-height:{1}px;padding:{2}px;position:relative;"
        "break-before:page;border:1px solid #ddd;margin:20px auto}}.virtual-page header{{position:absolute;"
        "top:30px;left:{2}px}}.virtual-page footer{{position:absolute;bottom:30px;left:{2}px}}.virtual-page "
        "p{{margin:0 0 12pt}}.page-document-title{{position:absolute;top:50px;left:83px;font-size:16px;"
        "line-height:1.2;margin:0}}.virtual-page[data-overflow]{{min-height:{1}px}}@media print{{body{{padding:0}}"
        ".virtual-page{{margin:0;border:0}}section>h1{{break-after:page}}}}@page{{size:{3};margin:0}}",
        format_css_number(preset.geometry.width), format_css_number(preset.geometry.height),
        format_css_number(preset.geometry.padding), preset.css_size);
}

// Empty text gives an element without children, so each page keeps its header and footer elements
// even when they have nothing to show.
core::HtmlNode running_element(std::string name, const std::string& text,
    std::vector<std::pair<std::string, std::string>> attributes = {})
{
    if (text.empty())
        return html::element(std::move(name), std::move(attributes));
    return html::element(std::move(name), std::move(attributes), { html::text(text) });
}

// With virtual pages the notes get a page of their own after the document's last one: listed
// after the pages they would print on a sheet that is not a virtual page.
core::HtmlNode notes_page(const ExportDocument& document, const ExportedDocument& exported,
    const std::optional<core::PublicationLayout>& layout, std::uint64_t number)
{
    std::vector<core::HtmlNode> items;
    for (const core::Note& note : exported.notes)
        items.push_back(running_element("li", note.text));
    // Items and notes share their order, so one index serves both. The id must keep the form
    // "note-" plus the note's id, the target that number_note_references links to.
    for (std::size_t i = 0; i < items.size(); ++i)
        std::get<core::HtmlElement>(items[i]).attributes.push_back({ "id", "note-" + exported.notes[i].id });
    core::HtmlNode aside = html::element("aside", { { "aria-label", "Publication notes" } },
        { html::element("h2", {}, { html::text("Notes") }), html::element("ol", {}, std::move(items)) });
    std::string header = layout ? expand_page_text(layout->header, document, exported, layout, number) : "";
    std::string footer = layout ? expand_page_text(layout->footer, document, exported, layout, number) : "";
    return html::element("article", { { "class", "virtual-page" }, { "data-page", std::to_string(number) } },
        { running_element("header", header), std::move(aside), running_element("footer", footer) });
}

// Renders one article per page from paginate_document, then adds the notes page if there are
// notes. The title goes on page 1 and is positioned absolutely, so it takes no room in the flow.
std::vector<core::HtmlNode> virtual_pages(const ExportDocument& document, const ExportedDocument& exported,
    const std::optional<core::PublicationLayout>& layout, const PagePreset& preset)
{
    std::vector<core::HtmlNode> articles;
    for (const PublicationPage& page : paginate_document(exported.body, preset.geometry)) {
        std::vector<std::pair<std::string, std::string>> attributes { { "class", "virtual-page" },
            { "data-page", std::to_string(page.number) } };
        if (page.overflow)
            attributes.emplace_back("data-overflow", "true");
        // suppress_first empties the header and footer of page 1 but leaves both elements in
        // place. Without a layout they are empty on every page here.
        bool running = layout && !(page.number == 1 && layout->suppress_first);
        std::string header = running
            ? expand_page_text(layout->header, document, exported, layout, page.number)
            : std::string();
        std::string footer = running
            ? expand_page_text(layout->footer, document, exported, layout, page.number)
            : std::string();
        std::vector<core::HtmlNode> children;
        children.push_back(running_element("header", header));
        if (page.number == 1)
            children.push_back(running_element("h1", exported.title, { { "class", "page-document-title" } }));
        // Page content is rendered node by node, each wrapped in its own marks.
        for (const ExportNode& node : page.nodes)
            children.push_back(render_node_with_marks(node));
        children.push_back(running_element("footer", footer));
        articles.push_back(html::element("article", std::move(attributes), std::move(children)));
    }
    // One article was added per page, so after 5 pages the notes page is number 6.
    if (!exported.notes.empty())
        articles.push_back(notes_page(document, exported, layout, articles.size() + 1));
    return articles;
}

// The flowing counterpart of notes_page, built as text because it is appended to an already
// serialised body. Ids and texts are therefore escaped here, and the ids have to match the same
// link targets.
std::string notes_text(const std::vector<core::Note>& notes)
{
    if (notes.empty())
        return {};
    std::string items;
    for (const core::Note& note : notes)
        items += "<li id=\"note-" + escape_for_html(note.id) + "\">" + escape_for_html(note.text) + "</li>";
    return "<aside aria-label=\"Publication notes\"><h2>Notes</h2><ol>" + items + "</ol></aside>";
}

}

// A document's own layout replaces the publication's as a whole; the two are not merged field by
// field.
std::optional<core::PublicationLayout> governing_layout(const ExportDocument& document, const ExportedDocument& exported)
{
    if (exported.layout)
        return exported.layout;
    return document.publication;
}

// Quotes are escaped too, so the result can stand inside a quoted attribute as well as in text.
std::string escape_for_html(std::string_view text)
{
    return core::escape_html_specials(text, core::HtmlQuotes::Escaped);
}

// The number is the note's position in the list, counted from 1, so references to the same note
// share a number wherever they stand. The search stops at the first matching id, and an id without
// a match shows 0.
void number_note_references(std::vector<core::HtmlNode>& nodes, const std::vector<core::Note>& notes)
{
    for (core::HtmlNode& node : nodes) {
        if (!html::is_element(node))
            continue;
        auto id = html::attribute(node, "data-note-id");
        // An element without a note id is searched for references deeper down; a reference itself
        // is not, since its content is about to be replaced.
        if (!id) {
            number_note_references(html::children_of(node), notes);
            continue;
        }
        std::size_t number = 0;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (notes[i].id == *id) {
                number = i + 1;
                break;
            }
        }
        std::vector<core::HtmlNode> link;
        link.push_back(html::element("a", { { "href", "#note-" + *id } }, { html::text(std::to_string(number)) }));
        // Replaces the placeholder content but keeps the element, so the link stays superscript.
        html::children_of(node) = std::move(link);
    }
}

Result<std::string> build_publication_html(
    const ExportDocument& document, bool use_page_boundaries, std::string_view page_preset)
{
    // Checked before any rendering and in flowing form too, where the preset is otherwise unused.
    std::optional<PagePreset> preset = find_page_preset(page_preset);
    if (!preset)
        return fail(std::string(UNKNOWN_PRESET));
    std::vector<std::string> page_rules;
    std::vector<std::string> sections;
    for (std::size_t index = 0; index < document.documents.size(); ++index) {
        const ExportedDocument& exported = document.documents[index];
        std::optional<core::PublicationLayout> layout = governing_layout(document, exported);
        if (layout) {
            // The index ties the rule to its section: document 0 gets @page section0 and
            // .publication-0{page:section0}, matching the class written below. These rules enter
            // the style sheet in flowing form only.
            page_rules.push_back(fmt::format("@page section{0}{{@top-center{{content:{1}}}@bottom-center{{content:{2}}}}} "
                                             ".publication-{0}{{page:section{0}}}",
                index, expand_page_placeholders(layout->header, document, exported, *layout),
                expand_page_placeholders(layout->footer, document, exported, *layout)));
            if (layout->suppress_first)
                page_rules.push_back(fmt::format(
                    "@page section{0}:first{{@top-center{{content:none}}@bottom-center{{content:none}}}}", index));
        }
        std::vector<core::HtmlNode> body;
        if (use_page_boundaries)
            body = virtual_pages(document, exported, layout, *preset);
        else
            body = render_export_nodes(exported.body.children);
        // Has to run before the body is serialised, because it edits the node tree.
        number_note_references(body, exported.notes);
        // Virtual pages already carry the title and the notes inside their articles, so adding
        // them here would print them twice.
        std::string title = use_page_boundaries ? std::string() : "<h1>" + escape_for_html(exported.title) + "</h1>";
        std::string notes = use_page_boundaries ? std::string() : notes_text(exported.notes);
        sections.push_back(fmt::format("<section class=\"publication-{0}\">{1}{2}{3}</section>", index, title,
            html::serialize(body), notes));
    }
    std::string width = use_page_boundaries ? format_css_number(preset->geometry.width) + "px" : "44rem";
    std::string extra = use_page_boundaries ? virtual_page_style(*preset) : join(page_rules, "\n");
    return page_template(escape_for_html(document.title), width, extra, join(sections, "\n"));
}

}
