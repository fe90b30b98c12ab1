/*
 * Builds the page-jump choices one page at a time and hands text shortening on to the ui function
 * of the same name.
 */
#include "workspace/display.hpp"

#include "ui/formats.hpp"

#include <fmt/format.h>

namespace mirefold::workspace {

std::string truncate_with_ellipsis(std::string_view text, std::size_t max_chars)
{
    return ui::truncate_with_ellipsis(text, max_chars);
}

void push_number_text(std::vector<PageChoice>& choices, std::size_t page, std::size_t page_count)
{
    choices.push_back({ fmt::format("{}", page), fmt::format("Page {} of {}", page, page_count) });
}

std::vector<PageChoice> collect_page_numbers(std::size_t page_count)
{
    std::vector<PageChoice> choices;
    choices.reserve(page_count);
    // A count of 3 gives "1", "2" and "3", the last labelled "Page 3 of 3".
    for (std::size_t page = 1; page <= page_count; ++page)
        push_number_text(choices, page, page_count);
    return choices;
}

}
