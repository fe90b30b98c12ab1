/*
 * Reads inline HTML nodes into a text unit of styled runs and writes such a unit back as HTML.
 * Reading is recursive: an element copies the style around it, adds its own link or mark and
 * passes the copy to its children, so nesting flattens into runs. Writing goes the other way,
 * walking the runs in order with a stack of open elements and changing only what differs between
 * neighbours. Note anchors become marker text whose style carries the note id.
 */
#include "document/inline_html.hpp"

#include "core/block_html.hpp"
#include "core/ids.hpp"
#include "core/sanitize.hpp"

#include <array>
#include <utility>

namespace mirefold::document {

namespace {


void set_marks(TextStyle& style, InlineMarks bits)
{
    style.marks = static_cast<InlineMarks>(style.marks | bits);
}

// Subscript and superscript exclude each other, so the innermost element wins: text in a sup
// inside a sub is only superscript.
void set_script(TextStyle& style, InlineMarks script)
{
    style.marks = static_cast<InlineMarks>(style.marks & ~(MARK_SUBSCRIPT | MARK_SUPERSCRIPT));
    set_marks(style, script);
}

// Without a target, or with one that safe_link_href refuses, the style stays as it was: the text
// is kept, and a link from an outer element still applies. An accepted link replaces the outer one
// together with its title.
void read_link(const core::HtmlElement& element, TextStyle& style)
{
    auto href = core::find_attribute_value(element, "href");
    if (!href)
        return;
    auto accepted = core::safe_link_href(*href);
    if (!accepted)
        return;
    InlineLink link { std::move(*accepted), std::nullopt };
    if (auto title = core::find_attribute_value(element, "title"))
        link.title = std::string(*title);
    style.link = std::move(link);
}

// A note anchor stands for its note whatever it holds: one marker, the children not read.
void push_note_marker(std::string_view note_id, const TextStyle& style, TextUnit& unit)
{
    TextStyle marker;
    marker.link = style.link;
    marker.marks = style.marks;
    marker.note_id = std::string(note_id);
    push_styled_text(unit, NOTE_MARKER, marker);
}

// An element with no branch here adds no style, but its children are still read, so its text
// survives. Styling goes into a copy, which keeps it from reaching the siblings that follow.
void collect_element(const core::HtmlElement& element, const TextStyle& style, TextUnit& unit)
{
    const std::string& name = element.name;
    TextStyle child = style;
    if (name == "a")
        read_link(element, child);
    else if (name == "b" || name == "strong")
        set_marks(child, MARK_BOLD);
    else if (name == "i" || name == "em")
        set_marks(child, MARK_ITALIC);
    else if (name == "s" || name == "strike" || name == "del")
        set_marks(child, MARK_STRIKETHROUGH);
    else if (name == "u")
        set_marks(child, MARK_UNDERLINE);
    else if (name == "code")
        set_marks(child, MARK_CODE);
    else if (name == "sub")
        set_script(child, MARK_SUBSCRIPT);
    else if (name == "sup") {
        // Only an id a note can have makes an anchor: the store drops any other (a damaged or
        // foreign file's), which leaves a plain superscript of what the element holds. Read as a
        // marker, its text would be replaced by the dagger at the paragraph's first edit.
        if (auto note_id = core::find_attribute_value(element, "data-note-id"); note_id && core::is_valid_id(*note_id)) {
            // Passes the surrounding style without a superscript mark: the writer makes the sup
            // element from the note id, and a mark would wrap it in a second one.
            push_note_marker(*note_id, style, unit);
            return;
        }
        set_script(child, MARK_SUPERSCRIPT);
    } else if (name == "br") {
        push_styled_text(unit, "\n", style);
        return;
    }
    collect_inline_runs(element.children, child, unit);
}

// One entry of the writer's stack of open elements: a link or one mark.
struct OpenEntry {
    // An entry holds either a link with mark 0 or a single mark bit with no link. Equality covers
    // the link's target and title, so neighbouring links that differ only in title are closed and
    // reopened.
    std::optional<InlineLink> link;
    InlineMarks mark = 0;

