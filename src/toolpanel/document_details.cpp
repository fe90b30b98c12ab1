/*
 * Turns the open document's fields into commands and keeps the text of the tags field. Tags are
 * stored as a list but edited as lines, and parse_tag_lines is the one reading used both for
 * comparing and for saving.
 */
#include "toolpanel/document_details.hpp"

#include "core/chars.hpp"
#include "core/lookup.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace mirefold::toolpanel {

std::vector<std::string> parse_tag_lines(std::string_view text)
{
    std::vector<std::string> tags;
    std::size_t start = 0;
    // The bound includes text.size(), so an empty last line is still read and dropped. For "a\nb"
    // the ends are 1 and 3, then start is 4 and the loop stops.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (auto tag = core::trim_unicode_white(line); !tag.empty())
            tags.emplace_back(tag);
        start = end + 1;
    }
    return tags;
}

const core::File* details_document(const core::Project& project, const std::optional<std::string>& focused_id)
{
    return focused_id ? core::find_file_from_root(project, *focused_id) : nullptr;
}

void settle_tags_buffer(ToolsPanelState& state, const core::File& file)
{
    // Stored tags go through the same parser, so untrimmed ones cannot differ from the buffer
    // forever and reset it each frame. A buffer of "red\n" still matches the tag "red" and keeps
    // its new line.
    auto stored = parse_tag_lines(fmt::format("{}", fmt::join(file.tags, "\n")));
    auto& buffer = state.tags_buffer;
    if (buffer && buffer->first == file.id && parse_tag_lines(buffer->second) == stored)
        return;
    buffer = std::pair { file.id, fmt::format("{}", fmt::join(stored, "\n")) };
}

ToolAction metadata_action(const core::File& file, const core::Meta& meta)
{
    return tool_action::RunCommand { core::UpdateFileMetadata { file.id, std::nullopt, std::nullopt, meta }, "meta:" + file.id };
}

ToolAction tags_action(const core::File& file, std::string_view text)
{
    return tool_action::RunCommand { core::UpdateFileMetadata { file.id, std::nullopt, parse_tag_lines(text), std::nullopt },
        "tags:" + file.id };
}

}
