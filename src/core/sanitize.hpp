#pragma once

// Reducing block HTML to the markup a stored project may hold, safe link targets included.

#include "core/html.hpp"
#include "core/model.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace mirefold::core {

// Nodes inside more than this many enclosing elements vanish when sanitising.
inline constexpr std::size_t MAX_SANITIZE_DEPTH = 100;

// Reduces block HTML to the stored vocabulary. The result sanitises to itself.
std::string sanitize_block_html(std::string_view html);

// Sanitises every block (snapshots included) and every card content; true when a text changed.
bool sanitize_project_html(Project& project);

// The href itself when it is an acceptable link target (mailto, or http(s) whose authority is a host).
std::optional<std::string> safe_link_href(std::string_view href);

Typography parse_style_declarations(std::string_view style);
std::string format_block_style(const Typography& typography);

// The filter step: appends the sanitised form of `input` to `output`.
void sanitize_html_nodes(const HtmlNodes& input, HtmlNodes& output, std::size_t depth);

}