    bool operator==(const OpenEntry&) const = default;
};

// The order is the nesting order, outermost first. Since it is fixed, runs with the same marks
// give the same sequence of entries, which the comparison of prefixes in inline_runs_to_html
// depends on.
constexpr std::array<std::pair<InlineMarks, std::string_view>, 7> MARK_TAGS = { {
    { MARK_ITALIC, "em" },
    { MARK_BOLD, "strong" },
    { MARK_CODE, "code" },
    { MARK_UNDERLINE, "u" },
    { MARK_STRIKETHROUGH, "s" },
    { MARK_SUBSCRIPT, "sub" },
    { MARK_SUPERSCRIPT, "sup" },
} };

std::string_view mark_tag(InlineMarks mark)
{
    for (auto const& [bit, tag] : MARK_TAGS)
        if (bit == mark)
            return tag;
    return {};
}

// The link comes first and so is outermost: a mark that changes in the middle of a link does not
// split the link in two.
std::vector<OpenEntry> wanted_entries(const TextStyle& style)
{
    std::vector<OpenEntry> wanted;
    if (style.link)
        wanted.push_back({ style.link, 0 });
    for (auto const& [bit, tag] : MARK_TAGS)
        if (style.marks & bit)
            wanted.push_back({ std::nullopt, bit });
    return wanted;
}

void write_close(const OpenEntry& entry, std::string& out)
{
    if (entry.link) {
        out += "</a>";
        return;
    }
    out += "</";
    out += mark_tag(entry.mark);
    out += '>';
}

void write_open(const OpenEntry& entry, std::string& out)
{
    if (entry.link) {
        out += "<a href=\"";
        core::escape_html_attribute(entry.link->href, out);
        out += '"';
        if (entry.link->title) {
            out += " title=\"";
            core::escape_html_attribute(*entry.link->title, out);
            out += '"';
        }
        out += '>';
        return;
    }
    out += '<';
    out += mark_tag(entry.mark);
    out += '>';
}

// Turns the newlines that stand for br elements back into them: "a\nb" gives a, a br and b. The
// text after the last newline is written once the loop ends.
void write_text_slice(std::string_view slice, std::string& out)
{
    std::size_t start = 0;
    for (std::size_t nl; (nl = slice.find('\n', start)) != std::string_view::npos; start = nl + 1) {
        core::escape_html_text(slice.substr(start, nl - start), out);
        out += "<br>";
    }
    core::escape_html_text(slice.substr(start), out);
}

// A run may hold several markers of the same note, and each gives its own anchor; other text in
// the run is escaped and kept. The dagger is only for display, since reading an anchor with a
// valid id takes the id and ignores the content.
void write_marker_slice(std::string_view slice, const std::string& note_id, std::string& out)
{
    std::size_t start = 0;
    for (std::size_t at; (at = slice.find(NOTE_MARKER, start)) != std::string_view::npos; start = at + NOTE_MARKER.size()) {
        core::escape_html_text(slice.substr(start, at - start), out);
        out += "<sup data-note-id=\"";
        core::escape_html_attribute(note_id, out);
        out += "\">\xE2\x80\xA0</sup>";
    }
    core::escape_html_text(slice.substr(start), out);
}

}

// Appends to the unit in document order; nodes that are neither text nor elements are passed over.
void collect_inline_runs(const core::HtmlNodes& nodes, const TextStyle& style, TextUnit& unit)
{
    for (auto const& node : nodes) {
        if (auto* text = node.text())
            push_styled_text(unit, text->text, style);
        else if (auto* element = node.element())
            collect_element(*element, style, unit);
    }
}

TextUnit inline_nodes_to_unit(const core::HtmlNodes& nodes)
{
    TextUnit unit;
    collect_inline_runs(nodes, TextStyle {}, unit);
    // Done once over the finished unit, because the recursion pushes its pieces one at a time.
    normalize_runs(unit);
    return unit;
}

// An italic "a" followed by an italic and bold "b" shares the em entry, so only strong is opened
// between them. If "a" is bold instead, the prefixes differ at once (strong against em, strong),
// so strong is closed before em and strong are opened.
std::string inline_runs_to_html(const TextUnit& unit)
{
    std::string out;
    std::vector<OpenEntry> open;
    std::size_t position = 0;
    for (auto const& run : unit.runs) {
        std::vector<OpenEntry> wanted = wanted_entries(run.style);
        std::size_t common = 0;
        while (common < open.size() && common < wanted.size() && open[common] == wanted[common])
            ++common;
        // Closing from the top of the stack keeps the tags properly nested; what remains open is
        // exactly the shared prefix.
        while (open.size() > common) {
            write_close(open.back(), out);
            open.pop_back();
        }
        for (std::size_t i = common; i < wanted.size(); ++i) {
            write_open(wanted[i], out);
            open.push_back(wanted[i]);
        }
        // Run lengths count bytes of the text. The start is clamped because substr throws when it
        // lies past the end, while a length that reaches too far is simply cut.
        std::string_view slice = std::string_view(unit.text).substr(std::min<std::size_t>(position, unit.text.size()), run.len);
        if (run.style.note_id)
            write_marker_slice(slice, *run.style.note_id, out);
        else
            write_text_slice(slice, out);
        position += run.len;
    }
    // The last run's elements are still open here, as the loop closes them only when a later run
    // differs.
    while (!open.empty()) {
        write_close(open.back(), out);
        open.pop_back();
    }
    return out;
}

}
