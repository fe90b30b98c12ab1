/*
 * Finds, adds, renames and prunes the `data-note-id` anchors in block markup. Listing is a
 * hand-written scan over views of the stored text, while attaching to a table and pruning go
 * through parsed nodes that are serialized back. Pruning carries one context through the blocks in
 * order, so which anchor of a note counts as the first is settled across the whole file, and the
 * notes gathered there become the file's list.
 */
#include "core/notes.hpp"

#include "core/block_html.hpp"
#include "core/chars.hpp"
#include "core/derived_text.hpp"
#include "core/ids.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <string_view>

namespace mirefold::core {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool is_id_run(std::string_view value)
{
    if (value.empty())
        return false;
    for (char c : value)
        if (!is_id_char(c))
            return false;
    return true;
}

bool equals_lower(std::string_view text, std::string_view lower_word)
{
    // Equal lengths keep the index within both texts. Only `text` is folded, so `lower_word` has
    // to be lower case already.
    if (text.size() != lower_word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (ascii_lower(text[i]) != lower_word[i])
            return false;
    return true;
}

// Elements whose content the HTML tokenizer reads as text up to the matching end tag.
bool is_raw_text_element(std::string_view name)
{
    static constexpr std::array<std::string_view, 9> NAMES { "script", "style", "xmp", "iframe", "noembed",
        "noframes", "noscript", "textarea", "title" };
    for (auto n : NAMES)
        if (equals_lower(name, n))
            return true;
    return false;
}

// Position of the end tag "</name" that closes raw text, or the end of the text.
std::size_t find_raw_text_end(std::string_view html, std::size_t pos, std::string_view name)
{
    while ((pos = html.find("</", pos)) != std::string_view::npos) {
        // For "</style>" at 10 this is 10 + 2 + 5 = 17, the index of the ">".
        std::size_t after = pos + 2 + name.size();
        // The name must end here: "</styles>" does not close a style element, while a name that
        // runs up to the end of the text does count. The size tests come first so that
        // `html[after]` is read only inside the text.
        if (after <= html.size() && equals_lower(html.substr(pos + 2, name.size()), name)
            && (after == html.size() || is_space(html[after]) || html[after] == '/' || html[after] == '>'))
            return pos;
        pos += 2;
    }
    return html.size();
}

std::size_t skip_to_after(std::string_view html, std::size_t pos, std::string_view end)
{
    std::size_t found = html.find(end, pos);
    return found == std::string_view::npos ? html.size() : found + end.size();
}

std::size_t skip_comment(std::string_view html, std::size_t lt)
{
    // The caller has matched "<!--", so `p` is at most the size and substr cannot throw. The two
    // tests that follow take the short forms: "<!-->" ends at 5 and "<!--->" at 6.
    std::size_t p = lt + 4;
    if (html.substr(p, 1) == ">")
        return p + 1;
    if (html.substr(p, 2) == "->")
        return p + 2;
    while (p < html.size()) {
        std::size_t dash = html.find("--", p);
        if (dash == std::string_view::npos)
            return html.size();
        if (html.substr(dash + 2, 1) == ">")
            return dash + 3;
        if (html.substr(dash + 2, 2) == "!>")
            return dash + 4;
        // Steps by one, not two, since pairs of dashes may overlap: in "a--->" the pair at 1 is
        // followed by "-", and the pair at 2 by ">".
        p = dash + 1;
    }
    return html.size();
}

// Reads one tag from just after "<" (and the "/" of an end tag). Appends the anchor of a start tag
// to `out` only when the tag is closed by ">", as the tokenizer drops a tag cut off by the end of
// the text. Returns the position after the tag, and the tag name in `name`.
std::size_t scan_tag(std::string_view html, std::size_t p, bool end_tag, std::string_view& name,
    std::string_view block_id, std::vector<NoteAnchor>& out)
{
    const std::size_t n = html.size();
    const std::size_t name_start = p;
    while (p < n && !is_space(html[p]) && html[p] != '/' && html[p] != '>')
        ++p;
    name = html.substr(name_start, p - name_start);
    std::string_view anchor;
    bool seen_anchor_attribute = false;
    while (true) {
        while (p < n && (is_space(html[p]) || html[p] == '/'))
            ++p;
        if (p >= n)
            return n;
        if (html[p] == '>')
            break;
        // The first character is taken whatever it is, so a stray "=" starts a name and the outer
        // loop moves forward on each turn.
        const std::size_t attr_start = p++;
        while (p < n && !is_space(html[p]) && html[p] != '/' && html[p] != '>' && html[p] != '=')
            ++p;
        const std::string_view attr = html.substr(attr_start, p - attr_start);
        while (p < n && is_space(html[p]))
            ++p;
        bool quoted = false;
        std::string_view value;
        if (p < n && html[p] == '=') {
            ++p;
            while (p < n && is_space(html[p]))
                ++p;
            if (p < n && (html[p] == '"' || html[p] == '\'')) {
                const std::size_t close = html.find(html[p], p + 1);
                // With no closing quote the tag runs to the end of the text, and returning here
                // skips the push below, so its anchor is not reported.
                if (close == std::string_view::npos)
                    return n;
                value = html.substr(p + 1, close - p - 1);
                quoted = true;
                p = close + 1;
            } else {
                const std::size_t value_start = p;
                while (p < n && !is_space(html[p]) && html[p] != '>')
                    ++p;
                value = html.substr(value_start, p - value_start);
            }
        }
        // A repeated attribute is dropped by the parser: only the first one names the note.
        if (attr == "data-note-id" && !seen_anchor_attribute) {
            // Set before the value is checked, so a rejected first value still hides a later one:
            // `data-note-id="" data-note-id="n1"` yields no anchor.
            seen_anchor_attribute = true;
            if (quoted && is_id_run(value))
                anchor = value;
        }
    }
    if (!end_tag && !anchor.empty())
        out.push_back(NoteAnchor { std::string(anchor), std::string(block_id) });
    return p + 1;
}

void scan_block(std::string_view html, std::string_view block_id, std::vector<NoteAnchor>& out)
{
    const std::size_t n = html.size();
    std::size_t pos = 0;
    while ((pos = html.find('<', pos)) != std::string_view::npos) {
        const std::size_t lt = pos;
        std::size_t p = lt + 1;
        if (p < n && html[p] == '!') {
            // A declaration such as a doctype ends at the first ">", but a comment may hold ">"
            // and whole tags, which must not be read as anchors.
            pos = html.substr(lt, 4) == "<!--" ? skip_comment(html, lt) : skip_to_after(html, p, ">");
            continue;
        }
        if (p < n && html[p] == '?') {
            pos = skip_to_after(html, p, ">");
            continue;
        }
        const bool end_tag = p < n && html[p] == '/';
        if (end_tag) {
            ++p;
            if (p < n && html[p] == '>') {
                pos = p + 1;
                continue;
            }
            if (p < n && !is_ascii_letter(html[p])) {
                pos = skip_to_after(html, p, ">");
                continue;
            }
        }
        // A lone "<", as in "a < b", is text: the search resumes one character later.
        if (p >= n || !is_ascii_letter(html[p])) {
            pos = lt + 1;
            continue;
        }
        std::string_view name;
        pos = scan_tag(html, p, end_tag, name, block_id, out);
        // The position found is that of the end tag's "<", so the next turn scans it as a tag.
        // Without this jump, an anchor written inside a script or title would be listed.
        if (!end_tag && pos < n && is_raw_text_element(name))
            pos = find_raw_text_end(html, pos, name);
    }
}

}

bool mentions_note_anchor(std::string_view html)
{
    // glibc's memmem skips through text far faster than a search that stops at every "d".
    static constexpr std::string_view NEEDLE = "data-note-id";
    return memmem(html.data(), html.size(), NEEDLE.data(), NEEDLE.size()) != nullptr;
}

std::vector<NoteAnchor> note_anchor_ids(const std::vector<Block>& blocks)
{
    std::vector<NoteAnchor> anchors;
    for (auto const& block : blocks) {
        // Most blocks carry no anchor at all; skip them without scanning their markup.
        if (!mentions_note_anchor(block.html))
            continue;
        scan_block(block.html, block.id, anchors);
    }
    return anchors;
}


namespace {

constexpr std::string_view ANCHOR_ATTRIBUTE = "data-note-id=";

bool is_quote(char c) { return c == '"' || c == '\''; }

// Length of the run of id characters starting at `pos`.
std::size_t id_run(std::string_view text, std::size_t pos)
{
    std::size_t end = pos;
    while (end < text.size() && is_id_char(text[end]))
        ++end;
    return end - pos;
}

void find_last_cell(const HtmlNodes& nodes, std::vector<std::size_t>& path, std::optional<std::vector<std::size_t>>& found)
{
    // `found` is overwritten at each cell met, so the last one in document order wins, a nested
    // cell after its outer one. Indexes count text nodes too. For a row at index 0 holding just
    // two cells, {0, 0} is stored and then replaced by {0, 1}.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const HtmlElement* e = nodes[i].element();
        if (!e)
            continue;
        path.push_back(i);
        if (e->name == "td" || e->name == "th")
            found = path;
        find_last_cell(e->children, path, found);
        path.pop_back();
    }
}

}

