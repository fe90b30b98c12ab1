#include "core/project_text.hpp"

#include "core/json_parse.hpp"
#include "core/json_scan.hpp"
#include "core/load.hpp"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace mirefold::core {

namespace {

// The records of the stored form. A tree entry (Entry, BoardEntry) is a folder or a file (a board
// folder or a board) that its "type" member, or a member only one of the two has, settles.
enum class Record : std::uint8_t {
    Project,
    Folder,
    Entry,
    BoardFolder,
    BoardEntry,
    Whiteboard,
    Card,
    Edge,
    Link,
    Endpoint,
    Publication,
    Typography,
    Block,
    Note,
    Meta,
    Snapshot,
    // The {"id","revision","project"} record a library keeps each project in.
    Stored,
};

enum class Element : std::uint8_t { Text, Block, Note, Snapshot, Entry, BoardEntry, Whiteboard, Card, Edge, Link };

// What the next value must be, and where it goes.
enum class Want : std::uint8_t {
    Text,
    OptionalText,
    U32,
    U64,
    F64,
    Bool,
    // A string equal to the slot's tag.
    Tag,
    // The "type" of a tree entry.
    EntryType,
    BoardEntryType,
    Object,
    OptionalPublication,
    OptionalTypography,
    Array,
    OptionalNotes,
};

struct Slot {
    Want want;
    void* target;
    Record record = Record::Project;
    Element element = Element::Text;
    std::string_view tag {};
};

Slot text(std::string& s) { return { Want::Text, &s }; }
Slot f64(double& d) { return { Want::F64, &d }; }
Slot flag(bool& b) { return { Want::Bool, &b }; }
Slot object(Record record, void* target) { return { Want::Object, target, record }; }
Slot array(Element element, void* target) { return { Want::Array, target, Record::Project, element }; }
Slot tag(std::string_view expected) { return { Want::Tag, nullptr, Record::Project, Element::Text, expected }; }
Slot optional_notes(std::optional<std::vector<Note>>& notes) { return { Want::OptionalNotes, &notes }; }
Slot optional_publication(std::optional<PublicationLayout>& layout) { return { Want::OptionalPublication, &layout }; }

using Keys = std::span<const std::string_view>;

// The members the value reader (json_read.cpp) knows, each record's in its order. A member the
// reader learns and this list lacks costs only speed: its texts are sent the value path.

constexpr std::array<std::string_view, 10> PROJECT_KEYS { "version", "id", "projectName", "created", "contentModified",
    "tree", "whiteboards", "wbFolderTree", "links", "publication" };
constexpr std::array<std::string_view, 7> FOLDER_KEYS { "id", "type", "title", "created", "modified", "children", "publication" };
// A folder's keys, then those only a file has.
constexpr std::array<std::string_view, 12> ENTRY_KEYS { "id", "type", "title", "created", "modified", "children",
    "publication", "blocks", "tags", "meta", "versions", "notes" };
constexpr std::array<std::string_view, 4> BOARD_FOLDER_KEYS { "id", "type", "title", "children" };
// A board folder's keys, then the one only a board has.
constexpr std::array<std::string_view, 5> BOARD_ENTRY_KEYS { "id", "type", "title", "children", "wbId" };
constexpr std::array<std::string_view, 6> WHITEBOARD_KEYS { "id", "title", "created", "modified", "nodes", "edges" };
constexpr std::array<std::string_view, 9> CARD_KEYS { "id", "type", "title", "content", "x", "y", "w", "h", "tags" };
constexpr std::array<std::string_view, 4> EDGE_KEYS { "id", "from", "to", "label" };
constexpr std::array<std::string_view, 5> LINK_KEYS { "id", "from", "to", "label", "created" };
constexpr std::array<std::string_view, 2> ENDPOINT_KEYS { "type", "id" };
constexpr std::array<std::string_view, 5> PUBLICATION_KEYS { "author", "header", "footer", "suppressFirst", "includeNotes" };
constexpr std::array<std::string_view, 5> TYPOGRAPHY_KEYS { "align", "line", "before", "after", "indent" };
constexpr std::array<std::string_view, 4> BLOCK_KEYS { "id", "tag", "html", "typography" };
constexpr std::array<std::string_view, 3> NOTE_KEYS { "id", "kind", "text" };
constexpr std::array<std::string_view, 4> META_KEYS { "pov", "location", "status", "notes" };
constexpr std::array<std::string_view, 5> SNAPSHOT_KEYS { "id", "created", "label", "blocks", "notes" };
constexpr std::array<std::string_view, 3> STORED_KEYS { "id", "revision", "project" };

constexpr std::uint32_t bits(std::size_t count) { return (std::uint32_t { 1 } << count) - 1; }
constexpr std::uint32_t bit(std::size_t index) { return std::uint32_t { 1 } << index; }

// Members of a tree entry that only a folder or only a file has, and the members each must have.
constexpr std::uint32_t FOLDER_ONLY = bit(5) | bit(6);
constexpr std::uint32_t FILE_ONLY = bits(12) & ~bits(7);
constexpr std::uint32_t FOLDER_REQUIRED = bits(6);
constexpr std::uint32_t FILE_REQUIRED = bits(5) | (FILE_ONLY & ~bit(11));
constexpr std::uint32_t BOARD_FOLDER_ONLY = bit(2) | bit(3);
constexpr std::uint32_t BOARD_ONLY = bit(4);
constexpr std::uint32_t BOARD_FOLDER_REQUIRED = bits(4);
constexpr std::uint32_t BOARD_REQUIRED = bits(2) | BOARD_ONLY;

// A kind of tree entry: a folder (the variant's first record) or the other record, the members
// only each has, and their "type" texts.
struct EntryRule {
    std::uint32_t folder_only;
    std::uint32_t leaf_only;
    std::uint32_t folder_required;
    std::uint32_t leaf_required;
    std::string_view folder_type;
    std::string_view leaf_type;
};

constexpr EntryRule MANUSCRIPT_ENTRY { FOLDER_ONLY, FILE_ONLY, FOLDER_REQUIRED, FILE_REQUIRED, "folder", "file" };
constexpr EntryRule BOARD_ENTRY { BOARD_FOLDER_ONLY, BOARD_ONLY, BOARD_FOLDER_REQUIRED, BOARD_REQUIRED, "wbfolder", "board" };

struct RecordKeys {
    Keys keys;
    // The members that must be present; the others are optional.
    std::uint32_t required;
};

// Entries and board entries are settled by their own rules (see EntryRule).
RecordKeys keys_of(Record record)
{
    switch (record) {
    case Record::Project: return { PROJECT_KEYS, bits(9) };
    case Record::Folder: return { FOLDER_KEYS, bits(6) };
    case Record::Entry: return { ENTRY_KEYS, 0 };
    case Record::BoardFolder: return { BOARD_FOLDER_KEYS, bits(4) };
    case Record::BoardEntry: return { BOARD_ENTRY_KEYS, 0 };
    case Record::Whiteboard: return { WHITEBOARD_KEYS, bits(6) };
    case Record::Card: return { CARD_KEYS, bits(9) };
    case Record::Edge: return { EDGE_KEYS, bits(4) };
    case Record::Link: return { LINK_KEYS, bits(4) };
    case Record::Endpoint: return { ENDPOINT_KEYS, bits(2) };
    case Record::Publication: return { PUBLICATION_KEYS, bits(5) };
    case Record::Typography: return { TYPOGRAPHY_KEYS, bits(5) };
    case Record::Block: return { BLOCK_KEYS, bits(3) };
    case Record::Note: return { NOTE_KEYS, bits(3) };
    case Record::Meta: return { META_KEYS, bits(4) };
    case Record::Snapshot: return { SNAPSHOT_KEYS, bits(4) };
    case Record::Stored: return { STORED_KEYS, bits(3) };
    }
    return { {}, 0 };
}

enum class Settled : std::uint8_t { Open, First, Second };

// One open object or array and where its contents go.
struct Frame {
    bool is_array = false;
    Record record = Record::Project;
    Element element = Element::Text;
    void* target = nullptr;
    std::uint32_t seen = 0;
    std::uint8_t field = 0;
    // For a tree entry: what its "type" said (First: folder or board folder; Second: file or board).
    Settled type = Settled::Open;
};

Slot folder_slot(Folder& folder, std::size_t field)
{
    switch (field) {
    case 0: return text(folder.id);
    case 1: return tag("folder");
    case 2: return text(folder.title);
    case 3: return text(folder.created);
    case 4: return text(folder.modified);
    case 5: return array(Element::Entry, &folder.children);
    default: return optional_publication(folder.publication);
    }
}

Slot file_slot(File& file, std::size_t field)
{
    switch (field) {
    case 0: return text(file.id);
    case 1: return tag("file");
    case 2: return text(file.title);
    case 3: return text(file.created);
    case 4: return text(file.modified);
    case 7: return array(Element::Block, &file.blocks);
    case 8: return array(Element::Text, &file.tags);
    case 9: return object(Record::Meta, &file.meta);
    case 10: return array(Element::Snapshot, &file.versions);
    default: return optional_notes(file.notes);
    }
}

Slot board_folder_slot(BoardFolder& folder, std::size_t field)
{
    switch (field) {
    case 0: return text(folder.id);
    case 1: return tag("wbfolder");
    case 2: return text(folder.title);
    default: return array(Element::BoardEntry, &folder.children);
    }
}

Slot board_ref_slot(BoardRef& ref, std::size_t field)
{
    switch (field) {
    case 0: return text(ref.id);
    case 1: return tag("board");
    default: return text(ref.wb_id);
    }
}

Slot project_slot(Project& p, std::size_t field)
{
    switch (field) {
    case 0: return { Want::U32, &p.version };
    case 1: return text(p.id);
    case 2: return text(p.project_name);
    case 3: return text(p.created);
    case 4: return text(p.content_modified);
    case 5: return object(Record::Folder, &p.tree);
    case 6: return array(Element::Whiteboard, &p.whiteboards);
    case 7: return object(Record::BoardFolder, &p.wb_folder_tree);
    case 8: return array(Element::Link, &p.links);
    default: return optional_publication(p.publication);
    }
}

Slot whiteboard_slot(Whiteboard& w, std::size_t field)
{
    switch (field) {
    case 0: return text(w.id);
    case 1: return text(w.title);
    case 2: return text(w.created);
    case 3: return text(w.modified);
    case 4: return array(Element::Card, &w.nodes);
    default: return array(Element::Edge, &w.edges);
    }
}

Slot card_slot(Card& c, std::size_t field)
{
    switch (field) {
    case 0: return text(c.id);
    case 1: return text(c.type);
    case 2: return text(c.title);
    case 3: return text(c.content);
    case 4: return f64(c.x);
    case 5: return f64(c.y);
    case 6: return f64(c.w);
    case 7: return f64(c.h);
    default: return array(Element::Text, &c.tags);
    }
}

Slot edge_slot(Edge& e, std::size_t field)
{
    switch (field) {
    case 0: return text(e.id);
    case 1: return text(e.from);
    case 2: return text(e.to);
    default: return text(e.label);
    }
}

Slot link_slot(Link& l, std::size_t field)
{
    switch (field) {
    case 0: return text(l.id);
    case 1: return object(Record::Endpoint, &l.from);
    case 2: return object(Record::Endpoint, &l.to);
    case 3: return text(l.label);
    default: return { Want::OptionalText, &l.created };
    }
}

Slot publication_slot(PublicationLayout& p, std::size_t field)
{
    switch (field) {
    case 0: return text(p.author);
    case 1: return text(p.header);
    case 2: return text(p.footer);
    case 3: return flag(p.suppress_first);
    default: return flag(p.include_notes);
    }
}

Slot typography_slot(Typography& t, std::size_t field)
{
    switch (field) {
    case 0: return text(t.align);
    case 1: return f64(t.line);
    case 2: return f64(t.before);
    case 3: return f64(t.after);
    default: return f64(t.indent);
    }
}

Slot block_slot(Block& b, std::size_t field)
{
    switch (field) {
    case 0: return text(b.id);
    case 1: return text(b.tag);
    case 2: return text(b.html);
    default: return { Want::OptionalTypography, &b.typography };
    }
}

Slot note_slot(Note& n, std::size_t field)
{
    switch (field) {
    case 0: return text(n.id);
    case 1: return text(n.kind);
    default: return text(n.text);
    }
}

Slot meta_slot(Meta& m, std::size_t field)
{
    switch (field) {
    case 0: return text(m.pov);
    case 1: return text(m.location);
    case 2: return text(m.status);
    default: return text(m.notes);
    }
}

Slot snapshot_slot(Snapshot& s, std::size_t field)
{
    switch (field) {
    case 0: return text(s.id);
    case 1: return text(s.created);
    case 2: return text(s.label);
    case 3: return array(Element::Block, &s.blocks);
    default: return optional_notes(s.notes);
    }
}

Slot stored_slot(StoredProjectText& s, std::size_t field)
{
    switch (field) {
    case 0: return text(s.id);
    case 1: return { Want::U64, &s.revision };
    default: return object(Record::Project, &s.project);
    }
}

// The slot of the member `frame.field` of the record the frame reads.
Slot member_slot(const Frame& frame)
{
    void* t = frame.target;
    const std::size_t field = frame.field;
    switch (frame.record) {
    case Record::Project: return project_slot(*static_cast<Project*>(t), field);
    case Record::Folder: return folder_slot(*static_cast<Folder*>(t), field);
    case Record::Entry: {
        if (field == 1)
            return { Want::EntryType, t };
        auto& entry = *static_cast<ManuscriptNode*>(t);
        if (auto* folder = std::get_if<Folder>(&entry))
            return folder_slot(*folder, field);
        return file_slot(std::get<File>(entry), field);
    }
    case Record::BoardFolder: return board_folder_slot(*static_cast<BoardFolder*>(t), field);
    case Record::BoardEntry: {
        if (field == 1)
            return { Want::BoardEntryType, t };
        auto& entry = *static_cast<BoardNode*>(t);
        if (auto* folder = std::get_if<BoardFolder>(&entry))
            return board_folder_slot(*folder, field);
        return board_ref_slot(std::get<BoardRef>(entry), field);
    }
    case Record::Whiteboard: return whiteboard_slot(*static_cast<Whiteboard*>(t), field);
    case Record::Card: return card_slot(*static_cast<Card*>(t), field);
    case Record::Edge: return edge_slot(*static_cast<Edge*>(t), field);
    case Record::Link: return link_slot(*static_cast<Link*>(t), field);
    case Record::Endpoint: return { Want::Text, field == 0 ? &static_cast<Endpoint*>(t)->type : &static_cast<Endpoint*>(t)->id };
    case Record::Publication: return publication_slot(*static_cast<PublicationLayout*>(t), field);
    case Record::Typography: return typography_slot(*static_cast<Typography*>(t), field);
    case Record::Block: return block_slot(*static_cast<Block*>(t), field);
    case Record::Note: return note_slot(*static_cast<Note*>(t), field);
    case Record::Meta: return meta_slot(*static_cast<Meta*>(t), field);
    case Record::Snapshot: return snapshot_slot(*static_cast<Snapshot*>(t), field);
    case Record::Stored: return stored_slot(*static_cast<StoredProjectText*>(t), field);
    }
    return { Want::Text, nullptr };
}

template<class T>
T& appended(void* list)
{
    return static_cast<std::vector<T>*>(list)->emplace_back();
}

template<class T>
void give_back_room(void* list)
{
    static_cast<std::vector<T>*>(list)->shrink_to_fit();
}

// A list grown one element at a time has room for up to twice its elements. A loaded project keeps
// its lists for the whole run, so each gives the room it will not use back once its array ends.
void give_back_room(const Frame& frame)
{
    void* t = frame.target;
    switch (frame.element) {
    case Element::Text: return give_back_room<std::string>(t);
    case Element::Block: return give_back_room<Block>(t);
    case Element::Note: return give_back_room<Note>(t);
    case Element::Snapshot: return give_back_room<Snapshot>(t);
    case Element::Entry: return give_back_room<ManuscriptNode>(t);
    case Element::BoardEntry: return give_back_room<BoardNode>(t);
    case Element::Whiteboard: return give_back_room<Whiteboard>(t);
    case Element::Card: return give_back_room<Card>(t);
    case Element::Edge: return give_back_room<Edge>(t);
    case Element::Link: return give_back_room<Link>(t);
    }
}

// A new element at the end of the array the frame reads, and its slot.
Slot element_slot(const Frame& frame)
{
    void* t = frame.target;
    switch (frame.element) {
    case Element::Text: return text(appended<std::string>(t));
    case Element::Block: return object(Record::Block, &appended<Block>(t));
    case Element::Note: return object(Record::Note, &appended<Note>(t));
    case Element::Snapshot: return object(Record::Snapshot, &appended<Snapshot>(t));
    case Element::Entry: return object(Record::Entry, &appended<ManuscriptNode>(t));
    case Element::BoardEntry: return object(Record::BoardEntry, &appended<BoardNode>(t));
    case Element::Whiteboard: return object(Record::Whiteboard, &appended<Whiteboard>(t));
    case Element::Card: return object(Record::Card, &appended<Card>(t));
    case Element::Edge: return object(Record::Edge, &appended<Edge>(t));
    case Element::Link: return object(Record::Link, &appended<Link>(t));
    }
    return { Want::Text, nullptr };
}

// An entry starts out as a folder; the members read so far move over when it proves a file.
void become_leaf(ManuscriptNode& entry)
{
    Folder& folder = std::get<Folder>(entry);
    File file;
    file.id = std::move(folder.id);
    file.title = std::move(folder.title);
    file.created = std::move(folder.created);
    file.modified = std::move(folder.modified);
    entry = std::move(file);
}

void become_leaf(BoardNode& entry)
{
    BoardRef ref;
    ref.id = std::move(std::get<BoardFolder>(entry).id);
    entry = std::move(ref);
}

// Fills a project as the scan goes. Any event the reader would not accept as it stands ends the
// scan, and the caller falls back to the value path.
class ProjectBuilder {
public:
    // `root` is the slot of the whole text: a project, or a library's project file.
    explicit ProjectBuilder(Slot root)
        : m_root(root)
    {
        m_stack.reserve(16);
    }

