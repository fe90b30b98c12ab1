/*
 * Reads and sets element attributes, parses point lengths, sanitises the blocks of a tree and
 * copies a project's documents in slices. Both tree walks keep an explicit stack of a list and the
 * next child to visit, so deep nesting costs heap memory instead of call stack. A DocumentsCopier
 * gathers the file list afresh in each unfinished copy_more and remembers only its index into it,
 * which is why the tree must not change between calls.
 */
#include "core/block_html.hpp"

#include "core/sanitize.hpp"

#include <charconv>

namespace mirefold::core {

std::optional<std::string_view> find_attribute_value(const HtmlElement& element, std::string_view name)
{
    // By reference, since the returned view points into the attribute itself and holds only until
    // that attribute changes or goes away.
    for (const auto& a : element.attributes)
        if (a.name == name)
            return a.value;
    return std::nullopt;
}

void set_attribute_value(HtmlElement& element, std::string_view name, std::string_view value)
{
    for (auto& a : element.attributes)
        if (a.name == name) {
            a.value = value;
            return;
        }
    element.attributes.push_back({std::string(name), std::string(value)});
}

namespace {

bool all_digits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}

double parse_pt_length(std::string_view text, double maximum, double fallback)
{
    if (text.size() >= 2 && text.ends_with("pt"))
        text.remove_suffix(2);
    if (text.empty())
        return fallback;
    std::size_t dot = text.find('.');
    // Checked by hand because from_chars would also take a minus sign, "inf" or "nan". A dot needs
    // digits on both sides, so ".5", "12." and "1.2.3" all give the fallback.
    bool shaped = dot == std::string_view::npos
        ? all_digits(text)
        : all_digits(text.substr(0, dot)) && all_digits(text.substr(dot + 1));
    if (!shaped)
        return fallback;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // A digit run too large for a double passes the shape check and is caught here as out of
    // range.
    if (ec != std::errc{} || end != text.data() + text.size())
        return fallback;
    return value <= maximum ? value : fallback;
}

namespace {

void sanitize_blocks(std::vector<Block>& blocks, bool& changed)
{
    for (auto& block : blocks) {
        std::string clean = sanitize_block_html(block.html);
        if (clean != block.html) {
            block.html = std::move(clean);
            changed = true;
        }
    }
}

}

void sanitize_tree_html(Folder& root, bool& changed)
{
    // An explicit stack of (folder, next child), so the walk keeps child order without recursion.
    std::vector<std::pair<Folder*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto& [folder, next] = stack.back();
        if (next == folder->children.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before any push: emplace_back may reallocate the stack, after which
        // folder and next are dangling references.
        ManuscriptNode& child = folder->children[next++];
        if (auto* sub = std::get_if<Folder>(&child)) {
            stack.emplace_back(sub, 0);
            continue;
        }
        auto& file = std::get<File>(child);
        sanitize_blocks(file.blocks, changed);
        for (auto& snapshot : file.versions)
            sanitize_blocks(snapshot.blocks, changed);
    }
}

void collect_files(const std::vector<ManuscriptNode>& children, std::vector<const File*>& files)
{
    std::vector<std::pair<const std::vector<ManuscriptNode>*, std::size_t>> stack{{&children, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next == list->size()) {
            stack.pop_back();
            continue;
        }
        const ManuscriptNode& child = (*list)[next++];
        if (const auto* sub = std::get_if<Folder>(&child))
            stack.emplace_back(&sub->children, 0);
        else
            files.push_back(&std::get<File>(child));
    }
}

namespace {

// The document's part of the copy, and how many bytes of text it took.
std::size_t copy_document(const File& file, WithNotes notes, std::vector<ManuscriptNode>& into)
{
    File part;
    part.id = file.id;
    part.blocks = file.blocks;
    std::size_t bytes = 0;
    for (const Block& block : part.blocks)
        bytes += block.html.size();
    if (notes == WithNotes::Yes) {
        part.notes = file.notes;
        if (part.notes)
            for (const Note& note : *part.notes)
                bytes += note.text.size();
    }
    into.emplace_back(std::move(part));
    return bytes;
}

}

DocumentsCopier::DocumentsCopier(const Project& project, WithNotes notes)
    : m_notes(notes)
{
    m_copy.id = project.id;
}

bool DocumentsCopier::copy_more(const Project& project, std::size_t max_bytes)
{
    if (m_done)
        return true;
    // Listing the documents only gathers pointers: the copying is what costs.
    std::vector<const File*> files;
    collect_files(project.tree.children, files);
    if (m_next == 0)
        m_copy.tree.children.reserve(files.size());
    std::size_t copied = 0;
    // The limit is tested between documents, so one is never split and a call may overshoot. With
    // max_bytes 100 and documents of 60, 70 and 10 bytes, the first call copies two, 130 bytes,
    // and the second copies the last. A limit of zero copies nothing.
    while (m_next < files.size() && copied < max_bytes)
        copied += copy_document(*files[m_next++], m_notes, m_copy.tree.children);
    m_done = m_next >= files.size();
    return m_done;
}

}
