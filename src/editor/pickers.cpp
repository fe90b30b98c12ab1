/*
 * Walks the manuscript and board trees depth first and appends an entry for each matching item, so
 * the lists come out in tree order. The walks add to the caller's vector without clearing it,
 * which lets the recursive calls share one list.
 */
#include "editor/pickers.hpp"

namespace mirefold::editor {

namespace {

// Spelled as UTF-8 bytes, so the labels do not depend on the encoding the source is read in.
constexpr std::string_view EM_DASH = "\xE2\x80\x94";
constexpr std::string_view MIDDLE_DOT = "\xC2\xB7";

std::string repeated(std::string_view text, std::size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

}

void outline_entry_label(const core::ManuscriptNode& node, std::size_t depth, std::vector<BinderChoice>& choices)
{
    if (auto* folder = std::get_if<core::Folder>(&node)) {
        // At depth 1 a folder "Draft" reads "— Folder: Draft", and a document in it starts with
        // two dashes.
        choices.push_back({ folder->id, repeated(EM_DASH, depth) + " Folder: " + folder->title });
        for (auto const& child : folder->children)
            outline_entry_label(child, depth + 1, choices);
        return;
    }
    auto const& file = std::get<core::File>(node);
    choices.push_back({ file.id, repeated(EM_DASH, depth) + " Document: " + file.title });
}

void collect_file_blocks(const core::ManuscriptNode& node, const std::string& prefix, std::vector<LinkEndpointChoice>& choices)
{
    if (auto* folder = std::get_if<core::Folder>(&node)) {
        // The prefix carries its own separator: folder "Part One" passes down "Part One / ", and
        // the file "Arrival" in it becomes "Document · Part One / Arrival".
        std::string path = prefix + folder->title + " / ";
        for (auto const& child : folder->children)
            collect_file_blocks(child, path, choices);
        return;
    }
    auto const& file = std::get<core::File>(node);
    std::string path = prefix + file.title;
    choices.push_back({ "file", file.id, "Document " + std::string(MIDDLE_DOT) + " " + path });
    // The number is the block's position counted from 1, while the id is what ties the choice to
    // the block.
    for (std::size_t i = 0; i < file.blocks.size(); ++i)
        choices.push_back({ "block", file.blocks[i].id, "Passage " + std::to_string(i + 1) + " " + std::string(MIDDLE_DOT) + " " + path });
}

void collect_folders(const core::Folder& folder, std::vector<FolderChoice>& choices)
{
    for (auto const& child : folder.children)
        if (auto* sub = std::get_if<core::Folder>(&child)) {
            choices.push_back({ sub->id, sub->title });
            collect_folders(*sub, choices);
        }
}

void collect_board_ids(const core::BoardFolder& folder, std::vector<std::string>& ids)
{
    for (auto const& child : folder.children) {
        if (auto* ref = std::get_if<core::BoardRef>(&child))
            ids.push_back(ref->wb_id);
        else
            collect_board_ids(std::get<core::BoardFolder>(child), ids);
    }
}

}
