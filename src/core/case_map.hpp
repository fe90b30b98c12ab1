#pragma once

// Case mapping of text for display and matching: the full default mappings of the root locale, so
// that every script maps, not only ASCII.
#include <string>
#include <string_view>

namespace mirefold::core {

// A character may become several, and a capital sigma that ends a word becomes the final small
// sigma. Malformed bytes read as U+FFFD.
std::string lower_case_full(std::string_view text);

// A character may become several ("ß" becomes "SS"). Malformed bytes read as U+FFFD.
std::string upper_case_full(std::string_view text);

}
