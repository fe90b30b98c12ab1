/*
 * Turns the manifest's JSON text into a Manifest, or into nothing if a rule is broken. A SAX parse
 * feeds the builder, which grows a tree of nodes; helpers then read records out of that tree and
 * check the type of each value they take. The helpers hand around pointers and views into the
 * tree, so it must stay unchanged until the strings have been copied out.
 */
#include "update/release_manifest.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace mirefold::update {

namespace {

// A JSON value that keeps every member of an object in order, repeated keys included, which the
// library's own document type would fold into one.
struct Node {
    // Scalar stands for booleans and numbers, whose values are dropped because no manifest field
    // accepts one.
    enum class Kind : std::uint8_t { Null, Scalar, String, Array, Object };
    Kind kind = Kind::Null;
    std::string text;
    // For an object, items[i] is the value of keys[i]; an array leaves keys empty.
    std::vector<Node> items;
    std::vector<std::string> keys;
};

Node node(Node::Kind kind, std::string text = {})
{
    Node made;
    made.kind = kind;
    made.text = std::move(text);
    return made;
}

class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    Node root;

    bool null() override { return add(node(Node::Kind::Null)); }
    bool boolean(bool) override { return add(node(Node::Kind::Scalar)); }
    bool number_integer(number_integer_t) override { return add(node(Node::Kind::Scalar)); }
    bool number_unsigned(number_unsigned_t) override { return add(node(Node::Kind::Scalar)); }
    bool number_float(number_float_t, const string_t&) override { return add(node(Node::Kind::Scalar)); }
    bool string(string_t& value) override { return add(node(Node::Kind::String, std::move(value))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Node::Kind::Object); }
    bool key(string_t& value) override
    {
        // Only the key is stored here; its value arrives with the next event and lands in items at
        // the same index.
        m_open.back()->keys.push_back(std::move(value));
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Node::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Returns the address the node has inside the tree, which open() pushes so that later events
    // are added beneath it.
    Node* add(Node node)
    {
        if (m_open.empty()) {
            root = std::move(node);
            return &root;
        }
        m_open.back()->items.push_back(std::move(node));
        return &m_open.back()->items.back();
    }
    bool open(Node::Kind kind) { return (m_open.push_back(add(node(kind))), true); }
    bool close() { return (m_open.pop_back(), true); }

    // The path from the root to the innermost open container. These pointers stay valid because a
    // container's items grow only while it is innermost, so a reallocation moves closed children
    // and never an open one.
    std::vector<Node*> m_open;
};

// The members of an object, or none when a key repeats.
std::optional<std::vector<std::pair<std::string_view, const Node*>>> unique_members(const Node& object)
{
    std::vector<std::pair<std::string_view, const Node*>> members;
    for (std::size_t i = 0; i < object.keys.size(); ++i) {
        for (const auto& [key, value] : members)
            if (key == object.keys[i])
                return std::nullopt;
        members.emplace_back(object.keys[i], &object.items[i]);
    }
    return members;
}

const Node* member(const std::vector<std::pair<std::string_view, const Node*>>& members, std::string_view key)
{
    for (const auto& [name, value] : members)
        if (name == key)
            return value;
    return nullptr;
}

// The named fields of a record written as an object (by key) or as an array (by position, at
// most as many as there are fields); a repeated key fails.
std::optional<std::vector<const Node*>> record_fields(const Node& node, std::initializer_list<std::string_view> names)
{
    // An entry stays null when its field is absent, which callers can tell from a malformed
    // record: the array ["0.5.0"] read as a manifest gives the version and two nulls.
    std::vector<const Node*> fields(names.size(), nullptr);
    if (node.kind == Node::Kind::Array) {
        if (node.items.size() > names.size())
            return std::nullopt;
        for (std::size_t i = 0; i < node.items.size(); ++i)
            fields[i] = &node.items[i];
        return fields;
    }
    if (node.kind != Node::Kind::Object)
        return std::nullopt;
    auto members = unique_members(node);
    if (!members)
        return std::nullopt;
    std::size_t i = 0;
    for (std::string_view name : names)
        fields[i++] = member(*members, name);
    return fields;
}

std::optional<std::string> required_string(const Node* node)
{
    // A missing field, a JSON null and any other type all end the same way.
    if (!node || node->kind != Node::Kind::String)
        return std::nullopt;
    return node->text;
}

std::optional<ReleasePlatform> read_platform(const Node& node)
{
    auto fields = record_fields(node, { "signature", "url" });
    if (!fields)
        return std::nullopt;
    auto signature = required_string((*fields)[0]);
    auto url = required_string((*fields)[1]);
    if (!signature || !url)
        return std::nullopt;
    return ReleasePlatform { std::move(*signature), std::move(*url) };
}

}

std::optional<Manifest> parse_release_manifest(std::string_view text)
{
    // The JSON reader would skip a byte-order mark; the manifest's rules do not.
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    TreeBuilder builder;
    bool parsed = false;
    try {
        // The last argument makes the parser demand the end of input after the document. Syntax
        // errors come back as false through parse_error; the catch covers exceptions such as a
        // failed allocation.
        parsed = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!parsed)
        return std::nullopt;
    auto fields = record_fields(builder.root, { "version", "notes", "platforms" });
    if (!fields)
        return std::nullopt;
    Manifest manifest;
    auto version = required_string((*fields)[0]);
    if (!version)
        return std::nullopt;
    manifest.version = std::move(*version);
    if (const Node* notes = (*fields)[1]; notes && notes->kind != Node::Kind::Null) {
        if (notes->kind != Node::Kind::String)
            return std::nullopt;
        manifest.notes = notes->text;
    }
    if (const Node* platforms = (*fields)[2]) {
        // Unlike the records, this map has no array form, and null is refused too; leaving it out
        // gives an empty map.
        if (platforms->kind != Node::Kind::Object)
            return std::nullopt;
        // Walks the raw keys instead of using unique_members, so a repeat is allowed here. One bad
        // entry still fails the whole manifest, even if it is for another platform or a later
        // repeat would replace it.
        for (std::size_t i = 0; i < platforms->keys.size(); ++i) {
            auto platform = read_platform(platforms->items[i]);
            if (!platform)
                return std::nullopt;
            manifest.platforms.insert_or_assign(platforms->keys[i], std::move(*platform));
        }
    }
    return manifest;
}

}
