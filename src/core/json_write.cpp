/*
 * Turns the model's records into JSON values: a record's writer fills a fresh object, calls the
 * writers of the records it holds and returns the result by value. Lists go through one template,
 * and the two trees recurse through small dispatchers that pick a writer by variant alternative,
 * so call depth follows tree depth. Optional members are left out when unset. The writers share no
 * state and only read their input.
 */
#include "core/json_write.hpp"

#include <cmath>
#include <cstdint>

namespace mirefold::core {

namespace {

template<class T, class F>
Json list_to_json(const std::vector<T>& items, F&& write)
{
    // Starting from an explicit array makes an empty list come out as [], where a default Json
    // would be null; get_ref below also throws unless the value already is an array.
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(items.size());
    for (auto const& item : items)
        out.push_back(write(item));
    return out;
}

Json texts_to_json(const std::vector<std::string>& texts)
{
    return list_to_json(texts, [](const std::string& t) { return Json(t); });
}

Json typography_to_json(const Typography& t)
{
    Json out = Json::object();
    out["align"] = t.align;
    out["line"] = float_to_json_number(t.line);
    out["before"] = float_to_json_number(t.before);
    out["after"] = float_to_json_number(t.after);
    out["indent"] = float_to_json_number(t.indent);
    return out;
}

Json meta_to_json(const Meta& m)
{
    Json out = Json::object();
    out["pov"] = m.pov;
    out["location"] = m.location;
    out["status"] = m.status;
    out["notes"] = m.notes;
    return out;
}

Json notes_to_json(const std::vector<Note>& notes)
{
    return list_to_json(notes, note_to_json);
}

Json blocks_to_json(const std::vector<Block>& blocks)
{
    return list_to_json(blocks, block_to_json);
}

Json snapshot_to_json(const Snapshot& s)
{
    Json out = Json::object();
    out["id"] = s.id;
    out["created"] = s.created;
    out["label"] = s.label;
    out["blocks"] = blocks_to_json(s.blocks);
    // An unset list leaves the key out, while a set but empty one writes [], so the two states
    // stay distinct.
    if (s.notes)
        out["notes"] = notes_to_json(*s.notes);
    return out;
}

Json board_ref_to_json(const BoardRef& ref)
{
    Json out = Json::object();
    out["id"] = ref.id;
    // Fixed text rather than a field: it tells a board reference from a "wbfolder" among the
    // children of a board folder.
    out["type"] = "board";
    out["wbId"] = ref.wb_id;
    return out;
}

Json manuscript_node_to_json(const ManuscriptNode& node)
{
    if (auto const* folder = std::get_if<Folder>(&node))
        return folder_to_json(*folder);
    // std::get throws for any alternative but File, so a further kind of node needs its own branch
    // before this line.
    return file_to_json(std::get<File>(node));
}

Json board_node_to_json(const BoardNode& node)
{
    if (auto const* folder = std::get_if<BoardFolder>(&node))
        return board_folder_to_json(*folder);
    return board_ref_to_json(std::get<BoardRef>(node));
}

}

Json float_to_json_number(double value)
{
    constexpr double limit = 9007199254740992.0;
    // The range test comes first because casting a double beyond the integer's range is undefined;
    // NaN and infinities fail it too. For 2.5 the part left after truncation is 0.5, so it stays a
    // float, while 3.0 leaves 0.0 and is stored as 3.
    if (std::fabs(value) < limit && value - std::trunc(value) == 0.0) {
        // Negative values need the signed cast, as converting -4.0 to an unsigned type is
        // undefined. -0.0 is not below zero, so it takes the unsigned path and loses its sign.
        if (value < 0)
            return Json(static_cast<std::int64_t>(value));
        return Json(static_cast<std::uint64_t>(value));
    }
    // 9007199254740992.0 itself lands here and stays a float.
    if (std::isfinite(value))
        return Json(value);
    return Json(nullptr);
}

Json publication_layout_to_json(const PublicationLayout& p)
{
    Json out = Json::object();
    out["author"] = p.author;
    out["header"] = p.header;
    out["footer"] = p.footer;
    out["suppressFirst"] = p.suppress_first;
    out["includeNotes"] = p.include_notes;
    return out;
}

Json block_to_json(const Block& b)
{
    Json out = Json::object();
    out["id"] = b.id;
    out["tag"] = b.tag;
    out["html"] = b.html;
    if (b.typography)
        out["typography"] = typography_to_json(*b.typography);
    return out;
}

Json note_to_json(const Note& n)
{
    Json out = Json::object();
    out["id"] = n.id;
    out["kind"] = n.kind;
    out["text"] = n.text;
    return out;
}

Json file_to_json(const File& f)
{
    Json out = Json::object();
    out["id"] = f.id;
    out["type"] = "file";
    out["title"] = f.title;
    out["created"] = f.created;
    out["modified"] = f.modified;
    out["blocks"] = blocks_to_json(f.blocks);
    out["tags"] = texts_to_json(f.tags);
    out["meta"] = meta_to_json(f.meta);
    out["versions"] = list_to_json(f.versions, snapshot_to_json);
    if (f.notes)
        out["notes"] = notes_to_json(*f.notes);
    return out;
}

Json folder_to_json(const Folder& f)
{
    Json out = Json::object();
    out["id"] = f.id;
    out["type"] = "folder";
    out["title"] = f.title;
    out["created"] = f.created;
    out["modified"] = f.modified;
    out["children"] = list_to_json(f.children, manuscript_node_to_json);
    if (f.publication)
        out["publication"] = publication_layout_to_json(*f.publication);
    return out;
}

Json card_to_json(const Card& c)
{
    Json out = Json::object();
    out["id"] = c.id;
    // Unlike the fixed tags of the tree records, this type is the card's own data, copied as it
    // stands.
    out["type"] = c.type;
    out["title"] = c.title;
    out["content"] = c.content;
    out["x"] = float_to_json_number(c.x);
    out["y"] = float_to_json_number(c.y);
    out["w"] = float_to_json_number(c.w);
    out["h"] = float_to_json_number(c.h);
    out["tags"] = texts_to_json(c.tags);
    return out;
}

Json edge_to_json(const Edge& e)
{
    Json out = Json::object();
    out["id"] = e.id;
    out["from"] = e.from;
    out["to"] = e.to;
    out["label"] = e.label;
    return out;
}

Json whiteboard_to_json(const Whiteboard& w)
{
    Json out = Json::object();
    out["id"] = w.id;
    out["title"] = w.title;
    out["created"] = w.created;
    out["modified"] = w.modified;
    out["nodes"] = list_to_json(w.nodes, card_to_json);
    out["edges"] = list_to_json(w.edges, edge_to_json);
    return out;
}

Json board_folder_to_json(const BoardFolder& f)
{
    Json out = Json::object();
    out["id"] = f.id;
    out["type"] = "wbfolder";
    out["title"] = f.title;
    out["children"] = list_to_json(f.children, board_node_to_json);
    return out;
}

Json endpoint_to_json(const Endpoint& e)
{
    Json out = Json::object();
    out["type"] = e.type;
    out["id"] = e.id;
    return out;
}

Json link_to_json(const Link& l)
{
    Json out = Json::object();
    out["id"] = l.id;
    out["from"] = endpoint_to_json(l.from);
    out["to"] = endpoint_to_json(l.to);
    out["label"] = l.label;
    // Without a value the key is absent, not null, so the object has four members instead of five.
    if (l.created)
        out["created"] = *l.created;
    return out;
}

Json project_to_json(const Project& p)
{
    Json out = Json::object();
    out["version"] = p.version;
    out["id"] = p.id;
    out["projectName"] = p.project_name;
    out["created"] = p.created;
    out["contentModified"] = p.content_modified;
    out["tree"] = folder_to_json(p.tree);
    out["whiteboards"] = list_to_json(p.whiteboards, whiteboard_to_json);
    out["wbFolderTree"] = board_folder_to_json(p.wb_folder_tree);
    out["links"] = list_to_json(p.links, link_to_json);
    // This is the project's own layout; the root folder in "tree" may carry another under the same
    // key, and neither is merged into the other.
    if (p.publication)
        out["publication"] = publication_layout_to_json(*p.publication);
    return out;
}

}
