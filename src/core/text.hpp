#pragma once

// Block HTML as runs of text, and its plain text and word count.

#include "core/html.hpp"
#include "core/model.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::core {

// Indices from a top-level node list down to one node.
using NodePath = std::vector<std::size_t>;

// Paths of text nodes, in document order, not interrupted by a block element boundary.
using TextRun = std::vector<NodePath>;

// Block HTML parsed for text work: as table content when it starts with a row group or row tag.
HtmlNodes parse_block_nodes(std::string_view html);

std::vector<TextRun> collect_text_runs(const HtmlNodes& nodes);

// The text node a path of `collect_text_runs` leads to; a path through a non-element is fatal.
const HtmlText& text_at_path(const HtmlNodes& nodes, const NodePath& path);
HtmlText& text_at_path(HtmlNodes& nodes, const NodePath& path);

// The texts of the runs joined by "\n".
std::string nodes_plain_text(const HtmlNodes& nodes);
std::string html_to_plain_text(std::string_view html);
// The same without copying: `html` itself when it holds no markup, else the text read into
// `scratch`, whose storage is kept for a caller that reads one block after another.
std::string_view html_plain_text_view(std::string_view html, std::string& scratch);

std::uint64_t count_words(std::string_view text);

std::uint64_t manuscript_word_count(const Project& project);

// The same count when the blocks whose text is not derived yet hold at most `max_new_bytes` of
// markup between them, else none: a caller with a deadline counts here what is cheap and leaves a
// long parse to a worker. The blocks derived on the way keep their values either way.
std::optional<std::uint64_t> manuscript_word_count_within(const Project& project, std::size_t max_new_bytes);
// One document's part of that count: adds the words of its blocks to `words`, deriving the texts
// not derived yet while `new_bytes`, the markup so derived, stays within `max_new_bytes`; false
// once it would not.
bool add_document_words_within(const File& file, std::uint64_t& words, std::size_t& new_bytes, std::size_t max_new_bytes);

// The plain texts of the blocks joined by "\n".
std::string blocks_plain_text(const std::vector<Block>& blocks);
std::string file_plain_text(const File& file);

// Words added minus words removed between two states of one project; only blocks whose html is
// new, gone or changed are converted.
std::int64_t net_word_change(const Project& before, const Project& after);
// The same for two states of one file, counted as for two projects holding only it: the other
// files are the same on both sides and add nothing. The files are lent, and given back as they were.
std::int64_t file_word_change(File& before, File& after);

}
