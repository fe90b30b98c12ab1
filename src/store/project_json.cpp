/*
 * Writes a project as compact JSON with its members in a fixed order, by two routes that must
 * agree on that order. One walks a parsed Json value and orders each object by a table, keeping
 * members the tables do not name. The other, RecordWriter, walks the model's records directly and
 * can take a manuscript file's text from a cache instead of making it again. Its output is either
 * one string or a PiecedText, which lists stretches of its own buffer and borrowed cached texts in
 * order. Both routes append to the output and leave partial text behind when they fail, so the
 * returned Status must be checked before the output is used.
 */
#include "store/project_json.hpp"

#include "core/json_string.hpp"
#include "core/json_write.hpp"
#include "core/utf8.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace mirefold::store {

namespace {

// What an object is, which decides the order of its members. Any has no table, so such an object
// keeps the order in which Json iterates it, as does everything nested in it. ManuscriptNode and
// BoardNode are placeholders that resolve replaces once the object's type member can be read.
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

// One entry of an order table: the position in the table is the position in the output, and kind
// is handed on to the member's value. A member added or moved here needs the same change in
// RecordWriter, or the two routes write different texts for the same project.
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
// The tags are plain texts, so they need no kind of their own; blocks, versions and notes are
// arrays whose elements take the kind given here.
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
// The children are BoardNode again, so each nested entry is resolved by its own type member, to
// whatever depth the folders go.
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
    // A missing or non-text type is no error: the entry is then treated as a folder, as is one
    // with an unknown type. For kinds other than the two tree entries the member is looked up but
    // has no effect, so a card's type does not change its table.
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
    // An empty table, which makes write_object treat each member as undeclared. The two tree kinds
    // do not reach this case from write_object, because resolve has replaced them.
    default: return {};
    }
}

void write_value(const Json& value, Kind kind, std::string& out);

void write_member(bool& first, const std::string& key, const Json& value, Kind kind, std::string& out)
{
    if (!first)
        out += ',';
    first = false;
    // Dumped through Json because an undeclared key can be any text and may need escaping.
    out += Json(key).dump();
    out += ':';
    write_value(value, kind, out);
}

// Two passes: declared members that are present, in table order, then the rest in the object's own
// order. No member is lost, and an absent one is not invented. A block holding zeta, html and id
// comes out as id, html, zeta.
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

// Objects and arrays are walked here so that the order reaches nested records; only scalars go to
// the Json printer, and for them the kind has no meaning.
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
    // The Json printer throws on a string that is not UTF-8. The exception becomes a Status here,
    // with the text written so far still in out.
    try {
        write_value(project, Kind::Project, out);
    } catch (const std::exception& ex) {
        return fail(json_write_failure("project", ex));
    }
    return {};
}

