/*
 * Reads a JSON value into the project records, driven by one field table per record type. Each
 * table pairs a key with a small function that stores that member, and a shared routine walks the
 * table, so unknown, missing and mistyped members are reported in the same way everywhere. Control
 * descends from the project through its folders, files and boards, and the first failure returns
 * straight up through the callers. The same templates serve a value that may be emptied and one
 * that must stay intact. The rest builds the wording of the error texts.
 */
#include "core/json_read.hpp"

#include "core/utf8.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <type_traits>
#include <unicode/uchar.h>

namespace mirefold::core {

namespace {

// Gives texts such as: invalid type: null, expected a string. The value's own content is part of
// the message for scalars, while arrays and objects are named by kind alone.
Status invalid_type(const Json& value, std::string_view what)
{
    return fail(fmt::format("invalid type: {}, expected {}", describe_json_value(value), what));
}

// The reader runs over a value it may consume (J = Json: texts move into the records) or over one
// its caller keeps (J = const Json: texts are copied).
template<class J>
Status read_text(J& v, std::string& out)
{
    if (!v.is_string())
        return invalid_type(v, "a string");
    if constexpr (std::is_const_v<J>)
        out = v.template get_ref<const std::string&>();
    else
        out = std::move(v.template get_ref<std::string&>());
    return {};
}

// The library's get_ref throws when the value holds another kind, so callers test is_array first;
// object_of has the same precondition with is_object. The constness of the result follows J, which
// decides whether the elements below are moved from or copied.
template<class J>
auto& array_of(J& v)
{
    if constexpr (std::is_const_v<J>)
        return v.template get_ref<const Json::array_t&>();
    else
        return v.template get_ref<Json::array_t&>();
}

template<class J>
auto& object_of(J& v)
{
    if constexpr (std::is_const_v<J>)
        return v.template get_ref<const Json::object_t&>();
    else
        return v.template get_ref<Json::object_t&>();
}

Status read_u32(const Json& v, std::uint32_t& out)
{
    // This test has to come first because is_number_integer is also true for unsigned values. Read
    // as signed, an integer of 2^63 or more would turn negative and the message would show the
    // wrong number.
    if (v.is_number_unsigned()) {
        auto n = v.get<std::uint64_t>();
        if (n > std::numeric_limits<std::uint32_t>::max())
            return fail(fmt::format("invalid value: integer `{}`, expected u32", n));
        out = static_cast<std::uint32_t>(n);
        return {};
    }
    if (v.is_number_integer()) {
        // Values built in code hold small non-negative numbers as signed integers.
        auto n = v.get<std::int64_t>();
        if (n < 0 || n > std::numeric_limits<std::uint32_t>::max())
            return fail(fmt::format("invalid value: integer `{}`, expected u32", n));
        out = static_cast<std::uint32_t>(n);
        return {};
    }
    // Floating-point values end up here too, so 3.0 is refused where 3 is accepted.
    return invalid_type(v, "u32");
}

// Accepts any JSON number, so 12 and 12.0 give the same result. Integers beyond 2^53 may be
// rounded to the nearest double. Unsigned is tested before signed for the same reason as in
// read_u32: the largest 64-bit value would otherwise become -1.
Status read_f64(const Json& v, double& out)
{
    if (v.is_number_unsigned())
        out = static_cast<double>(v.get<std::uint64_t>());
    else if (v.is_number_integer())
        out = static_cast<double>(v.get<std::int64_t>());
    else if (v.is_number_float())
        out = v.get<double>();
    else
        return invalid_type(v, "f64");
    return {};
}

Status read_bool(const Json& v, bool& out)
{
    if (!v.is_boolean())
        return invalid_type(v, "a boolean");
    out = v.get<bool>();
    return {};
}

// A plain function pointer, not std::function: lambdas without captures convert to it at compile
// time, which lets the field tables be constexpr.
template<class T, class J>
using ReadFn = Status (*)(J&, T&);

// Replaces the previous content of the list. An empty array gives an empty list, while null is a
// type error unless the caller goes through read_optional.
template<class T, class J>
Status read_list(J& v, std::vector<T>& out, ReadFn<T, J> read_item)
{
    if (!v.is_array())
        return invalid_type(v, "a sequence");
    auto& items = array_of(v);
    out.clear();
    out.reserve(items.size());
    for (auto& item : items) {
        // The item is added first and filled in place. When an item fails, the list keeps the
        // items read so far plus the unfinished one, so after an error the result has to be
        // discarded.
        MF_TRY_STATUS(read_item(item, out.emplace_back()));
    }
    return {};
}

// Compares the whole string exactly, case included. The value is taken as const, so a tag is not
// moved out even when the rest of the record is being consumed.
Status expect_tag(const Json& v, std::string_view tag)
{
    if (!v.is_string())
        return invalid_type(v, "a string");
    auto const& text = v.get_ref<const std::string&>();
    if (text != tag)
        return fail(fmt::format("expected type {} but found {}", tag, text));
    return {};
}

// One row of a record's table. The read function receives the whole record and picks the member
// itself, which lets rows of different member types share one array. The row order matters: it
// gives the positions of the array form in read_record and the order of keys in error texts.
template<class R, class J>
struct Field {
    std::string_view key;
    bool optional;
    ReadFn<R, J> read;
};

// Lists the accepted keys in table order. An endpoint gives `type` or `id`, and a note gives one
// of `id`, `kind`, `text`.
template<class R, class J, std::size_t N>
std::string expected_keys(const std::array<Field<R, J>, N>& fields)
{
    if constexpr (N == 1)
        return fmt::format("`{}`", fields[0].key);
    if constexpr (N == 2)
        return fmt::format("`{}` or `{}`", fields[0].key, fields[1].key);
    std::string out = "one of ";
    for (std::size_t i = 0; i < N; ++i) {
        if (i)
            out += ", ";
        out += fmt::format("`{}`", fields[i].key);
    }
    return out;
}

// Accepts a record in two forms: an object with named members, or an array holding the members in
// table order. For a note, ["n1", "idea", "text"] fills id, kind and text. The object form ignores
// member order, but the array form depends on it, so inserting or moving a table row changes what
// such arrays mean.
template<class R, class J, std::size_t N>
Status read_record(J& v, R& out, std::string_view name, const std::array<Field<R, J>, N>& fields)
{
    if (v.is_object()) {
        std::array<bool, N> seen {};
        // The library keeps object members sorted by key, so with several faulty members the first
        // one in key order is reported, not the first in the text.
        for (auto& [key, member] : object_of(v)) {
            std::size_t i = 0;
            while (i < N && fields[i].key != key)
                ++i;
            if (i == N)
                return fail(fmt::format("unknown field `{}`, expected {}", key, expected_keys(fields)));
            MF_TRY_STATUS(fields[i].read(member, out));
            seen[i] = true;
        }
        // Runs after the members that are present have been read, so a bad value is reported ahead
        // of a missing one. The first missing key in table order is named.
        for (std::size_t i = 0; i < N; ++i)
            if (!seen[i] && !fields[i].optional)
                return fail(fmt::format("missing field `{}`", fields[i].key));
        return {};
    }
    if (v.is_array()) {
        auto& items = array_of(v);
        for (std::size_t i = 0; i < N; ++i) {
            if (i >= items.size()) {
                // A short array may end where an optional field would begin; the rest then stays
                // absent. This works because the optional rows stand last in their tables. A block
                // of 3 items has no typography, whereas a note of 2 items fails with invalid
                // length 2.
                if (fields[i].optional)
                    break;
                return fail(fmt::format("invalid length {}, expected struct {} with {} elements", items.size(), name, N));
            }
            MF_TRY_STATUS(fields[i].read(items[i], out));
        }
        // Surplus items are refused, as unknown keys are in the object form. The fields have been
        // read by now, so a bad value among the first N items is reported before the excess
        // length.
        if (items.size() > N)
            return fail(fmt::format("invalid length {}, expected fewer elements in array", items.size()));
        return {};
    }
    return invalid_type(v, fmt::format("struct {}", name));
}

// Optional members: null (or a missing member) leaves them absent.
template<class T, class J, class Optional>
Status read_optional(J& v, Optional& out, ReadFn<T, J> read_value)
{
    if (v.is_null()) {
        out.reset();
        return {};
    }
    // The member is created with default content and then filled. An empty list is therefore
    // present but empty, which differs from null, where the member is absent.
    return read_value(v, out.emplace());
}

template<class J>
Status read_text_list(J& v, std::vector<std::string>& out)
{
    return read_list<std::string, J>(v, out, read_text<J>);
}

template<class J>
Status read_publication(J& v, PublicationLayout& out)
{
    static constexpr std::array<Field<PublicationLayout, J>, 5> fields { {
        { "author", false, [](J& j, PublicationLayout& r) { return read_text(j, r.author); } },
        { "header", false, [](J& j, PublicationLayout& r) { return read_text(j, r.header); } },
        { "footer", false, [](J& j, PublicationLayout& r) { return read_text(j, r.footer); } },
        { "suppressFirst", false, [](J& j, PublicationLayout& r) { return read_bool(j, r.suppress_first); } },
        { "includeNotes", false, [](J& j, PublicationLayout& r) { return read_bool(j, r.include_notes); } },
    } };
    return read_record(v, out, "PublicationLayout", fields);
}

// The four measures take integers or fractions. Neither their range nor the alignment word is
// checked at this stage.
template<class J>
Status read_typography(J& v, Typography& out)
{
    static constexpr std::array<Field<Typography, J>, 5> fields { {
        { "align", false, [](J& j, Typography& r) { return read_text(j, r.align); } },
        { "line", false, [](J& j, Typography& r) { return read_f64(j, r.line); } },
        { "before", false, [](J& j, Typography& r) { return read_f64(j, r.before); } },
        { "after", false, [](J& j, Typography& r) { return read_f64(j, r.after); } },
        { "indent", false, [](J& j, Typography& r) { return read_f64(j, r.indent); } },
    } };
    return read_record(v, out, "Typography", fields);
}

template<class J>
Status read_block(J& v, Block& out)
{
    static constexpr std::array<Field<Block, J>, 4> fields { {
        { "id", false, [](J& j, Block& r) { return read_text(j, r.id); } },
        { "tag", false, [](J& j, Block& r) { return read_text(j, r.tag); } },
        { "html", false, [](J& j, Block& r) { return read_text(j, r.html); } },
        { "typography", true, [](J& j, Block& r) { return read_optional<Typography, J>(j, r.typography, read_typography<J>); } },
    } };
    return read_record(v, out, "Block", fields);
}

template<class J>
Status read_note(J& v, Note& out)
{
    static constexpr std::array<Field<Note, J>, 3> fields { {
        { "id", false, [](J& j, Note& r) { return read_text(j, r.id); } },
        { "kind", false, [](J& j, Note& r) { return read_text(j, r.kind); } },
        { "text", false, [](J& j, Note& r) { return read_text(j, r.text); } },
    } };
    return read_record(v, out, "Note", fields);
}

template<class J>
Status read_blocks(J& v, std::vector<Block>& out)
{
    return read_list<Block, J>(v, out, read_block<J>);
}

template<class J>
Status read_notes(J& v, std::vector<Note>& out)
{
    return read_list<Note, J>(v, out, read_note<J>);
}

template<class J>
Status read_meta(J& v, Meta& out)
{
    static constexpr std::array<Field<Meta, J>, 4> fields { {
        { "pov", false, [](J& j, Meta& r) { return read_text(j, r.pov); } },
        { "location", false, [](J& j, Meta& r) { return read_text(j, r.location); } },
        { "status", false, [](J& j, Meta& r) { return read_text(j, r.status); } },
        { "notes", false, [](J& j, Meta& r) { return read_text(j, r.notes); } },
    } };
    return read_record(v, out, "Meta", fields);
}

template<class J>
Status read_snapshot(J& v, Snapshot& out)
{
    static constexpr std::array<Field<Snapshot, J>, 5> fields { {
        { "id", false, [](J& j, Snapshot& r) { return read_text(j, r.id); } },
        { "created", false, [](J& j, Snapshot& r) { return read_text(j, r.created); } },
        { "label", false, [](J& j, Snapshot& r) { return read_text(j, r.label); } },
        { "blocks", false, [](J& j, Snapshot& r) { return read_blocks(j, r.blocks); } },
        { "notes", true, [](J& j, Snapshot& r) { return read_optional<std::vector<Note>, J>(j, r.notes, read_notes<J>); } },
    } };
    return read_record(v, out, "Snapshot", fields);
}

template<class J>
Status read_file(J& v, File& out)
{
    static constexpr std::array<Field<File, J>, 10> fields { {
        { "id", false, [](J& j, File& r) { return read_text(j, r.id); } },
        { "type", false, [](J& j, File&) { return expect_type_file(j); } },
        { "title", false, [](J& j, File& r) { return read_text(j, r.title); } },
        { "created", false, [](J& j, File& r) { return read_text(j, r.created); } },
        { "modified", false, [](J& j, File& r) { return read_text(j, r.modified); } },
        { "blocks", false, [](J& j, File& r) { return read_blocks(j, r.blocks); } },
        { "tags", false, [](J& j, File& r) { return read_text_list(j, r.tags); } },
        { "meta", false, [](J& j, File& r) { return read_meta(j, r.meta); } },
        { "versions", false, [](J& j, File& r) { return read_list<Snapshot, J>(j, r.versions, read_snapshot<J>); } },
        { "notes", true, [](J& j, File& r) { return read_optional<std::vector<Note>, J>(j, r.notes, read_notes<J>); } },
    } };
    return read_record(v, out, "File", fields);
}

// Declared ahead because folders and tree entries read each other: a folder reads its children as
// entries, and an entry may be a folder again. The recursion goes as deep as the folders in the
// value are nested.
template<class J>
Status read_folder(J& v, Folder& out);

// A tree entry is always an object whose "type" string chooses the record.
const std::string* type_member(const Json& v)
{
    if (!v.is_object())
        return nullptr;
    auto const& members = v.get_ref<const Json::object_t&>();
    auto it = members.find("type");
    if (it == members.end() || !it->second.is_string())
        return nullptr;
    return &it->second.get_ref<const std::string&>();
}

// The type is looked up before the record is read, because it decides which alternative the node
// will hold. An entry written in the array form has no "type" member to find and is refused here,
// although the root folder, which goes directly to read_folder, may have that form.
template<class J>
Status read_manuscript_node(J& v, ManuscriptNode& out)
{
    const std::string* type = type_member(v);
    if (type && *type == "folder")
        return read_folder(v, out.emplace<Folder>());
    if (type && *type == "file")
        return read_file(v, out.emplace<File>());
    return fail("unknown manuscript type");
}

// Reads the root folder as well as nested ones, so its tag is checked here even though
// read_manuscript_node has already compared it for children.
template<class J>
Status read_folder(J& v, Folder& out)
{
    static constexpr std::array<Field<Folder, J>, 7> fields { {
        { "id", false, [](J& j, Folder& r) { return read_text(j, r.id); } },
        { "type", false, [](J& j, Folder&) { return expect_type_folder(j); } },
        { "title", false, [](J& j, Folder& r) { return read_text(j, r.title); } },
        { "created", false, [](J& j, Folder& r) { return read_text(j, r.created); } },
        { "modified", false, [](J& j, Folder& r) { return read_text(j, r.modified); } },
        { "children", false, [](J& j, Folder& r) { return read_list<ManuscriptNode, J>(j, r.children, read_manuscript_node<J>); } },
        { "publication", true, [](J& j, Folder& r) { return read_optional<PublicationLayout, J>(j, r.publication, read_publication<J>); } },
    } };
    return read_record(v, out, "Folder", fields);
}

template<class J>
Status read_card(J& v, Card& out)
{
    static constexpr std::array<Field<Card, J>, 9> fields { {
        { "id", false, [](J& j, Card& r) { return read_text(j, r.id); } },
        { "type", false, [](J& j, Card& r) { return read_text(j, r.type); } },
        { "title", false, [](J& j, Card& r) { return read_text(j, r.title); } },
        { "content", false, [](J& j, Card& r) { return read_text(j, r.content); } },
        { "x", false, [](J& j, Card& r) { return read_f64(j, r.x); } },
        { "y", false, [](J& j, Card& r) { return read_f64(j, r.y); } },
        { "w", false, [](J& j, Card& r) { return read_f64(j, r.w); } },
        { "h", false, [](J& j, Card& r) { return read_f64(j, r.h); } },
        { "tags", false, [](J& j, Card& r) { return read_text_list(j, r.tags); } },
    } };
    return read_record(v, out, "Card", fields);
}

// Both ends are kept as the id strings they came as. Whether a card with such an id exists is not
// looked up here.
template<class J>
Status read_edge(J& v, Edge& out)
{
    static constexpr std::array<Field<Edge, J>, 4> fields { {
        { "id", false, [](J& j, Edge& r) { return read_text(j, r.id); } },
        { "from", false, [](J& j, Edge& r) { return read_text(j, r.from); } },
        { "to", false, [](J& j, Edge& r) { return read_text(j, r.to); } },
        { "label", false, [](J& j, Edge& r) { return read_text(j, r.label); } },
    } };
    return read_record(v, out, "Edge", fields);
}

template<class J>
Status read_whiteboard(J& v, Whiteboard& out)
{
    static constexpr std::array<Field<Whiteboard, J>, 6> fields { {
        { "id", false, [](J& j, Whiteboard& r) { return read_text(j, r.id); } },
        { "title", false, [](J& j, Whiteboard& r) { return read_text(j, r.title); } },
        { "created", false, [](J& j, Whiteboard& r) { return read_text(j, r.created); } },
        { "modified", false, [](J& j, Whiteboard& r) { return read_text(j, r.modified); } },
        { "nodes", false, [](J& j, Whiteboard& r) { return read_list<Card, J>(j, r.nodes, read_card<J>); } },
        { "edges", false, [](J& j, Whiteboard& r) { return read_list<Edge, J>(j, r.edges, read_edge<J>); } },
    } };
    return read_record(v, out, "Whiteboard", fields);
}

// A leaf of the board tree. It holds the id of a whiteboard, not the board itself; the boards are
// read separately into the project's own list, and the two are not matched up while reading.
template<class J>
Status read_board_ref(J& v, BoardRef& out)
{
    static constexpr std::array<Field<BoardRef, J>, 3> fields { {
        { "id", false, [](J& j, BoardRef& r) { return read_text(j, r.id); } },
        { "type", false, [](J& j, BoardRef&) { return expect_type_board(j); } },
        { "wbId", false, [](J& j, BoardRef& r) { return read_text(j, r.wb_id); } },
    } };
    return read_record(v, out, "BoardRef", fields);
}

template<class J>
Status read_board_folder(J& v, BoardFolder& out);

// Works like read_manuscript_node but with its own tags, so an entry of type "folder" or "file" is
// an error in this tree.
template<class J>
Status read_board_node(J& v, BoardNode& out)
{
    const std::string* type = type_member(v);
    if (type && *type == "wbfolder")
        return read_board_folder(v, out.emplace<BoardFolder>());
    if (type && *type == "board")
        return read_board_ref(v, out.emplace<BoardRef>());
    return fail("unknown board tree type");
}

// Calls itself through read_board_node for nested folders, which is why it is declared before that
// function.
template<class J>
Status read_board_folder(J& v, BoardFolder& out)
{
    static constexpr std::array<Field<BoardFolder, J>, 4> fields { {
        { "id", false, [](J& j, BoardFolder& r) { return read_text(j, r.id); } },
        { "type", false, [](J& j, BoardFolder&) { return expect_type_wbfolder(j); } },
        { "title", false, [](J& j, BoardFolder& r) { return read_text(j, r.title); } },
        { "children", false, [](J& j, BoardFolder& r) { return read_list<BoardNode, J>(j, r.children, read_board_node<J>); } },
    } };
    return read_record(v, out, "BoardFolder", fields);
}

template<class J>
Status read_endpoint(J& v, Endpoint& out)
{
    static constexpr std::array<Field<Endpoint, J>, 2> fields { {
        { "type", false, [](J& j, Endpoint& r) { return read_text(j, r.type); } },
        { "id", false, [](J& j, Endpoint& r) { return read_text(j, r.id); } },
    } };
    return read_record(v, out, "Endpoint", fields);
}

template<class J>
Status read_link(J& v, Link& out)
{
    // The ends are records of their own, each with a type and an id, where a whiteboard edge has
    // bare ids. A link without "created", or with null there, is accepted and keeps the member
    // absent.
    static constexpr std::array<Field<Link, J>, 5> fields { {
        { "id", false, [](J& j, Link& r) { return read_text(j, r.id); } },
        { "from", false, [](J& j, Link& r) { return read_endpoint(j, r.from); } },
        { "to", false, [](J& j, Link& r) { return read_endpoint(j, r.to); } },
        { "label", false, [](J& j, Link& r) { return read_text(j, r.label); } },
        { "created", true, [](J& j, Link& r) { return read_optional<std::string, J>(j, r.created, read_text<J>); } },
    } };
    return read_record(v, out, "Link", fields);
}

template<class J>
Status read_project(J& v, Project& out)
{
    static constexpr std::array<Field<Project, J>, 10> fields { {
        { "version", false, [](J& j, Project& r) { return read_u32(j, r.version); } },
        { "id", false, [](J& j, Project& r) { return read_text(j, r.id); } },
        { "projectName", false, [](J& j, Project& r) { return read_text(j, r.project_name); } },
        { "created", false, [](J& j, Project& r) { return read_text(j, r.created); } },
        { "contentModified", false, [](J& j, Project& r) { return read_text(j, r.content_modified); } },
        { "tree", false, [](J& j, Project& r) { return read_folder(j, r.tree); } },
        { "whiteboards", false, [](J& j, Project& r) { return read_list<Whiteboard, J>(j, r.whiteboards, read_whiteboard<J>); } },
        { "wbFolderTree", false, [](J& j, Project& r) { return read_board_folder(j, r.wb_folder_tree); } },
        { "links", false, [](J& j, Project& r) { return read_list<Link, J>(j, r.links, read_link<J>); } },
        { "publication", true, [](J& j, Project& r) { return read_optional<PublicationLayout, J>(j, r.publication, read_publication<J>); } },
    } };
    return read_record(v, out, "Project", fields);
}

// Characters shown as \u{..} in error texts: controls, format and private-use characters, surrogates,
// unassigned code points, separators other than the space, and grapheme extenders (combining marks).
bool escape_in_error(char32_t c)
{
    if (c == U' ')
        return false;
    // Printable ASCII is settled without asking ICU. The bound is 0x7f, not 0x80, so that the
    // delete character goes on to the switch and is escaped as a control.
    if (c < 0x7f)
        return c < 0x20;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        // A combining mark such as U+0301 would otherwise be drawn onto the character before it,
        // even onto the opening quote. A plain letter such as é has no such property and stays
        // readable.
        return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
    }
}

}

