#pragma once

// Small services over a block's HTML and over the files of a manuscript tree: attributes, lengths and
// sanitising a whole tree.

#include "core/html.hpp"
#include "core/model.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::core {

// Value of the first attribute named exactly `name` (names compare byte for byte).
std::optional<std::string_view> find_attribute_value(const HtmlElement& element, std::string_view name);

// Replaces the value of the first attribute named `name` where it stands, or appends the pair.
void set_attribute_value(HtmlElement& element, std::string_view name, std::string_view value);

// A length such as "12", "12.5" or "12pt" that is at most `maximum`; anything else gives `fallback`.
double parse_pt_length(std::string_view text, double maximum, double fallback);

// Sanitises the html of every block of every file below `root`, snapshots included; each replaced
// text sets `changed` (which is never cleared).
void sanitize_tree_html(Folder& root, bool& changed);

// Appends every File below `children`, depth first in child order; folders are entered, not listed.
void collect_files(const std::vector<ManuscriptNode>& children, std::vector<const File*>& files);

enum class WithNotes : bool { No, Yes };

// A project of the same id holding only its manuscript documents, in one flat list, each with its
// id and blocks (and its notes when asked), without its versions or the boards: what a worker reads
// of the prose. It is taken a few documents at a time, so that no single frame copies the whole
// book: each call copies the next documents, in collect_files order, until at least `max_bytes` of
// their blocks' markup (and notes' text) have been copied, or all of them. The project must stay as
// it was between the calls; after any change the caller starts a new copy.
class DocumentsCopier {
public:
    explicit DocumentsCopier(const Project& project, WithNotes notes);

    // True once every document is in the copy.
    bool copy_more(const Project& project, std::size_t max_bytes);
    // The copy, whole once copy_more said so.
    Project take() { return std::move(m_copy); }

private:
    Project m_copy;
    WithNotes m_notes;
    std::size_t m_next = 0;
    bool m_done = false;
};

}
