#pragma once

// The orders in which the workspace sorts texts and manuscript items.

#include "core/model.hpp"

#include <string>
#include <string_view>

namespace mirefold::workspace {

// Natural text order: UTF-8 bytes ascending (code point order), a prefix before the longer text;
// no case folding, no locale, no numbers.
bool natural_text_less(std::string_view a, std::string_view b);

// Title order of two manuscript nodes: lower-cased titles in natural text order. Titles equal after
// lower-casing are neither before nor after, so a stable sort keeps manuscript order.
bool compare_items_by_text(const core::ManuscriptNode& a, const core::ManuscriptNode& b);

}
