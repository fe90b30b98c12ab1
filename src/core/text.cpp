/*
 * Turns the HTML of blocks into plain text and counts the words of blocks, files and whole
 * projects. Text without markup is handed back as it stands, simple inline markup goes through a
 * reader that builds no tree, and the rest is parsed and walked for runs of text nodes, each run
 * becoming one line. The word totals and the joined text of blocks instead ask each block for its
 * derived text. The comparison of two projects uses those counts too, but only for blocks that
 * differ.
 */
#include "core/text.hpp"

#include "core/block_html.hpp"
#include "core/chars.hpp"
#include "core/derived_text.hpp"
#include "core/plain_text_detail.hpp"
#include "core/simple_inline.hpp"
#include "core/utf8.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace mirefold::core {

namespace {

constexpr std::array<std::string_view, 17> BLOCK_ELEMENTS = {"p", "div", "br", "li", "ul", "ol", "blockquote",
    "pre", "h1", "h2", "h3", "h4", "h5", "h6", "td", "th", "tr"};
constexpr std::array<std::string_view, 7> SKIPPED_ELEMENTS = {"svg", "math", "style", "script", "iframe",
    "object", "template"};

bool is_block_element(std::string_view name) { return name == "hr" || is_one_of(name, BLOCK_ELEMENTS); }

// Leaves out the element with all it holds; the note attribute counts even with an empty value.
// The walk asks this before it looks for a block boundary, so a br carrying a note id does not
// break the line.
bool is_skipped(const HtmlElement& e)
{
    return is_one_of(e.name, SKIPPED_ELEMENTS) || find_attribute_value(e, "data-note-id").has_value();
}

// Gathers the paths of text nodes, a path being the child index at each level from the root down.
// Text nodes share a run until a block element starts or ends, and whoever calls walk must call
// finish_run afterwards to keep the last run.
struct RunCollector {
    std::vector<TextRun> runs;
    TextRun current;
    NodePath path;

    void finish_run()
    {
        // Empty runs are dropped, so nested or adjoining block boundaries, as in "</p></div><p>",
        // give no blank lines.
        if (!current.empty())
            runs.push_back(std::move(current));
        current.clear();
    }

    // Recursion is bounded by the parse depth limit of the node lists walked here.
    void walk(const HtmlNodes& nodes)
    {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            path.push_back(i);
            const HtmlNode& node = nodes[i];
            if (node.text()) {
                current.push_back(path);
            } else if (const auto* e = node.element(); e && !is_skipped(*e)) {
                bool block = is_block_element(e->name);
                if (block)
                    finish_run();
                walk(e->children);
                if (block)
                    finish_run();
            }
            path.pop_back();
        }
    }
};

[[noreturn]] void text_path_fault()
{
    std::fputs("text path through element\n", stderr);
    std::abort();
}

bool is_ident_char(char c)
{
    return is_ascii_alnum(c) || c == '_';
}

// Expects `tag` in lower case. The character after it must not continue the name: "<TR class"
// matches "<tr", but "<track" does not.
bool starts_with_tag_ci(std::string_view text, std::string_view tag)
{
    if (text.size() < tag.size())
        return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        if (ascii_lower(text[i]) != tag[i])
            return false;
    }
    return text.size() == tag.size() || !is_ident_char(text[tag.size()]);
}

