#include "store/project_json.hpp"

#include <span>
#include <string_view>

namespace mirefold::store {

namespace {

enum class Kind {
    Any,
    Project,
    ManuscriptNode,
    Folder,
    File,
    Meta,
    Block,
    Typography,
    Note,
    Snapshot,
    Whiteboard,
    Card,
    Edge,
    BoardNode,
    BoardFolder,
    BoardRef,
    Link,
    Endpoint,
    Publication,
};

struct Member {
    std::string_view key;
    Kind kind;
};

// Arrays take the kind of their elements.
constexpr Member PROJECT[] = { { "version", Kind::Any }, { "id", Kind::Any }, { "projectName", Kind::Any },
    { "created", Kind::Any }, { "contentModified", Kind::Any }, { "tree", Kind::ManuscriptNode },
    { "whiteboards", Kind::Whiteboard }, { "wbFolderTree", Kind::BoardNode }, { "links", Kind::Link },
    { "publication", Kind::Publication } };
constexpr Member FOLDER[] = { { "id", Kind::Any }, { "type", Kind::Any }, { "title", Kind::Any }, { "created", Kind::Any },
    { "modified", Kind::Any }, { "children", Kind::ManuscriptNode }, { "publication", Kind::Publication } };
constexpr Member FILE_MEMBERS[] = { { "id", Kind::Any }, { "type", Kind::Any }, { "title", Kind::Any },
    { "created", Kind::Any }, { "modified", Kind::Any }, { "blocks", Kind::Block }, { "tags", Kind::Any },
    { "meta", Kind::Meta }, { "versions", Kind::Snapshot }, { "notes", Kind::Note } };
constexpr Member META[] = { { "pov", Kind::Any }, { "location", Kind::Any }, { "status", Kind::Any }, { "notes", Kind::Any } };
constexpr Member BLOCK[] = { { "id", Kind::Any }, { "tag", Kind::Any }, { "html", Kind::Any }, { "typography", Kind::Typography } };
constexpr Member TYPOGRAPHY[] = { { "align", Kind::Any }, { "line", Kind::Any }, { "before", Kind::Any },
    { "after", Kind::Any }, { "indent", Kind::Any } };
constexpr Member NOTE[] = { { "id", Kind::Any }, { "kind", Kind::Any }, { "text", Kind::Any } };
constexpr Member SNAPSHOT[] = { { "id", Kind::Any }, { "created", Kind::Any }, { "label", Kind::Any },
    { "blocks", Kind::Block }, { "notes", Kind::Note } };
constexpr Member WHITEBOARD[] = { { "id", Kind::Any }, { "title", Kind::Any }, { "created", Kind::Any },
    { "modified", Kind::Any }, { "nodes", Kind::Card }, { "edges", Kind::Edge } };
constexpr Member CARD[] = { { "id", Kind::Any }, { "type", Kind::Any }, { "title", Kind::Any }, { "content", Kind::Any },
    { "x", Kind::Any }, { "y", Kind::Any }, { "w", Kind::Any }, { "h", Kind::Any }, { "tags", Kind::Any } };
constexpr Member EDGE[] = { { "id", Kind::Any }, { "from", Kind::Any }, { "to", Kind::Any }, { "label", Kind::Any } };
constexpr Member BOARD_FOLDER[] = { { "id", Kind::Any }, { "type", Kind::Any }, { "title", Kind::Any },
    { "children", Kind::BoardNode } };
constexpr Member BOARD_REF[] = { { "id", Kind::Any }, { "type", Kind::Any }, { "wbId", Kind::Any } };
constexpr Member LINK[] = { { "id", Kind::Any }, { "from", Kind::Endpoint }, { "to", Kind::Endpoint },
    { "label", Kind::Any }, { "created", Kind::Any } };
constexpr Member ENDPOINT[] = { { "type", Kind::Any }, { "id", Kind::Any } };
constexpr Member PUBLICATION[] = { { "author", Kind::Any }, { "header", Kind::Any }, { "footer", Kind::Any },
    { "suppressFirst", Kind::Any }, { "includeNotes", Kind::Any } };

// The two tree entries carry their record in "type".
Kind resolve(Kind kind, const Json& object)
{
    auto type = object.find("type");
    bool is_text = type != object.end() && type->is_string();
    if (kind == Kind::ManuscriptNode)
        return is_text && *type == "file" ? Kind::File : Kind::Folder;
    if (kind == Kind::BoardNode)
        return is_text && *type == "board" ? Kind::BoardRef : Kind::BoardFolder;
    return kind;
}

std::span<const Member> members_of(Kind kind)
{
    switch (kind) {
    case Kind::Project: return PROJECT;
    case Kind::Folder: return FOLDER;
    case Kind::File: return FILE_MEMBERS;
    case Kind::Meta: return META;
    case Kind::Block: return BLOCK;
    case Kind::Typography: return TYPOGRAPHY;
    case Kind::Note: return NOTE;
    case Kind::Snapshot: return SNAPSHOT;
    case Kind::Whiteboard: return WHITEBOARD;
    case Kind::Card: return CARD;
    case Kind::Edge: return EDGE;
    case Kind::BoardFolder: return BOARD_FOLDER;
    case Kind::BoardRef: return BOARD_REF;
    case Kind::Link: return LINK;
    case Kind::Endpoint: return ENDPOINT;
    case Kind::Publication: return PUBLICATION;
    default: return {};
    }
}

void write_value(const Json& value, Kind kind, std::string& out);

void write_member(bool& first, const std::string& key, const Json& value, Kind kind, std::string& out)
{
    if (!first)
        out += ',';
    first = false;
    out += Json(key).dump();
    out += ':';
    write_value(value, kind, out);
}

void write_object(const Json& object, Kind kind, std::string& out)
{
    kind = resolve(kind, object);
    auto declared = members_of(kind);
    out += '{';
    bool first = true;
    for (const auto& member : declared)
        if (auto found = object.find(member.key); found != object.end())
            write_member(first, found.key(), *found, member.kind, out);
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool is_declared = false;
        for (const auto& member : declared)
            is_declared = is_declared || member.key == it.key();
        if (!is_declared)
            write_member(first, it.key(), it.value(), Kind::Any, out);
    }
    out += '}';
}

void write_value(const Json& value, Kind kind, std::string& out)
{
    if (value.is_object()) {
        write_object(value, kind, out);
    } else if (value.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ',';
            write_value(value[i], kind, out);
        }
        out += ']';
    } else {
        out += value.dump();
    }
}

}

Status write_ordered_project_json(const Json& project, std::string& out)
{
    try {
        write_value(project, Kind::Project, out);
    } catch (const std::exception& ex) {
        return fail(json_write_failure("project", ex));
    }
    return {};
}

}
