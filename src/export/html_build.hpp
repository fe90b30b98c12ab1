#pragma once

// Small builders over the block-HTML node type, so export code reads the same whatever the node's
// internal layout is.

#include "core/html.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::exporter::html {

using core::HtmlNode;

HtmlNode element(std::string name, std::vector<std::pair<std::string, std::string>> attributes = {},
    std::vector<HtmlNode> children = {});
HtmlNode text(std::string value);

bool is_element(const HtmlNode& node);
bool is_text(const HtmlNode& node);
const std::string& name_of(const HtmlNode& node);
const std::string& text_of(const HtmlNode& node);
// The value of the first attribute of that name.
std::optional<std::string> attribute(const HtmlNode& node, std::string_view name);
std::vector<HtmlNode>& children_of(HtmlNode& node);
const std::vector<HtmlNode>& children_of(const HtmlNode& node);

std::string serialize(const std::vector<HtmlNode>& nodes);

}
