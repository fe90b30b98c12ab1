#include "core/notes.hpp"

#include "core/block_html.hpp"

namespace mirefold::core {

namespace {

constexpr std::string_view ANCHOR_ATTRIBUTE = "data-note-id=";

bool is_id_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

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

std::vector<std::pair<std::string, std::string>> note_anchor_ids(const std::vector<Block>& blocks)
{
    std::vector<std::pair<std::string, std::string>> anchors;
    for (const Block& block : blocks) {
        std::string_view html = block.html;
        for (std::size_t at = html.find(ANCHOR_ATTRIBUTE); at != std::string_view::npos;
             at = html.find(ANCHOR_ATTRIBUTE, at + 1)) {
            std::size_t open = at + ANCHOR_ATTRIBUTE.size();
            if (open >= html.size() || !is_quote(html[open]))
                continue;
            std::size_t run = id_run(html, open + 1);
            std::size_t close = open + 1 + run;
            if (run == 0 || close >= html.size() || !is_quote(html[close]))
                continue;
            anchors.emplace_back(std::string(html.substr(open + 1, run)), block.id);
        }
    }
    return anchors;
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
    if (found == context.notes.end() || e->name != "sup")
        return false;
    const Note& note = found->second;
    Note copy = note;
    if (context.met.contains(found->first))
        copy = Note{context.fresh_id(), note.kind, note.text};
    context.met.insert(found->first);
    set_attribute_value(*e, "data-note-id", copy.id);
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

void prune_note_anchors(File& file, const NoteIdSource& fresh_id)
{
    NotePruneContext context;
    context.fresh_id = fresh_id;
    if (file.notes)
        for (const Note& note : *file.notes)
            context.notes.try_emplace(note.id, note);
    for (Block& block : file.blocks) {
        if (block.html.find("data-note-id") == std::string::npos)
            continue;
        HtmlNodes nodes = block.tag == "table" ? parse_table_fragment(block.html) : parse_html_fragment(block.html);
        retain_html_nodes(nodes, context);
        block.html = serialize_html_nodes(nodes);
    }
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
        pos = open;
        if (open >= html.size() || !is_quote(html[open]))
            continue;
        std::size_t run = id_run(html, open + 1);
        std::size_t close = open + 1 + run;
        if (run == 0 || close >= html.size() || html[close] != html[open])
            continue;
        auto it = ids.find(std::string(html.substr(open + 1, run)));
        out += html[open];
        out += it == ids.end() ? std::string_view("undefined") : std::string_view(it->second);
        out += html[close];
        pos = close + 1;
    }
}

}