std::string note_anchor_markup(std::string_view note_id)
{
    std::string markup = "<sup data-note-id=\"";
    markup += note_id;
    markup += "\">\u2020</sup>";
    return markup;
}

std::optional<std::vector<std::size_t>> find_table_cell_path(const HtmlNodes& nodes)
{
    std::vector<std::size_t> path;
    std::optional<std::vector<std::size_t>> found;
    find_last_cell(nodes, path, found);
    return found;
}

Status attach_note_anchor(Block& block, std::string_view note_id)
{
    if (block.tag != "table") {
        block.html += note_anchor_markup(note_id);
        return {};
    }
    HtmlNodes nodes = parse_table_fragment(block.html);
    auto path = find_table_cell_path(nodes);
    if (!path)
        return fail("Add a table cell before attaching a note.");
    HtmlNodes* level = &nodes;
    HtmlElement* cell = nullptr;
    // The path holds at least one index and each one names an element, so `cell` is set and not
    // null when the loop ends.
    for (std::size_t index : *path) {
        cell = (*level)[index].element();
        level = &cell->children;
    }
    HtmlElement sup{"sup", {}, {}, true};
    set_attribute_value(sup, "data-note-id", note_id);
    sup.children.push_back(HtmlText{"\u2020"});
    HtmlElement paragraph{"p", {}, {}, true};
    paragraph.children.push_back(std::move(sup));
    cell->children.push_back(std::move(paragraph));
    block.html = serialize_html_nodes(nodes);
    return {};
}

