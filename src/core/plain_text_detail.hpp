#pragma once

// The plain text of block HTML as the HTML parser alone reads it, the reference the faster reader is checked
// against.

#include <string>
#include <string_view>

namespace mirefold::core::detail {

// What html_to_plain_text gives, with markup always read by the HTML parser rather than by its
// reader of simple markup: the reference that reader's output is held to.
std::string html_to_plain_text_parsed(std::string_view html);

}