namespace {

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// How many of the sixteen bytes lead with nothing to escape and no byte of a multi-byte character:
// those are copied as they are, and the scan goes straight to the first byte that needs a look.
std::size_t plain_prefix_of_block(const char* bytes)
{
    // Exactly sixteen bytes are read, so the caller must have that many left. Copying with memcpy
    // lets the block start at any address.
    Bytes16 v;
    std::memcpy(&v, bytes, sizeof v);
    // Bytes passed over here are not looked at again, so this test has to cover whatever
    // core::needs_json_escape accepts below 0x80.
    Bytes16 special = (v < 0x20) | (v == '"') | (v == '\\') | (v >= 0x80);
    std::uint64_t halves[2];
    std::memcpy(halves, &special, sizeof halves);
    // A special byte is a lane of all ones; the first lane in memory is the low end of a half on a
    // little-endian machine and the high end on a big-endian one.
    auto lanes_before = [](std::uint64_t half) {
        // With the third byte the first special one, sixteen zero bits come before its lane, and
        // 16 / 8 gives 2. The half must not be zero, which the callers below test first.
        if constexpr (std::endian::native == std::endian::little)
            return static_cast<std::size_t>(std::countr_zero(half)) / 8;
        else
            return static_cast<std::size_t>(std::countl_zero(half)) / 8;
    };
    if (halves[0] != 0)
        return lanes_before(halves[0]);
    if (halves[1] != 0)
        return 8 + lanes_before(halves[1]);
    return 16;
}

// Moves `pos` past the character there, telling whether it is well-formed (as is_valid_utf8 does).
bool valid_utf8_char_at(std::string_view text, std::size_t& pos)
{
    // The decoder's answer of 0xFFFD is ambiguous: it stands for a malformed sequence but is also
    // what a real U+FFFD decodes to. Comparing the bytes consumed with EF BF BD tells the two
    // apart.
    std::size_t start = pos;
    return core::decode_utf8(text, pos) != 0xFFFD || text.substr(start, pos - start) == "\xEF\xBF\xBD";
}

// Text that is not UTF-8 goes to the JSON component's own printer, which decides it and words its
// failure (which byte, where).
Status append_as_json_component(std::string_view text, std::size_t entry_size, std::string& out)
{
    // Drops the opening quote and whatever was already copied, since the printer starts the text
    // over. If it throws, out is left as it was before this text.
    out.resize(entry_size);
    try {
        out += Json(std::string(text)).dump();
    } catch (const std::exception& ex) {
        return fail(json_write_failure("project", ex));
    }
    return {};
}

// Writes the records in the order of write_ordered_project_json's tables. The first text that
// fails is the answer; the texts after it are not written.
thread_local std::uint64_t files_written_here = 0;

// The first failed text is kept in m_error and later texts are skipped, while braces, keys and
// numbers are still written. The output is therefore usable only when result() succeeds. Without a
// cache, from_cache has no effect.
class RecordWriter {
public:
    RecordWriter(std::string& out, FileTextCache* cache, const FileIds* from_cache = nullptr)
        : m_out(out), m_cache(cache), m_from_cache(from_cache)
    {
    }
    // Writes into the PiecedText's own buffer, so the record methods work the same for both
    // outputs; only put_kept looks at m_pieced.
    RecordWriter(PiecedText& out, FileTextCache* cache, const FileIds* from_cache)
        : m_out(out.own()), m_cache(cache), m_from_cache(from_cache), m_pieced(&out)
    {
    }

    Status result() const
    {
        if (m_error)
            return fail(*m_error);
        return {};
    }

    void project(const core::Project& p)
    {
        // Written by hand because the first member is a number, and first_text opens a record only
        // with a text.
        m_out += "{\"version\":";
        m_out += std::to_string(p.version);
        text_member("id", p.id);
        text_member("projectName", p.project_name);
        text_member("created", p.created);
        text_member("contentModified", p.content_modified);
        key("tree");
        folder(p.tree);
        key("whiteboards");
        list(p.whiteboards, &RecordWriter::whiteboard);
        key("wbFolderTree");
        board_folder(p.wb_folder_tree);
        key("links");
        list(p.links, &RecordWriter::link);
        if (p.publication) {
            key("publication");
            publication(*p.publication);
        }
        m_out += '}';
    }

    void manuscript_file(const core::File& f) { file(f); }

private:
    void text(std::string_view value)
    {
        if (m_error)
            return;
        if (auto appended = append_json_text(value, m_out); !appended)
            m_error = appended.error();
    }

    // Every member but a record's first: the first is written with the record's opening brace.
    void key(std::string_view name)
    {
        // The name goes out unescaped, so it must be a literal with nothing to escape.
        m_out += ",\"";
        m_out += name;
        m_out += "\":";
    }

    // Opens the record's brace; the calling method has to close it.
    void first_text(std::string_view name, std::string_view value)
    {
        m_out += "{\"";
        m_out += name;
        m_out += "\":";
        text(value);
    }

    void text_member(std::string_view name, std::string_view value)
    {
        key(name);
        text(value);
    }

    void number_member(std::string_view name, double value)
    {
        key(name);
        m_out += core::float_to_json_number(value).dump();
    }