    bool null()
    {
        if (!count())
            return false;
        const Slot slot = next_slot();
        switch (slot.want) {
        case Want::OptionalText: static_cast<std::optional<std::string>*>(slot.target)->reset(); return true;
        case Want::OptionalPublication: static_cast<std::optional<PublicationLayout>*>(slot.target)->reset(); return true;
        case Want::OptionalTypography: static_cast<OptionalBox<Typography>*>(slot.target)->reset(); return true;
        case Want::OptionalNotes: static_cast<std::optional<std::vector<Note>>*>(slot.target)->reset(); return true;
        default: return false;
        }
    }
    bool boolean(bool v)
    {
        if (!count())
            return false;
        const Slot slot = next_slot();
        if (slot.want != Want::Bool)
            return false;
        *static_cast<bool*>(slot.target) = v;
        return true;
    }
    bool number_integer(Json::number_integer_t v) { return whole_number(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return whole_number(v); }
    bool number_float(Json::number_float_t v, std::string_view written)
    {
        if (!count())
            return false;
        // As the value path counts it, for the size limit.
        const std::size_t compact = Json(v).dump().size();
        if (compact > written.size())
            m_float_growth += compact - written.size();
        const Slot slot = next_slot();
        if (slot.want != Want::F64)
            return false;
        *static_cast<double*>(slot.target) = v;
        return true;
    }
    // The text is a view into the file's text (or the scanner's buffer, where it had escapes), built
    // into a string of its exact length: assigned into an empty string, one of 16 to 29 bytes would
    // get room for 30, and the project keeps its strings for the whole run.
    bool string(std::string_view v)
    {
        if (!count())
            return false;
        const Slot slot = next_slot();
        switch (slot.want) {
        case Want::Text: *static_cast<std::string*>(slot.target) = std::string(v); return true;
        case Want::OptionalText: static_cast<std::optional<std::string>*>(slot.target)->emplace(v); return true;
        case Want::Tag: return v == slot.tag;
        case Want::EntryType: return settle_type(*static_cast<ManuscriptNode*>(slot.target), v, MANUSCRIPT_ENTRY);
        case Want::BoardEntryType: return settle_type(*static_cast<BoardNode*>(slot.target), v, BOARD_ENTRY);
        default: return false;
        }
    }
    bool start_object(std::size_t)
    {
        if (!count())
            return false;
        const Slot slot = next_slot();
        switch (slot.want) {
        case Want::Object: open(Frame { false, slot.record, Element::Text, slot.target }); return true;
        case Want::OptionalPublication:
            open(Frame { false, Record::Publication, Element::Text, &static_cast<std::optional<PublicationLayout>*>(slot.target)->emplace() });
            return true;
        case Want::OptionalTypography:
            open(Frame { false, Record::Typography, Element::Text, &static_cast<OptionalBox<Typography>*>(slot.target)->emplace() });
            return true;
        default: return false;
        }
    }
    bool start_array(std::size_t)
    {
        if (!count())
            return false;
        const Slot slot = next_slot();
        if (slot.want == Want::Array) {
            open(Frame { true, Record::Project, slot.element, slot.target });
            return true;
        }
        if (slot.want == Want::OptionalNotes) {
            open(Frame { true, Record::Project, Element::Note, &static_cast<std::optional<std::vector<Note>>*>(slot.target)->emplace() });
            return true;
        }
        return false;
    }
    bool key(std::string_view k)
    {
        Frame& frame = m_stack.back();
        const Keys keys = keys_of(frame.record).keys;
        std::size_t field = 0;
        while (field < keys.size() && keys[field] != k)
            ++field;
        if (field == keys.size() || (frame.seen & bit(field)))
            return false;
        if (frame.record == Record::Entry && !settle_member<ManuscriptNode>(frame, field, MANUSCRIPT_ENTRY))
            return false;
        if (frame.record == Record::BoardEntry && !settle_member<BoardNode>(frame, field, BOARD_ENTRY))
            return false;
        frame.seen |= bit(field);
        frame.field = static_cast<std::uint8_t>(field);
        return true;
    }
    bool end_object()
    {
        const Frame& frame = m_stack.back();
        if (!has_required_members(frame))
            return false;
        m_stack.pop_back();
        return true;
    }
    bool end_array()
    {
        give_back_room(m_stack.back());
        m_stack.pop_back();
        return true;
    }

    // The bounds of the parse, as parse_json_bounded counts them.
    JsonShape shape() const { return JsonShape { m_items, m_max_depth, false, m_float_growth }; }

private:
    // Counts a value as parse_json_bounded does; past a limit the value path answers.
    bool count()
    {
        ++m_items;
        m_max_depth = std::max(m_max_depth, m_stack.size());
        return m_items <= MAX_JSON_ITEMS && m_stack.size() <= MAX_JSON_DEPTH;
    }

    template<class N>
    bool whole_number(N v)
    {
        if (!count())
            return false;
        const Slot slot = next_slot();
        if (slot.want == Want::F64) {
            *static_cast<double*>(slot.target) = static_cast<double>(v);
            return true;
        }
        if (slot.want == Want::U64 && std::in_range<std::uint64_t>(v)) {
            *static_cast<std::uint64_t*>(slot.target) = static_cast<std::uint64_t>(v);
            return true;
        }
        if (slot.want != Want::U32 || !std::in_range<std::uint32_t>(v))
            return false;
        *static_cast<std::uint32_t*>(slot.target) = static_cast<std::uint32_t>(v);
        return true;
    }

    Slot next_slot()
    {
        if (m_stack.empty())
            return m_root;
        const Frame& top = m_stack.back();
        return top.is_array ? element_slot(top) : member_slot(top);
    }

    void open(Frame frame) { m_stack.push_back(frame); }

    // A member that only a file (a board) has makes one of an entry not yet said to be a folder,
    // and a member only a folder has is refused in a file.
    template<class Entry>
    static bool settle_member(Frame& frame, std::size_t field, const EntryRule& rule)
    {
        auto& entry = *static_cast<Entry*>(frame.target);
        if (rule.leaf_only & bit(field)) {
            if (frame.type == Settled::First || (frame.seen & rule.folder_only))
                return false;
            if (entry.index() == 0)
                become_leaf(entry);
        } else if ((rule.folder_only & bit(field)) && entry.index() == 1) {
            return false;
        }
        return true;
    }

    template<class Entry>
    bool settle_type(Entry& entry, std::string_view type, const EntryRule& rule)
    {
        Frame& frame = m_stack.back();
        if (type == rule.folder_type && entry.index() == 0) {
            frame.type = Settled::First;
            return true;
        }
        if (type == rule.leaf_type && !(frame.seen & rule.folder_only)) {
            if (entry.index() == 0)
                become_leaf(entry);
            frame.type = Settled::Second;
            return true;
        }
        return false;
    }

    static bool has_required_members(const Frame& frame)
    {
        std::uint32_t required = keys_of(frame.record).required;
        if (frame.record == Record::Entry || frame.record == Record::BoardEntry) {
            const EntryRule& rule = frame.record == Record::Entry ? MANUSCRIPT_ENTRY : BOARD_ENTRY;
            if (frame.type == Settled::Open)
                return false;
            required = frame.type == Settled::First ? rule.folder_required : rule.leaf_required;
        }
        return (frame.seen & required) == required;
    }

    Slot m_root;
    std::vector<Frame> m_stack;
    std::size_t m_items = 0;
    std::size_t m_max_depth = 0;
    std::size_t m_float_growth = 0;
};

}

namespace {

// Reads the whole text into what `root` names; false where the value path must answer.
bool read_text_into(std::string_view text, Slot root)
{
    // Written compactly, such a text may still fit, which only the value path can tell.
    if (text.size() > MAX_JSON_COMPACT_BYTES)
        return false;
    ProjectBuilder builder(root);
    // Our own scan, not the library's parse: it gives the same events for every text it reads, and
    // reads the long strings of a project several times faster.
    if (!scan_json(text, builder))
        return false;
    return limits_hold_by_shape(builder.shape(), text.size());
}

}

std::optional<Project> read_project_text(std::string_view text)
{
    Project project;
    if (!read_text_into(text, object(Record::Project, &project)))
        return std::nullopt;
    return project;
}

std::optional<StoredProjectText> read_stored_project_text(std::string_view text)
{
    StoredProjectText stored;
    if (!read_text_into(text, object(Record::Stored, &stored)))
        return std::nullopt;
    return stored;
}

}
