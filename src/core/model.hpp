#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/optional_box.hpp"

namespace mirefold::core {

// The project records. They are plain values: a project owns everything in it and records refer to
// one another only by id. Fields stand in the order of their stored form.

struct PublicationLayout {
    std::string author;
    std::string header;
    std::string footer;
    bool suppress_first = false;
    bool include_notes = false;

    bool operator==(const PublicationLayout&) const = default;
};

struct Typography {
    std::string align;
    double line = 1.0;
    double before = 0.0;
    double after = 0.0;
    double indent = 0.0;

    bool operator==(const Typography&) const = default;
};

struct DerivedText;

// What a block's html gives when read as text (see core/derived_text.hpp), kept with the block so that
// readers after the first do not parse the markup again. It is filled from const contexts and from
// several threads at once, so it is atomic; its value records the markup it was taken from and is
// checked against the block before use, so an html assigned since never reads a stale value. It
// takes no part in a block's value: equal blocks may hold different slots, and it is never stored.
class DerivedTextSlot {
public:
    DerivedTextSlot() = default;
    DerivedTextSlot(const DerivedTextSlot& other) noexcept : m_value(other.m_value.load()) { }
    DerivedTextSlot& operator=(const DerivedTextSlot& other) noexcept
    {
        m_value.store(other.m_value.load());
        return *this;
    }
    ~DerivedTextSlot() = default;

    bool operator==(const DerivedTextSlot&) const { return true; }

    std::shared_ptr<const DerivedText> load() const noexcept { return m_value.load(); }
    void store(std::shared_ptr<const DerivedText> value) const noexcept { m_value.store(std::move(value)); }

private:
    mutable std::atomic<std::shared_ptr<const DerivedText>> m_value;
};

struct Block {
    std::string id;
    std::string tag;
    std::string html;
    // Boxed: almost no block has one, and inline it would take 72 bytes of every block.
    OptionalBox<Typography> typography;
    DerivedTextSlot derived {};

    bool operator==(const Block&) const = default;
};

struct Note {
    std::string id;
    std::string kind;
    std::string text;

    bool operator==(const Note&) const = default;
};

struct Meta {
    std::string pov;
    std::string location;
    std::string status;
    std::string notes;

    bool operator==(const Meta&) const = default;
};

struct Snapshot {
    std::string id;
    std::string created;
    std::string label;
    std::vector<Block> blocks;
    std::optional<std::vector<Note>> notes;

    bool operator==(const Snapshot&) const = default;
};

struct File {
    std::string id;
    std::string title;
    std::string created;
    std::string modified;
    std::vector<Block> blocks;
    std::vector<std::string> tags;
    Meta meta;
    std::vector<Snapshot> versions;
    std::optional<std::vector<Note>> notes;

    bool operator==(const File&) const = default;
};

struct Folder;

// One entry of a folder's children: a Folder or a File (tagged "folder" / "file" in JSON).
using ManuscriptNode = std::variant<Folder, File>;

struct Folder {
    std::string id;
    std::string title;
    std::string created;
    std::string modified;
    std::vector<ManuscriptNode> children;
    std::optional<PublicationLayout> publication;

    bool operator==(const Folder&) const;
};

struct Card {
    std::string id;
    std::string type;
    std::string title;
    std::string content;
    double x = 0.0;
    double y = 0.0;
    double w = 240.0;
    double h = 160.0;
    std::vector<std::string> tags;

    bool operator==(const Card&) const = default;
};

struct Edge {
    std::string id;
    std::string from;
    std::string to;
    std::string label;

    bool operator==(const Edge&) const = default;
};

struct Whiteboard {
    std::string id;
    std::string title;
    std::string created;
    std::string modified;
    std::vector<Card> nodes;
    std::vector<Edge> edges;

    bool operator==(const Whiteboard&) const = default;
};

struct BoardRef {
    std::string id;
    std::string wb_id;

    bool operator==(const BoardRef&) const = default;
};

struct BoardFolder;

// One entry of a board folder's children: a BoardFolder or a BoardRef ("wbfolder" / "board").
using BoardNode = std::variant<BoardFolder, BoardRef>;

struct BoardFolder {
    std::string id;
    std::string title;
    std::vector<BoardNode> children;

    bool operator==(const BoardFolder&) const;
};

struct Endpoint {
    std::string type;
    std::string id;

    bool operator==(const Endpoint&) const = default;
};

struct Link {
    std::string id;
    Endpoint from;
    Endpoint to;
    std::string label;
    std::optional<std::string> created;

    bool operator==(const Link&) const = default;
};

struct Project {
    std::uint32_t version = 3;
    std::string id;
    std::string project_name;
    std::string created;
    std::string content_modified;
    Folder tree;
    std::vector<Whiteboard> whiteboards;
    BoardFolder wb_folder_tree;
    std::vector<Link> links;
    std::optional<PublicationLayout> publication;

    bool operator==(const Project&) const = default;
};

// The kind code of every id in a project.
enum class EntityKind : std::uint8_t {
    Project = 0,
    Folder = 1,
    File = 2,
    Block = 3,
    Note = 4,
    Snapshot = 5,
    Whiteboard = 6,
    Card = 7,
    Edge = 8,
    BoardFolder = 9,
    BoardRef = 10,
    Link = 11,
};

// Decides whether a link survives the removal of `removed_ids`: false (and the link's id appended
// to `removed_link_ids`) when either endpoint id was removed. Only endpoint ids are looked at.
bool link_touches_id_set(const Link& link, const std::unordered_set<std::string>& removed_ids,
    std::vector<std::string>& removed_link_ids);

}