    void bool_member(std::string_view name, bool value)
    {
        key(name);
        m_out += value ? "true" : "false";
    }

    // The element writer is passed as a member pointer, so one loop places the commas for each
    // record type. An empty vector gives an empty array rather than leaving the member out.
    template<class T>
    void list(const std::vector<T>& items, void (RecordWriter::*write)(const T&))
    {
        m_out += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                m_out += ',';
            (this->*write)(items[i]);
        }
        m_out += ']';
    }

    void text_item(const std::string& value) { text(value); }

    void publication(const core::PublicationLayout& p)
    {
        first_text("author", p.author);
        text_member("header", p.header);
        text_member("footer", p.footer);
        bool_member("suppressFirst", p.suppress_first);
        bool_member("includeNotes", p.include_notes);
        m_out += '}';
    }

    void typography(const core::Typography& t)
    {
        first_text("align", t.align);
        number_member("line", t.line);
        number_member("before", t.before);
        number_member("after", t.after);
        number_member("indent", t.indent);
        m_out += '}';
    }

    void block(const core::Block& b)
    {
        first_text("id", b.id);
        text_member("tag", b.tag);
        text_member("html", b.html);
        if (b.typography) {
            key("typography");
            typography(*b.typography);
        }
        m_out += '}';
    }

    void note(const core::Note& n)
    {
        first_text("id", n.id);
        text_member("kind", n.kind);
        text_member("text", n.text);
        m_out += '}';
    }

    void notes_member(const std::optional<std::vector<core::Note>>& notes)
    {
        // Absent notes leave the key out, while a present but empty list writes an empty array, so
        // the two stay distinct in the file.
        if (!notes)
            return;
        key("notes");
        list(*notes, &RecordWriter::note);
    }

    void snapshot(const core::Snapshot& s)
    {
        first_text("id", s.id);
        text_member("created", s.created);
        text_member("label", s.label);
        key("blocks");
        list(s.blocks, &RecordWriter::block);
        notes_member(s.notes);
        m_out += '}';
    }

    void file(const core::File& f)
    {
        // After a failure the texts are being skipped, so nothing written from here on may reach
        // the cache.
        if (!m_cache || m_error) {
            file_records(f);
            return;
        }
        // Asked before find: a file named in from_cache may stand in the project by its id alone,
        // and its record here must be neither compared nor written.
        if (m_from_cache && m_from_cache->contains(f.id)) {
            kept_file(f.id);
            return;
        }
        if (const std::string* kept = m_cache->find(f)) {
            put_kept(*kept);
            return;
        }
        // An offset rather than a pointer, since m_out may reallocate as it grows. Nothing is
        // borrowed while a file's records are written, so in both output forms the text from here
        // to the end is exactly this file.
        const std::size_t start = m_out.size();
        file_records(f);
        if (!m_error)
            m_cache->keep(f, std::string_view(m_out).substr(start));
    }

    // A text the cache keeps, named rather than copied when the text is made of pieces.
    void put_kept(const std::string& kept)
    {
        // The borrowed string must stay in place and unchanged until the pieces have been used.
        if (m_pieced)
            m_pieced->borrow(kept);
        else
            m_out += kept;
    }

    // A file that stands in the project by its id alone: the cache holds it, and its text once made.
    void kept_file(const std::string& id)
    {
        FileTextCache::Kept kept = m_cache->kept(id);
        // With neither a record nor a text to write, the save has to fail rather than store a file
        // without its content.
        if (!kept.file) {
            m_error = std::string(MISSING_FILE_TEXT);
            return;
        }
        if (kept.text) {
            put_kept(*kept.text);
            return;
        }
        // The cache holds the file but not its text yet: the text is made from the cache's record
        // and kept under the id for the next save.
        const std::size_t start = m_out.size();
        file_records(*kept.file);
        if (!m_error)
            m_cache->keep_text(id, std::string_view(m_out).substr(start));
    }