std::uint32_t category_mask(char32_t c) { return U_GET_GC_MASK(static_cast<UChar32>(c)); }
bool is_letter_or_number(char32_t c) { return (category_mask(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }
// Marks may continue a word but not start one, so a letter followed by a combining accent stays in
// one word.
bool is_word_body(char32_t c) { return (category_mask(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0; }

void skip_word_body(std::string_view text, std::size_t& pos)
{
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!is_word_body(decode_utf8(text, next)))
            return;
        pos = next;
    }
}

// Text with no markup and no character reference is its own plain text, as it is stored. Two byte
// scans: looking each character up in a set of two cost several times as much.
bool is_markup_free(std::string_view html)
{
    return html.find('<') == std::string_view::npos && html.find('&') == std::string_view::npos;
}

// The plain text of inline markup the simple reader takes whole, or of a list of items of it,
// without building a tree; false when the markup goes beyond that, and `out` is then to be dropped.
bool read_simple_block_plain_text(std::string_view html, std::string& out)
{
    // One collector serves all the items, because it remembers whether an earlier line held text:
    // "<li>a</li><li></li><li>b</li>" gives "a" and "b" with a single line feed between them.
    InlinePlainText plain(out);
    if (!html.starts_with("<li>"))
        return read_inline_plain_text(html, plain);
    return for_each_simple_list_item(html, [&](std::string_view item) {
        const bool read = read_inline_plain_text(item, plain);
        plain.end_line();
        return read;
    });
}

}

HtmlNodes parse_block_nodes(std::string_view html)
{
    // An HTML parser drops row and section tags met outside a table, so a block that starts with
    // one needs the table parse to keep its rows and cells apart.
    const std::string_view rest = trim_start_by(html, is_unicode_white_space);
    if (starts_with_tag_ci(rest, "<tbody") || starts_with_tag_ci(rest, "<thead") || starts_with_tag_ci(rest, "<tr"))
        return parse_table_fragment(html);
    return parse_html_fragment(html);
}

std::vector<TextRun> collect_text_runs(const HtmlNodes& nodes)
{
    RunCollector collector;
    collector.walk(nodes);
    // Text after the last block boundary is still in `current` and would be lost without this.
    collector.finish_run();
    return std::move(collector.runs);
}

// The path must not be empty, and its indices must come from a tree of the same shape, as they are
// not range-checked here. Each step but the last must lead to an element and the last to a text
// node, or the program aborts.
HtmlText& text_at_path(HtmlNodes& nodes, const NodePath& path)
{
    HtmlNodes* level = &nodes;
    for (std::size_t step = 0; step + 1 < path.size(); ++step) {
        HtmlElement* e = (*level)[path[step]].element();
        if (!e)
            text_path_fault();
        level = &e->children;
    }
    HtmlText* text = (*level)[path.back()].text();
    if (!text)
        text_path_fault();
    return *text;
}

const HtmlText& text_at_path(const HtmlNodes& nodes, const NodePath& path)
{
    // The other overload only walks the tree, so casting away const changes nothing.
    return text_at_path(const_cast<HtmlNodes&>(nodes), path);
}

// Text nodes of one run are joined with nothing between them: "<p>a<b>b</b></p><p>c</p>" gives
// "ab", a line feed and "c".
std::string nodes_plain_text(const HtmlNodes& nodes)
{
    std::string out;
    bool first = true;
    for (const TextRun& run : collect_text_runs(nodes)) {
        if (!first)
            out += '\n';
        first = false;
        for (const NodePath& path : run)
            out += text_at_path(nodes, path).text;
    }
    return out;
}

// The view points into either `html` or `scratch`, so it holds only while both stay alive and
// unchanged.
std::string_view html_plain_text_view(std::string_view html, std::string& scratch)
{
    if (is_markup_free(html))
        return html;
    // Most blocks hold only simple inline markup: read directly, that costs a small part of a parse.
    scratch.clear();
    // A refusal can come after part of the text was written; the assignment replaces that part.
    if (!read_simple_block_plain_text(html, scratch))
        scratch = nodes_plain_text(parse_block_nodes(html));
    return scratch;
}

std::string html_to_plain_text(std::string_view html)
{
    std::string out;
    // When the view already lies in `out` the text is in place; only a view into `html` has to be
    // copied.
    if (std::string_view text = html_plain_text_view(html, out); text.data() != out.data())
        out.assign(text);
    return out;
}

std::string detail::html_to_plain_text_parsed(std::string_view html)
{
    if (is_markup_free(html))
        return std::string(html);
    return nodes_plain_text(parse_block_nodes(html));
}

std::uint64_t count_words(std::string_view text)
{
    // The word pattern [LN][LMN]*(?:['’][LN][LMN]*)* as a scanner: a word goes on across an
    // apostrophe only when a letter or number follows it.
    std::uint64_t count = 0;
    std::size_t pos = 0;
    // "don't" is one word, while "rock 'n' roll" is three: the apostrophe after "n" is followed by
    // a space, so the word ends there and the outer loop steps over the apostrophe.
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!is_letter_or_number(decode_utf8(text, next))) {
            pos = next;
            continue;
        }
        pos = next;
        skip_word_body(text, pos);
        while (pos < text.size()) {
            std::size_t after = pos;
            char32_t c = decode_utf8(text, after);
            if ((c != U'\'' && c != U'\u2019') || after >= text.size())
                break;
            std::size_t after_letter = after;
            if (!is_letter_or_number(decode_utf8(text, after_letter)))
                break;
            pos = after_letter;
            skip_word_body(text, pos);
        }
        ++count;
    }
    return count;
}

std::uint64_t manuscript_word_count(const Project& project)
{
    // No byte count can exceed SIZE_MAX, so the limited count never gives up and the optional
    // holds a value.
    return *manuscript_word_count_within(project, SIZE_MAX);
}

