#include "store/long_blocks.hpp"

#include "core/html.hpp"
#include "core/ids.hpp"
#include "core/sanitize.hpp"
#include "core/validate.hpp"

#include <string>
#include <string_view>

namespace mirefold::store {

namespace {

// Bytes of written HTML a piece is filled to: half the limit (which counts UTF-16 units, never
// more than the bytes) leaves room for the elements written again around a cut.
constexpr std::size_t PIECE_BUDGET = core::BLOCK_HTML_MAX_UNITS / 2;

std::size_t written_size(const core::HtmlNode& node)
{
    return core::serialize_html_nodes(core::HtmlNodes { node }).size();
}

std::size_t written_size(const core::HtmlNodes& nodes)
{
    return core::serialize_html_nodes(nodes).size();
}

// A note's anchor stands for its note exactly once: it is never cut or written twice.
bool is_note_anchor(const core::HtmlElement& element)
{
    for (auto const& attribute : element.attributes)
        if (attribute.name == "data-note-id")
            return true;
    return false;
}

// The bytes a character of text takes once escaped: "&amp;", "&lt;", "&gt;", "&nbsp;".
std::size_t escaped_size(std::string_view text, std::size_t at, std::size_t length)
{
    switch (text[at]) {
    case '&': return 5;
    case '<':
    case '>': return 4;
    default: break;
    }
    return length == 2 && text.substr(at, 2) == "\xC2\xA0" ? 6 : length;
}

std::size_t utf8_length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The text in pieces of at most `budget` escaped bytes, cut between characters.
std::vector<core::HtmlNodes> split_text(std::string_view text, std::size_t budget)
{
    std::vector<core::HtmlNodes> parts;
    std::size_t start = 0;
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = std::min(utf8_length(static_cast<unsigned char>(text[at])), text.size() - at);
        std::size_t size = escaped_size(text, at, length);
        if (used + size > budget && at > start) {
            parts.push_back({ core::HtmlText { std::string(text.substr(start, at - start)) } });
            start = at;
            used = 0;
        }
        used += size;
        at += length;
    }
    parts.push_back({ core::HtmlText { std::string(text.substr(start)) } });
    return parts;
}

std::vector<core::HtmlNodes> split_nodes(const core::HtmlNodes& nodes, std::size_t budget);

// A node too long for one piece in parts, each written within the budget; nothing when it cannot
// be cut.
std::vector<core::HtmlNodes> split_node(const core::HtmlNode& node, std::size_t budget)
{
    if (auto const* text = node.text())
        return split_text(text->text, budget);
    auto const* element = node.element();
    if (!element || is_note_anchor(*element) || element->children.empty())
        return {};
    core::HtmlElement shell = *element;
    shell.children.clear();
    std::size_t wrapper = written_size(core::HtmlNode { shell });
    if (wrapper >= budget / 2)
        return {};
    std::vector<core::HtmlNodes> parts;
    for (auto& inner : split_nodes(element->children, budget - wrapper)) {
        core::HtmlElement part = shell;
        part.children = std::move(inner);
        parts.push_back({ core::HtmlNode { std::move(part) } });
    }
    return parts;
}

// The nodes in order as pieces, each written within the budget where its nodes can be cut.
std::vector<core::HtmlNodes> split_nodes(const core::HtmlNodes& nodes, std::size_t budget)
{
    std::vector<core::HtmlNodes> pieces(1);
    std::size_t used = 0;
    auto next_piece = [&] {
        if (!pieces.back().empty())
            pieces.emplace_back();
        used = 0;
    };
    for (auto const& node : nodes) {
        std::size_t size = written_size(node);
        if (used + size <= budget) {
            pieces.back().push_back(node);
            used += size;
            continue;
        }
        next_piece();
        std::vector<core::HtmlNodes> parts = size <= budget ? std::vector<core::HtmlNodes> {} : split_node(node, budget);
        if (parts.empty()) {
            pieces.back().push_back(node);
            used = size;
            continue;
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0)
                next_piece();
            pieces.back() = std::move(parts[i]);
        }
        used = written_size(pieces.back());
    }
    return pieces;
}

void split_in_folder(core::Folder& folder)
{
    for (auto& child : folder.children) {
        if (auto* inner = std::get_if<core::Folder>(&child)) {
            split_in_folder(*inner);
            continue;
        }
        auto& file = std::get<core::File>(child);
        std::vector<core::Block> blocks;
        blocks.reserve(file.blocks.size());
        for (auto const& block : file.blocks)
            for (auto& piece : split_overlong_block(block))
                blocks.push_back(std::move(piece));
        file.blocks = std::move(blocks);
    }
}

}

std::vector<core::Block> split_overlong_block(const core::Block& block)
{
    if (core::within_utf16_length(block.html, core::BLOCK_HTML_MAX_UNITS))
        return { block };
    std::vector<core::Block> pieces;
    for (auto const& nodes : split_nodes(core::parse_html_fragment(block.html), PIECE_BUDGET)) {
        core::Block piece = pieces.empty() ? block : core::new_block(block.tag, "");
        piece.typography = block.typography;
        piece.html = core::sanitize_block_html(core::serialize_html_nodes(nodes));
        if (!core::within_utf16_length(piece.html, core::BLOCK_HTML_MAX_UNITS))
            return { block };
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

void split_overlong_blocks(core::Project& project)
{
    split_in_folder(project.tree);
}

}