// These four wrappers fix the tag for the field tables above, which call them for the "type"
// member of a record.
Status expect_type_folder(const Json& value)
{
    return expect_tag(value, "folder");
}

Status expect_type_file(const Json& value)
{
    return expect_tag(value, "file");
}

Status expect_type_wbfolder(const Json& value)
{
    return expect_tag(value, "wbfolder");
}

Status expect_type_board(const Json& value)
{
    return expect_tag(value, "board");
}

// Writes the fewest digits that read back as the same double, and keeps a ".0" on whole numbers so
// that they can be told from integers in a message. Very large and very small values switch to an
// exponent: 1e15 gives 1000000000000000.0, but 1e16 gives 1e16.
std::string format_float_shortest(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Taken from the sign bit because -0.0 < 0 is false; negative zero thus comes out as -0.0. The
    // digits below are made from the absolute value.
    std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0.0)
        return sign + "0.0";
    char buf[64];
    // The shortest scientific form of a double needs fewer than 30 characters, so the buffer
    // cannot run out. 1234.5 becomes 1.2345e+03, from which the digits 12345 and the exponent 3
    // are taken.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    auto e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.')
            digits.push_back(c);
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus sign is stepped over. Left in place, it
    // would make the conversion fail and the exponent stay 0.
    std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+'), sci.data() + sci.size(), exponent);
    // digits * 10^k, with 10^(kk-1) <= value < 10^kk.
    const int length = static_cast<int>(digits.size());
    // kk is the number of digits before the decimal point. For 1234.5 it is 4 with k = -1, so the
    // point falls inside the digits.
    const int kk = exponent + 1;
    const int k = kk - length;
    std::string out = sign;
    // Whole numbers of up to 16 digits: 1500 has the digits 15, kk = 4 and k = 2, so two zeros are
    // appended to give 1500.0.
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        // Small fractions: 0.00015 has the digits 15 and kk = -3, so three zeros follow the point.
        // The smallest exponent written this way is -5; 1e-6 has kk = -5 and takes the branch
        // below.
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        // The exponent counts from the first digit, which now stands alone before the point, hence
        // kk - 1. 1.5e20 has kk = 21 and gives e20 again.
        out += fmt::format("e{}", kk - 1);
    }
    return out;
}