    void file_records(const core::File& f)
    {
        // Counts files whose text was made here; those taken from the cache do not pass this way.
        ++files_written_here;
        first_text("id", f.id);
        m_out += ",\"type\":\"file\"";
        text_member("title", f.title);
        text_member("created", f.created);
        text_member("modified", f.modified);
        key("blocks");
        list(f.blocks, &RecordWriter::block);
        key("tags");
        list(f.tags, &RecordWriter::text_item);
        key("meta");
        first_text("pov", f.meta.pov);
        text_member("location", f.meta.location);
        text_member("status", f.meta.status);
        text_member("notes", f.meta.notes);
        m_out += '}';
        key("versions");
        list(f.versions, &RecordWriter::snapshot);
        notes_member(f.notes);
        m_out += '}';
    }

    void manuscript_node(const core::ManuscriptNode& node)
    {
        if (auto const* sub = std::get_if<core::Folder>(&node))
            folder(*sub);
        else
            file(std::get<core::File>(node));
    }

    void folder(const core::Folder& f)
    {
        first_text("id", f.id);
        // The root tree is written by this method too, so it also carries its type, and folders
        // nest by way of manuscript_node.
        m_out += ",\"type\":\"folder\"";
        text_member("title", f.title);
        text_member("created", f.created);
        text_member("modified", f.modified);
        key("children");
        list(f.children, &RecordWriter::manuscript_node);
        if (f.publication) {
            key("publication");
            publication(*f.publication);
        }
        m_out += '}';
    }

    void card(const core::Card& c)
    {
        first_text("id", c.id);
        text_member("type", c.type);
        text_member("title", c.title);
        text_member("content", c.content);
        number_member("x", c.x);
        number_member("y", c.y);
        number_member("w", c.w);
        number_member("h", c.h);
        key("tags");
        list(c.tags, &RecordWriter::text_item);
        m_out += '}';
    }

    void edge(const core::Edge& e)
    {
        first_text("id", e.id);
        text_member("from", e.from);
        text_member("to", e.to);
        text_member("label", e.label);
        m_out += '}';
    }

    void whiteboard(const core::Whiteboard& w)
    {
        first_text("id", w.id);
        text_member("title", w.title);
        text_member("created", w.created);
        text_member("modified", w.modified);
        key("nodes");
        list(w.nodes, &RecordWriter::card);
        key("edges");
        list(w.edges, &RecordWriter::edge);
        m_out += '}';
    }

    void board_node(const core::BoardNode& node)
    {
        if (auto const* sub = std::get_if<core::BoardFolder>(&node)) {
            board_folder(*sub);
            return;
        }
        auto const& ref = std::get<core::BoardRef>(node);
        first_text("id", ref.id);
        m_out += ",\"type\":\"board\"";
        text_member("wbId", ref.wb_id);
        m_out += '}';
    }

    void board_folder(const core::BoardFolder& f)
    {
        first_text("id", f.id);
        m_out += ",\"type\":\"wbfolder\"";
        text_member("title", f.title);
        key("children");
        list(f.children, &RecordWriter::board_node);
        m_out += '}';
    }

    void endpoint(const core::Endpoint& e)
    {
        first_text("type", e.type);
        text_member("id", e.id);
        m_out += '}';
    }

    void link(const core::Link& l)
    {
        first_text("id", l.id);
        key("from");
        endpoint(l.from);
        key("to");
        endpoint(l.to);
        text_member("label", l.label);
        // Left out when absent, not written as null.
        if (l.created)
            text_member("created", *l.created);
        m_out += '}';
    }

    std::string& m_out;
    FileTextCache* m_cache = nullptr;
    const FileIds* m_from_cache = nullptr;
    PiecedText* m_pieced = nullptr;
    std::optional<std::string> m_error;
};

template<class Out>
Status write_records(const core::Project& project, Out& out, FileTextCache* cache, const FileIds* from_cache)
{
    RecordWriter writer(out, cache, from_cache);
    writer.project(project);
    Status written = writer.result();
    // Only after a success: once a text has failed, the remaining files bypass the cache, so its
    // record of what was used would be incomplete.
    if (written && cache)
        cache->drop_unused();
    return written;
}

}

