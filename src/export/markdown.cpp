// The Markdown export: escaping, code spans and blocks, links, notes, and the HTML kept for what
// Markdown cannot say. The block walk it shares with the plain-text export is in text.cpp.
#include "export/markdown.hpp"

#include "export/parse.hpp"
#include "export/render.hpp"
#include "export/text.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"

#include <algorithm>

namespace mirefold::exporter {

namespace {

// A reader ends a line at a carriage return too, where no quotation, list or note indentation
// follows it; every line end is written as a line feed so that what follows stays inside them.
std::string unify_line_ends(std::string_view text)
{
    return replace_all(replace_all(text, "\r\n", "\n"), "\r", "\n");
}

std::size_t longest_backtick_run(std::string_view text)
{
    std::size_t longest = 0;
    std::size_t run = 0;
    for (char c : text) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

bool has_line_break(const ExportNode& node)
{
    if (node.kind == NodeKind::HardBreak)
        return true;
    if (node.kind == NodeKind::Text && node.text.find_first_of("\r\n") != std::string::npos)
        return true;
    return std::ranges::any_of(node.children, has_line_break);
}

std::string encode_link_target(std::string_view href)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    std::size_t pos = 0;
    while (pos < href.size()) {
        std::size_t start = pos;
        char32_t c = core::decode_utf8(href, pos);
        if (is_ecma_space(c) || c == '<' || c == '>' || c == '\\') {
            for (std::size_t i = start; i < pos; ++i) {
                auto byte = static_cast<unsigned char>(href[i]);
                out += '%';
                out += HEX[byte >> 4];
                out += HEX[byte & 0xF];
            }
        } else {
            out += href.substr(start, pos - start);
        }
    }
    return out;
}

// Emphasis delimiters only work against non-blank text: "* a*" is a list item, not emphasis. So
// blanks at either end stay outside them, and a blank-only text gets none.
std::string delimit(const std::string& text, std::string_view delimiter)
{
    constexpr std::string_view BLANKS = " \t\n";
    std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string::npos)
        return text;
    std::size_t last = text.find_last_not_of(BLANKS) + 1;
    return text.substr(0, first) + std::string(delimiter) + text.substr(first, last - first) + std::string(delimiter)
        + text.substr(last);
}

// A reader turns each line ending inside a code span into a space; written as spaces they cannot
// leave an empty line or a block marker at the start of a line, which would end the span early
// and let the rest of the code be read as Markdown.
std::string code_span(std::string_view text)
{
    std::string raw = replace_all(replace_all(replace_all(text, "\r\n", " "), "\r", " "), "\n", " ");
    std::string fence(longest_backtick_run(raw) + 1, '`');
    bool pad = !raw.empty()
        && (raw.front() == ' ' || raw.front() == '`' || raw.back() == ' ' || raw.back() == '`');
    std::string space = pad ? " " : "";
    return fence + space + raw + space + fence;
}

// Note ids of the usual form are written as they are; any other id is escaped so that it can
// neither close the label nor carry markup.
std::string markdown_note_label(std::string_view id)
{
    bool plain = std::ranges::all_of(id, [](char c) {
        return core::is_ascii_alnum(c) || c == '_' || c == '-';
    });
    if (plain)
        return std::string(id);
    std::string label = escape_markdown(id);
    std::ranges::replace_if(label, [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    return label;
}

// To a reader without notes "[^id]: text" is a link definition whenever the text reads as a
// target, and the note's marker in the body then links to it, with whatever the reader decodes the
// target to. An empty span in front of the text stops that for every text: a target that starts
// with "<" ends at the first ">" and may only be followed by blanks or a title, and "</span>"
// follows at once.
// Unlike a comment it cannot start an HTML block either, which a reader with notes would write
// out raw; both kinds of reader show it as nothing.
constexpr std::string_view NOTE_TEXT_LEAD = "<span></span>";

std::string markdown_note(const core::Note& note)
{
    std::vector<std::string> lines = split_lines(escape_markdown(unify_line_ends(note.text)));
    for (std::string& line : lines)
        line = markdown_protect_leading_blank(std::move(line));
    return "[^" + markdown_note_label(note.id) + "]: " + std::string(NOTE_TEXT_LEAD) + join(lines, "\n    ");
}

std::string one_line(std::string_view text)
{
    std::string out(text);
    std::ranges::replace_if(out, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return out;
}

}

// Inline HTML for what Markdown cannot say. Line feeds and carriage returns (which a reader also
// ends a line at) are written as character references: an empty line would end the HTML block and
// let the rest be read as Markdown (an indented line as code, a bracketed text as a link), and
// indentation added under list markers would leak into preformatted text.
std::string markdown_html_fallback(const ExportNode& node)
{
    return replace_all(replace_all(html::serialize({ render_node_with_marks(node) }), "\n", "&#10;"), "\r", "&#13;");
}

// A line that starts with blanks would become indented code (four columns) or lose them; its
// first blank is written as a character reference, which Markdown reads back as that blank.
std::string markdown_protect_leading_blank(std::string text)
{
    if (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
        text.replace(0, 1, text[0] == ' ' ? "&#32;" : "&#9;");
    return text;
}

// Code as an indented block: four spaces before every line, empty ones included. A reader without
// fenced code reads a fence as text and the code's lines after an empty one as Markdown, raw HTML
// included; indented lines are code to every reader, and inside them nothing is markup.
std::string markdown_indented_code(std::string_view text)
{
    std::vector<std::string> lines = split_lines(unify_line_ends(text));
    for (std::string& line : lines)
        line.insert(0, "    ");
    return join(lines, "\n");
}

bool markdown_holds_code_block(const ExportNode& node)
{
    return std::ranges::any_of(node.children, [](const ExportNode& child) {
        return child.kind == NodeKind::CodeBlock || markdown_holds_code_block(child);
    });
}

// An ordered list's numbers can be written as Markdown only when they count up by one from a
// start that is not negative; any other numbering keeps its values as HTML.
bool markdown_numbers_expressible(const ExportNode& list)
{
    if (list.start < 0)
        return false;
    for (std::size_t i = 0; i < list.children.size(); ++i) {
        const auto& value = list.children[i].value;
        if (value && *value != list.start + static_cast<std::int64_t>(i))
            return false;
    }
    return true;
}

// A styled paragraph or heading has no Markdown form, and a heading line cannot hold a line break.
bool markdown_needs_html(const ExportNode& text_block)
{
    return text_block.style || (text_block.kind == NodeKind::Heading && has_line_break(text_block));
}

std::string render_markdown_inline(const ExportNode& node)
{
    if (node.kind == NodeKind::NoteRef)
        return "[^" + markdown_note_label(node.note_id) + "]";
    if (node.kind == NodeKind::HardBreak)
        return "  \n";
    std::string current = replace_all(escape_markdown(node.text), "\n", "  \n");
    for (const Mark& mark : node.marks) {
        switch (mark.kind) {
        case MarkKind::Link: current = "[" + current + "](<" + encode_link_target(mark.href) + ">)"; break;
        case MarkKind::Em: current = delimit(current, "*"); break;
        case MarkKind::Strong: current = delimit(current, "**"); break;
        case MarkKind::Code: current = code_span(node.text); break;
        case MarkKind::Underline: current = "<u>" + current + "</u>"; break;
        case MarkKind::Strike: current = "<s>" + current + "</s>"; break;
        case MarkKind::Sub: current = "<sub>" + current + "</sub>"; break;
        case MarkKind::Sup: current = "<sup>" + current + "</sup>"; break;
        }
    }
    return current;
}

std::string escape_markdown(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        bool punctuation = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60)
            || (c >= 0x7B && c <= 0x7E);
        if (punctuation)
            out += '\\';
        out += c;
    }
    return out;
}

std::string export_markdown(const ExportDocument& document)
{
    std::vector<std::string> texts;
    for (const ExportedDocument& exported : document.documents) {
        std::vector<std::string> notes;
        for (const core::Note& note : exported.notes)
            notes.push_back(markdown_note(note));
        texts.push_back("# " + escape_markdown(one_line(exported.title)) + "\n\n"
            + render_block_text(exported.body, true) + "\n\n" + join(notes, "\n\n"));
    }
    return join(texts, "\n\n") + "\n";
}

}
