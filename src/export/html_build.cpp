/*
 * Builds block-HTML nodes and reads them back without callers touching the node's layout. Each
 * reader asks the node for its element or text part and answers with an empty value when the node
 * is of another kind, so callers need not check the kind first.
 */
#include "export/html_build.hpp"

#include "core/block_html.hpp"

namespace mirefold::exporter::html {

namespace {

// The readers return references, so the empty answers must outlive the call.
const std::string EMPTY;
const std::vector<HtmlNode> NO_CHILDREN;

}

HtmlNode element(std::string name, std::vector<std::pair<std::string, std::string>> attributes,
    std::vector<HtmlNode> children)
{
    core::HtmlElement e;
    e.name = std::move(name);
    for (auto& [key, value] : attributes)
        e.attributes.push_back(core::HtmlAttribute { std::move(key), std::move(value) });
    e.children = std::move(children);
    e.html_namespace = true;
    return HtmlNode(std::move(e));
}

HtmlNode text(std::string value)
{
    return HtmlNode(core::HtmlText { std::move(value) });
}

bool is_element(const HtmlNode& node)
{
    return node.element() != nullptr;
}

bool is_text(const HtmlNode& node)
{
    return node.text() != nullptr;
}

const std::string& name_of(const HtmlNode& node)
{
    const core::HtmlElement* e = node.element();
    return e ? e->name : EMPTY;
}

const std::string& text_of(const HtmlNode& node)
{
    const core::HtmlText* t = node.text();
    return t ? t->text : EMPTY;
}

// Returns a copy, and nullopt both for a missing attribute and for a node that is no element; a
// present but empty attribute gives an empty string.
std::optional<std::string> attribute(const HtmlNode& node, std::string_view name)
{
    const core::HtmlElement* e = node.element();
    if (!e)
        return std::nullopt;
    auto value = core::find_attribute_value(*e, name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// The scratch vector is one per thread and emptied at each such call, so nothing should be kept in
// it.
std::vector<HtmlNode>& children_of(HtmlNode& node)
{
    // Texts and comments have no children; what is added to them is dropped.
    static thread_local std::vector<HtmlNode> scratch;
    core::HtmlElement* e = node.element();
    if (!e) {
        scratch.clear();
        return scratch;
    }
    return e->children;
}

const std::vector<HtmlNode>& children_of(const HtmlNode& node)
{
    const core::HtmlElement* e = node.element();
    return e ? e->children : NO_CHILDREN;
}

std::string serialize(const std::vector<HtmlNode>& nodes)
{
    return core::serialize_html_nodes(nodes);
}

}