Status append_json_text(std::string_view text, std::string& out)
{
    // Remembered so that the fallback can take back everything this call has appended.
    const std::size_t entry_size = out.size();
    out += '"';
    // Bytes from run up to i are checked but not yet copied. For ab"c the quote at 2 makes ab go
    // out, then the escape, and run becomes 3; the closing append then copies c.
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // A text of 20 plain bytes takes one block of 16 and then four single steps, as a second
        // block would read past the end. A block that stops early leaves i on the special byte,
        // which is handled in this same round.
        if (i + 16 <= text.size()) {
            std::size_t plain = plain_prefix_of_block(text.data() + i);
            i += plain;
            if (plain == 16)
                continue;
        }
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // A well-formed character stays in the run and is copied as its own bytes, not as an
            // escape. The call has already moved i past it.
            if (!valid_utf8_char_at(text, i))
                return append_as_json_component(text, entry_size, out);
            continue;
        }
        if (core::needs_json_escape(c)) {
            out.append(text.data() + run, i - run);
            core::append_json_escape(out, c);
            run = i + 1;
        }
        ++i;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
    return {};
}

Status write_project_records(const core::Project& project, std::string& out, FileTextCache* cache, const FileIds* from_cache)
{
    return write_records(project, out, cache, from_cache);
}

Status write_project_records(const core::Project& project, PiecedText& out, FileTextCache* cache, const FileIds* from_cache)
{
    return write_records(project, out, cache, from_cache);
}

// Takes over the caller's string as its buffer and empties it, so the string must outlive this
// object.
PiecedText::PiecedText(std::string& own)
    : m_own(own)
{
    m_own.clear();
}

void PiecedText::clear()
{
    // The runs hold offsets into the buffer, so buffer, runs and m_own_from have to be reset
    // together.
    m_own.clear();
    m_runs.clear();
    m_own_from = 0;
}

// Closes the stretch of own text written since the last borrow, if there is one, then adds the
// borrowed text. Own stretches are stored as offsets because the buffer may move as it grows.
// Writing abc, borrowing five bytes and writing de leaves runs of 3 and 5, with de as the open
// tail from offset 3.
void PiecedText::borrow(const std::string& kept)
{
    if (m_own.size() > m_own_from)
        m_runs.push_back(Run { nullptr, m_own_from, m_own.size() - m_own_from });
    m_own_from = m_own.size();
    m_runs.push_back(Run { &kept, 0, kept.size() });
}

// The views point into the buffer and the borrowed strings, so they hold only until either
// changes. Own text after the last borrow has no run yet and is added at the end.
std::vector<std::string_view> PiecedText::pieces() const
{
    std::vector<std::string_view> pieces;
    pieces.reserve(m_runs.size() + 1);
    for (const Run& run : m_runs)
        pieces.push_back(run.kept ? std::string_view(*run.kept) : std::string_view(m_own).substr(run.offset, run.size));
    if (m_own.size() > m_own_from)
        pieces.push_back(std::string_view(m_own).substr(m_own_from));
    return pieces;
}

std::string PiecedText::joined() const
{
    std::string text;
    text.reserve(size());
    for (std::string_view piece : pieces())
        text += piece;
    return text;
}

std::size_t PiecedText::size() const
{
    // Own runs are already counted in the buffer's size, so only borrowed ones are added: abc,
    // five borrowed bytes and de give 5 + 5 = 10.
    std::size_t size = m_own.size();
    for (const Run& run : m_runs)
        if (run.kept)
            size += run.size;
    return size;
}

}

namespace mirefold::store {

// A running count that is not reset between saves, so the files made by one save are the
// difference of two readings. Both must be taken on the thread that writes, since each thread has
// its own count.
std::uint64_t files_written_on_this_thread()
{
    return files_written_here;
}

}