bool filter_note_anchor_node(NotePruneContext& context, HtmlNode& node)
{
    HtmlElement* e = node.element();
    if (!e)
        return true;
    auto anchor = find_attribute_value(*e, "data-note-id");
    if (!anchor) {
        retain_html_nodes(e->children, context);
        return true;
    }
    auto found = context.notes.find(std::string(*anchor));
    // Returning false drops the element with its whole subtree, text included. This meets an id
    // with no note and an anchor on something other than a sup.
    if (found == context.notes.end() || e->name != "sup")
        return false;
    const Note& note = found->second;
    Note copy = note;
    // The first anchor of a note keeps the id and later ones get a copy. With two anchors on "n1",
    // the first stays "n1" and the second takes a fresh id, with the same kind and text.
    if (context.met.contains(found->first))
        copy = Note{context.fresh_id(), note.kind, note.text};
    // The original id is recorded, not the fresh one, so a third anchor of the note is also seen
    // as a repeat.
    context.met.insert(found->first);
    set_attribute_value(*e, "data-note-id", copy.id);
    // Collected before the children are visited, so an outer anchor's note precedes those nested
    // in it.
    context.kept.push_back(std::move(copy));
    retain_html_nodes(e->children, context);
    return true;
}

void retain_html_nodes(HtmlNodes& nodes, NotePruneContext& context)
{
    HtmlNodes kept;
    kept.reserve(nodes.size());
    for (HtmlNode& node : nodes)
        if (filter_note_anchor_node(context, node))
            kept.push_back(std::move(node));
    nodes = std::move(kept);
}