std::string quote_text_for_error(std::string_view text)
{
    std::string out = "\"";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        // Decoding moves pos past the character, so start and pos enclose its original bytes,
        // which are copied unchanged when no escape is needed. Each continue in the switch goes on
        // with the loop, skipping that copy.
        const char32_t c = decode_utf8(text, pos);
        switch (c) {
        case U'\0': out += "\\0"; continue;
        case U'\t': out += "\\t"; continue;
        case U'\n': out += "\\n"; continue;
        case U'\r': out += "\\r"; continue;
        case U'"': out += "\\\""; continue;
        case U'\\': out += "\\\\"; continue;
        default: break;
        }
        if (escape_in_error(c))
            out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        else
            out.append(text.substr(start, pos - start));
    }
    out += '"';
    return out;
}

// Signed and unsigned integers get the same wording, since the difference lies in how the library
// stores them. Whole floats keep their fraction: 3.0 is described as floating point `3.0`.
std::string describe_json_value(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned:
        return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer:
        return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float:
        return fmt::format("floating point `{}`", format_float_shortest(v.get<double>()));
    case Json::value_t::string:
        return "string " + quote_text_for_error(v.get_ref<const std::string&>());
    case Json::value_t::array:
        return "sequence";
    default:
        return "map";
    }
}

// The const argument selects the copying readers, so the caller's value is unchanged afterwards.
// On an error the partly filled project is dropped and the message alone is returned.
Result<Project> project_from_json_ref(const Json& value)
{
    Project project;
    MF_TRY_STATUS(read_project<const Json>(value, project));
    return project;
}

// Selects the consuming readers, which move the texts out of the parameter. A caller that passes
// its value with std::move avoids copying the strings, but can no longer use that value, even when
// reading fails.
Result<Project> project_from_json_value(Json value)
{
    Project project;
    MF_TRY_STATUS(read_project<Json>(value, project));
    return project;
}

}
