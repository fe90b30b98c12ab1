#pragma once

// Texts cut to fit the workspace, and the choices of the page jump.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::workspace {

inline constexpr std::string_view ELLIPSIS = "\u2026";

// The text shortened for display to at most `max_chars` code points: unchanged when it fits, else
// its first max_chars - 1 characters and "…" (a limit of 0 still gives "…"). Words are not kept.
std::string truncate_with_ellipsis(std::string_view text, std::size_t max_chars);

// One choice of the page jump: the page number in decimal and its label.
struct PageChoice {
    std::string value;
    std::string label;

    bool operator==(const PageChoice&) const = default;
};

// Appends the choice for page `page` of `page_count`: "Page {} of {}".
void push_number_text(std::vector<PageChoice>& choices, std::size_t page, std::size_t page_count);

// One choice per page, from 1 up; none for a count of 0.
std::vector<PageChoice> collect_page_numbers(std::size_t page_count);

}