// Adds to `words` and `new_bytes`, which run on from file to file. Blocks whose derived text is
// already kept cost nothing; the others are charged their HTML size before being derived. With a
// limit of 100 and two such blocks of 60 and 50 bytes, the second brings 110 and is not derived.
// After false, `words` holds only a partial sum.
bool add_document_words_within(const File& file, std::uint64_t& words, std::size_t& new_bytes, std::size_t max_new_bytes)
{
    for (const Block& block : file.blocks) {
        std::shared_ptr<const DerivedText> text = kept_derived_text(block);
        if (!text) {
            new_bytes += block.html.size();
            if (new_bytes > max_new_bytes)
                return false;
            text = derived_text(block);
        }
        words += text->words;
    }
    return true;
}

std::optional<std::uint64_t> manuscript_word_count_within(const Project& project, std::size_t max_new_bytes)
{
    std::vector<const File*> files;
    collect_files(project.tree.children, files);
    std::uint64_t total = 0;
    std::size_t new_bytes = 0;
    for (const File* file : files)
        if (!add_document_words_within(*file, total, new_bytes, max_new_bytes))
            return std::nullopt;
    return total;
}

std::string blocks_plain_text(const std::vector<Block>& blocks)
{
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The separator goes in even beside an empty block, so blocks "a", "" and "b" give a blank
        // line between the letters.
        if (i > 0)
            out += '\n';
        out += derived_text(blocks[i])->plain_text(blocks[i]);
    }
    return out;
}

std::string file_plain_text(const File& file)
{
    return blocks_plain_text(file.blocks);
}

// Adds the words of new or changed blocks and subtracts those of removed or changed ones: a block
// going from 5 words to 7 gives 7 - 5 = 2. Blocks are matched by id within files matched by id, so
// one moved unchanged to another file is added and subtracted, giving 0.
std::int64_t net_word_change(const Project& before, const Project& after)
{
    // Every command goes through here, most of them leaving the prose alone (a card, a rename, a
    // tag): files whose blocks are all the same on both sides are passed over without counting.
    using FileMap = std::unordered_map<std::string_view, const File*>;
    using BlockMap = std::unordered_map<std::string_view, const Block*>;
    // The maps hold views and pointers into the projects, which must stay unaltered while they are
    // used.
    auto files_of = [](const Project& project) {
        std::vector<const File*> files;
        collect_files(project.tree.children, files);
        FileMap map;
        map.reserve(files.size());
        for (const File* file : files)
            map.insert_or_assign(std::string_view(file->id), file);
        return map;
    };
    // A null file gives an empty map, so all the blocks of an added or deleted file count as
    // differing.
    auto blocks_of = [](const File* file) {
        BlockMap map;
        if (file)
            for (const Block& block : file->blocks)
                map.insert_or_assign(std::string_view(block.id), &block);
        return map;
    };
    auto same_blocks = [](const File& a, const File& b) {
        // The order matters here, but blocks that were merely reordered still add nothing, since
        // words_not_in then finds each one by id with equal HTML.
        return std::ranges::equal(a.blocks, b.blocks, [](const Block& x, const Block& y) { return x.id == y.id && x.html == y.html; });
    };
    // Signed, because the net change may be negative.
    auto words = [](const Block& block) { return static_cast<std::int64_t>(derived_text(block)->words); };
    // The words of the blocks of `file` that `other` lacks or holds with another text.
    auto words_not_in = [&](const File* file, const File* other) {
        BlockMap mine = blocks_of(file);
        BlockMap theirs = blocks_of(other);
        std::int64_t total = 0;
        for (const auto& [id, block] : mine) {
            auto it = theirs.find(id);
            if (it == theirs.end() || it->second->html != block->html)
                total += words(*block);
        }
        return total;
    };
    auto counterpart = [](const FileMap& map, std::string_view id) -> const File* {
        auto it = map.find(id);
        return it == map.end() ? nullptr : it->second;
    };

    const FileMap old_files = files_of(before);
    const FileMap new_files = files_of(after);
    std::int64_t net = 0;
    for (const auto& [id, file] : new_files) {
        const File* old = counterpart(old_files, id);
        if (!old || !same_blocks(*old, *file))
            net += words_not_in(file, old);
    }
    for (const auto& [id, file] : old_files) {
        const File* now = counterpart(new_files, id);
        if (!now || !same_blocks(*now, *file))
            net -= words_not_in(file, now);
    }
    return net;
}

// The files are moved into two one-file projects and moved back after counting, which spares
// copying their blocks. That is why the parameters are not const, and why neither may be used
// elsewhere during the call.
std::int64_t file_word_change(File& before, File& after)
{
    Project old_side;
    Project new_side;
    old_side.tree.children.emplace_back(std::move(before));
    new_side.tree.children.emplace_back(std::move(after));
    std::int64_t net = net_word_change(old_side, new_side);
    before = std::move(std::get<File>(old_side.tree.children.front()));
    after = std::move(std::get<File>(new_side.tree.children.front()));
    return net;
}

}
