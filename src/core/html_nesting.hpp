#pragma once

// A bound on how many elements the HTML parser holds open at once, applied before it runs.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::core::detail {

// The parser looks through its whole stack of open elements at many tokens (each text, each start
// tag while a formatting element is active, each end tag that closes by name), so a fragment that
// keeps many thousands of elements open costs the square of its length. Conversion keeps only
// MAX_PARSE_DEPTH levels, so this many is far more than any kept node needs.
inline constexpr std::size_t MAX_OPEN_ELEMENTS = 1024;

// The fragment without the start tags that would open an element while MAX_OPEN_ELEMENTS are
// already open, and without the end tags that would close such an element; nothing when no tag
// goes (then the fragment parses as written). Which elements are open is estimated by one pass
// over the tags that follows the parser's main rules (implied closings, scopes, special elements)
// and errs towards counting too many; each tag costs constant time whatever is open.
std::optional<std::string> flatten_deep_nesting(std::string_view html);

// One past the ">" of a tag whose name ends at `after_name`, with the tokenizer's attribute rules
// (a ">" inside a quoted value does not end it); npos when the input ends inside the tag.
std::size_t tag_end(std::string_view html, std::size_t after_name);

}