namespace {

void collect_carriers(const HtmlNodes& nodes, std::vector<std::pair<std::string, bool>>& carriers)
{
    for (const HtmlNode& node : nodes) {
        const HtmlElement* e = node.element();
        if (!e)
            continue;
        if (auto anchor = find_attribute_value(*e, "data-note-id"))
            carriers.emplace_back(std::string(*anchor), e->name == "sup");
        collect_carriers(e->children, carriers);
    }
}

// When every carrier is a sup naming a note of the file not met before, the filter keeps every
// node as it is: the block becomes its parsed markup written back, and its notes are kept in order.
bool keep_every_carrier(NotePruneContext& context, const ParsedNoteCarriers& parsed)
{
    // Holds views into `parsed.carriers`, which outlives it. It catches a repeat inside this
    // block: for "n1", "n1" the second insert fails and the full filter takes over.
    std::unordered_set<std::string_view> in_block;
    for (auto const& [id, is_sup] : parsed.carriers)
        if (!is_sup || !context.notes.contains(id) || context.met.contains(id) || !in_block.insert(id).second)
            return false;
    // The context changes only once every carrier has passed, so a false result leaves it as it
    // was for the full filter.
    for (auto const& [id, is_sup] : parsed.carriers) {
        context.met.insert(id);
        context.kept.push_back(context.notes.at(id));
    }
    return true;
}

HtmlNodes parse_block_markup(std::string_view html, bool table)
{
    return table ? parse_table_fragment(html) : parse_html_fragment(html);
}

}

std::optional<ParsedNoteCarriers> parse_note_carriers(const std::string& html, bool table)
{
    if (!mentions_note_anchor(html))
        return std::nullopt;
    const HtmlNodes nodes = parse_block_markup(html, table);
    ParsedNoteCarriers parsed;
    collect_carriers(nodes, parsed.carriers);
    if (std::string written = serialize_html_nodes(nodes); written != html)
        parsed.rewritten = std::move(written);
    return parsed;
}

void prune_note_anchors(File& file, const NoteIdSource& fresh_id)
{
    NotePruneContext context;
    context.fresh_id = fresh_id;
    // `try_emplace` keeps the first note when ids repeat. An absent list leaves the map empty, so
    // the file's anchors are all dropped.
    if (file.notes)
        for (const Note& note : *file.notes)
            context.notes.try_emplace(note.id, note);
    for (Block& block : file.blocks) {
        // The pass visits every file after every command, and most blocks are as they were the
        // command before: their derived text says at once whether and how they carry anchors. A
        // block not derived yet is only derived when it mentions an anchor at all.
        std::shared_ptr<const DerivedText> derived = kept_derived_text(block);
        if (!derived && !mentions_note_anchor(block.html))
            continue;
        if (!derived)
            derived = derived_text(block);
        if (!derived->anchors)
            continue;
        if (keep_every_carrier(context, *derived->anchors)) {
            if (derived->anchors->rewritten)
                block.html = *derived->anchors->rewritten;
            continue;
        }
        HtmlNodes nodes = parse_block_markup(block.html, derived->table);
        retain_html_nodes(nodes, context);
        block.html = serialize_html_nodes(nodes);
    }
    // Notes without an anchor were not collected and so vanish here. A file that had a list keeps
    // one, even an empty one, while a file that had none and gathered none stays without.
    if (file.notes || !context.kept.empty())
        file.notes = std::move(context.kept);
}

std::string remap_note_ids_in_html(std::string_view html, const std::unordered_map<std::string, std::string>& ids)
{
    std::string out;
    out.reserve(html.size());
    std::size_t pos = 0;
    while (true) {
        std::size_t at = html.find(ANCHOR_ATTRIBUTE, pos);
        if (at == std::string_view::npos) {
            out.append(html.substr(pos));
            return out;
        }
        std::size_t open = at + ANCHOR_ATTRIBUTE.size();
        out.append(html.substr(pos, open - pos));
        // Moves past the attribute name in any case, so a value rejected below is copied unchanged
        // by a later turn and the search goes forward.
        pos = open;
        if (open >= html.size() || !is_quote(html[open]))
            continue;
        std::size_t run = id_run(html, open + 1);
        std::size_t close = open + 1 + run;
        // The run must be closed by the same kind of quote that opened it. An empty value, a
        // mismatched quote or the end of the text leaves the markup as it is.
        if (run == 0 || close >= html.size() || html[close] != html[open])
            continue;
        auto it = ids.find(std::string(html.substr(open + 1, run)));
        out += html[open];
        out += it == ids.end() ? std::string_view("undefined") : std::string_view(it->second);
        out += html[close];
        // The id just written is not searched again, so a map that swaps "a" and "b" works in one
        // pass.
        pos = close + 1;
    }
}

}
