/*
 * Flattens a project into lists of entities, documents, scopes and relations, walking the folder
 * tree depth first, then the whiteboards, then the project links. Each file's blocks become
 * passages and are also laid out on estimated pages, with no real text rendering. Both carry a
 * position counted from 1 in one running offset per file, which grows by each block's length. That
 * length comes from editor units where it can and from the stored HTML otherwise, so the two ways
 * of counting have to agree.
 */
#include "panels/research_snapshot.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fmt/format.h>
#include <variant>

#include "core/chars.hpp"
#include "core/text.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "editor/convert.hpp"

namespace mirefold::panels {

namespace {

using research::PageEntry;
using research::ResearchSnapshot;
using research::ResearchSourceRef;
using research::SnapshotEntity;
using research::SnapshotPage;
using research::SnapshotPassage;

constexpr double BODY_FONT = 16.0;
// Average character width as a share of the font size: body text on A4 fits floor(628 / (16 *
// 0.52)) = 75 characters on a line.
constexpr double CHARACTER_WIDTH = 0.52;
constexpr double DEFAULT_LINE_SPACING = 1.6;
constexpr double DEFAULT_SPACE_AFTER = 16.0;
constexpr double POINTS_TO_PIXELS = 4.0 / 3.0;
// These extras mirror html_text_length, which adds 2 for each counted element. An item "abc"
// stored as a paragraph in a list item in a list counts 3 + 2 + 2 + 2 = 9 there, and 3 + 4 + 2 = 9
// here.
constexpr std::uint64_t ITEM_EXTRA = 4;
constexpr std::uint64_t PARAGRAPH_EXTRA = 2;
constexpr std::uint64_t BLOCK_EXTRA = 2;

struct Paper {
    double width;
    double height;
};

constexpr Paper A4{628.0, 957.0};
constexpr Paper LETTER{650.0, 890.0};

// What the page model needs of one block.
struct BlockText {
    std::string text;
    // The split path: every position of the block's first unit.
    std::vector<UnitChar> chars;
    // One width per line, read by place_whole only; the split path leaves it empty.
    std::vector<std::uint64_t> line_lengths;
    // How far the block moves the file's offset on, which is more than the width of its text.
    std::uint64_t length = 0;
    bool split = false;
};

struct Metrics {
    double space_before = 0.0;
    double space_after = DEFAULT_SPACE_AFTER;
    double line_height = BODY_FONT * DEFAULT_LINE_SPACING;
    // Never below 1, because lines_for divides by it.
    std::uint64_t per_line = 1;
};

std::uint64_t total_width(const std::vector<UnitChar>& chars)
{
    std::uint64_t width = 0;
    for (const UnitChar& c : chars)
        width += c.width;
    return width;
}

// Positions without a character are left out here though total_width counts them, so the text can
// be shorter than its width.
std::string chars_text(const std::vector<UnitChar>& chars)
{
    std::string text;
    for (const UnitChar& c : chars)
        if (c.character)
            core::append_utf8(text, *c.character);
    return text;
}

// The units' texts joined by line breaks, each adding its width plus `extra` to the length.
BlockText joined_units(const std::vector<ui::TextUnit>& units, std::uint64_t extra)
{
    BlockText block;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::vector<UnitChar> chars = unit_char_map(units[i]);
        if (i > 0)
            block.text += "\n";
        block.text += chars_text(chars);
        block.line_lengths.push_back(total_width(chars));
        block.length += total_width(chars) + extra;
    }
    // The line breaks put into the text are not counted: items "ab" and "c" with an extra of 4
    // give 2 + 4 + 1 + 4 + 2 = 13.
    block.length += BLOCK_EXTRA;
    return block;
}

BlockText stored_form(const core::Block& block)
{
    BlockText out;
    out.text = core::html_to_plain_text(block.html);
    out.length = html_text_length(core::parse_html_fragment(block.html)) + BLOCK_EXTRA;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = out.text.find('\n', start);
        // On the last line `end` is npos and the huge count is cut to what remains. An empty text
        // still gives one line of length 0.
        out.line_lengths.push_back(core::utf16_length(std::string_view(out.text).substr(start, end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

BlockText block_text(const core::Block& stored, const editor::EditorBlock& block)
{
    switch (block.kind) {
    case editor::BlockKind::Text:
    case editor::BlockKind::Code: {
        BlockText out;
        out.split = true;
        if (!block.units.empty()) {
            out.chars = unit_char_map(block.units.front());
            out.text = chars_text(out.chars);
        }
        out.length = total_width(out.chars) + BLOCK_EXTRA;
        return out;
    }
    case editor::BlockKind::BulletList:
    case editor::BlockKind::NumberedList:
        return joined_units(block.units, ITEM_EXTRA);
    case editor::BlockKind::Quote:
        return joined_units(block.units, PARAGRAPH_EXTRA);
    case editor::BlockKind::Rule:
        // The length is 1 with no block extra, the same as html_text_length counts for "hr".
        return BlockText{.text = {}, .chars = {}, .line_lengths = {}, .length = 1, .split = false};
    case editor::BlockKind::Table:
    case editor::BlockKind::Kept:
        break;
    }
    return stored_form(stored);
}

Metrics block_metrics(const editor::EditorBlock& block, const Paper& paper)
{
    double font = BODY_FONT;
    Metrics metrics;
    double indent = 0.0;
    double spacing = DEFAULT_LINE_SPACING;
    if (block.kind == editor::BlockKind::Text) {
        // A level 1 heading gets 16 * 1.7 = 27.2 and level 3 gets 16 * 1.46 = 23.36, so larger
        // headings fit fewer characters on a line and take taller lines.
        if (const auto level = editor::heading_level(block.tag))
            font = BODY_FONT * (1.7 - 0.12 * (*level - 1));
        if (block.typography) {
            // The line value is a factor of the font size and is used as it is, while the other
            // three are points: 12 points become 16 pixels.
            spacing = block.typography->line;
            metrics.space_before = block.typography->before * POINTS_TO_PIXELS;
            metrics.space_after = block.typography->after * POINTS_TO_PIXELS;
            indent = block.typography->indent * POINTS_TO_PIXELS;
        }
    }
    // The floor of 1 also covers an indent wider than the paper, whose negative quotient must not
    // reach the unsigned cast.
    metrics.per_line = static_cast<std::uint64_t>(std::max(1.0, std::floor((paper.width - indent) / (font * CHARACTER_WIDTH))));
    metrics.line_height = font * spacing;
    return metrics;
}

std::uint64_t lines_for(std::uint64_t length, std::uint64_t per_line)
{
    // Rounds up, and an empty line still takes one: with 75 per line, 0 gives 1, 75 gives 1 and 76
    // gives 2.
    return std::max<std::uint64_t>(1, (length + per_line - 1) / per_line);
}

// Writes one block's entries. It holds references to the block, the file id and the layout's page
// list, so it must not outlive them, and it sees pages the layout adds while the block is being
// placed.
struct PageWriter {
    const core::Block& block;
    std::string_view path;
    std::string page_label;
    const std::string& file_id;
    std::vector<SnapshotPage>& pages;

    void append_to_last_page(std::string text, std::uint64_t position)
    {
        assert(!pages.empty() && "a page");
        SnapshotPage& page = pages.back();
        ResearchSourceRef source{.position = position, .kind = "block", .id = block.id, .document_id = file_id,
                                 .board_id = {},
                                 .label = fmt::format("{} · Page {} ({}, approximate)", path, page.number, page_label)};
        page.entries.push_back({std::move(source), std::move(text), block.id});
    }
};

// Fills pages from top to bottom. `used` is the height taken on the last page, the only one that
// still receives entries, and there is a page from the start, so a file without blocks yields one
// empty page.
struct Layout {
    const Paper& paper;
    std::vector<SnapshotPage> pages{SnapshotPage{.entries = {}, .number = 1, .overflows = false}};
    double used = 0.0;

    void new_page()
    {
        pages.push_back({.entries = {}, .number = pages.size() + 1, .overflows = false});
        used = 0.0;
    }

    // Keeps the block on a single page. One taller than the paper is not cut but marks its page as
    // overflowing, and `used` then exceeds the paper, which sends the next block to a new page.
    void place_whole(PageWriter& writer, BlockText& block, const Metrics& metrics, std::uint64_t offset)
    {
        std::uint64_t lines = 0;
        for (const std::uint64_t length : block.line_lengths)
            lines += lines_for(length, metrics.per_line);
        lines = std::max<std::uint64_t>(1, lines);
        // space_before is not needed: block_metrics sets it for Text blocks only, and those take
        // the split path.
        const double height = metrics.space_after + metrics.line_height * static_cast<double>(lines);
        // An empty page is never left behind, as a block too tall for any page would not fit
        // better on the next one.
        if (used + height > paper.height && !pages.back().entries.empty())
            new_page();
        writer.append_to_last_page(std::move(block.text), offset + 1);
        used += height;
        if (height > paper.height)
            pages.back().overflows = true;
    }

    // Cuts the block into one entry per page, measured in character widths. On a fresh A4 page
    // body text has room for floor((957 - 16) / 25.6) = 36 lines, or 2700 positions, so a block of
    // width 3000 gives entries at offset + 1 and offset + 2701, the second with 4 lines.
    void place_split(PageWriter& writer, const BlockText& block, const Metrics& metrics, std::uint64_t offset)
    {
        const std::uint64_t total = total_width(block.chars);
        const double spacing = metrics.space_before + metrics.space_after;
        std::uint64_t start = 0;
        std::size_t next_char = 0;
        std::uint64_t width_before = 0;
        while (true) {
            if (used + metrics.line_height + spacing > paper.height && !pages.back().entries.empty())
                new_page();
            const double room = std::floor((paper.height - used - spacing) / metrics.line_height);
            // At least one line is placed even when none fits, so each round moves forward and the
            // loop ends; it also keeps a negative room out of the cast.
            const std::uint64_t fit = room < 1.0 ? 1 : static_cast<std::uint64_t>(room);
            const std::uint64_t end = std::min(total, start + fit * metrics.per_line);
            std::string text;
            // A character of width 2 that starts before `end` stays whole on this page.
            // `next_char` and `width_before` live outside the page loop, so the next page goes on
            // with the character after it.
            for (; next_char < block.chars.size() && width_before < end; ++next_char) {
                if (block.chars[next_char].character)
                    core::append_utf8(text, *block.chars[next_char].character);
                width_before += block.chars[next_char].width;
            }
            // Runs for an empty block too, which gets an entry with no text and takes one line of
            // height.
            writer.append_to_last_page(std::move(text), offset + 1 + start);
            used += static_cast<double>(lines_for(end - start, metrics.per_line)) * metrics.line_height + spacing;
            if (total <= end)
                return;
            new_page();
            start = end;
        }
    }
};

std::string upper_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Returns a copy, so that sibling folders and files extend the same parent path without seeing
// each other's names.
std::vector<std::string> extend_path(const std::vector<std::string>& path, const std::string& more)
{
    std::vector<std::string> out = path;
    out.push_back(more);
    return out;
}

std::string joined_path(const std::vector<std::string>& titles)
{
    std::string out;
    for (std::size_t i = 0; i < titles.size(); ++i)
        out += (i == 0 ? "" : " / ") + titles[i];
    return out;
}

struct SnapshotWriter {
    bool letter;
    std::string page_size;
    ResearchSnapshot& snapshot;

    void write_file(const core::File& file, const std::vector<std::string>& ids, const std::vector<std::string>& titles)
    {
        const std::string path = joined_path(extend_path(titles, file.title));
        snapshot.entities.push_back({{{}, "file", file.id, file.id, {}, path}, file.id, "file", file.title, file.tags, {}});
        DocumentLayout layout = write_snapshot_document(file, path, letter, page_size);
        // Must come before the passages are moved into the document below.
        for (const SnapshotPassage& passage : layout.passages)
            snapshot.entities.push_back({passage.source, passage.id, "block", passage.source.label, {}, {}});
        snapshot.documents.push_back(
            {file.id, file.title, path, ids, std::move(layout.passages), std::move(layout.pages)});
        snapshot.scopes.push_back({file.id, "file", file.title, path, {file.id}});
    }

    // Records the folder's entity before its children but its scope after them, since the scope
    // lists documents that the recursion has yet to append.
    void write_tree(const core::Folder& folder, const std::vector<std::string>& parent_ids,
                    const std::vector<std::string>& parent_titles)
    {
        const std::vector<std::string> titles = extend_path(parent_titles, folder.title);
        const std::string path = joined_path(titles);
        snapshot.entities.push_back({{{}, "folder", folder.id, {}, {}, path}, folder.id, "folder", folder.title, {}, {}});
        const std::vector<std::string> ids = extend_path(parent_ids, folder.id);
        // Documents are only ever appended, so those from this index on are the ones below this
        // folder, at any depth. With 3 documents before it, a folder holding one file and a
        // subfolder of two covers indexes 3 to 5.
        const std::size_t first_document = snapshot.documents.size();
        for (const core::ManuscriptNode& child : folder.children) {
            if (const auto* sub = std::get_if<core::Folder>(&child))
                write_tree(*sub, ids, titles);
            else
                write_file(std::get<core::File>(child), ids, titles);
        }
        std::vector<std::string> documents;
        for (std::size_t i = first_document; i < snapshot.documents.size(); ++i)
            documents.push_back(snapshot.documents[i].id);
        snapshot.scopes.push_back({folder.id, "folder", folder.title, path, std::move(documents)});
    }

    void write_board(const core::Whiteboard& board)
    {
        snapshot.entities.push_back(
            {{{}, "whiteboard", board.id, {}, board.id, board.title}, board.id, "whiteboard", board.title, {}, {}});
        for (const core::Card& card : board.nodes) {
            snapshot.entities.push_back({{{}, "node", card.id, {}, board.id, fmt::format("{} / {}", board.title, card.title)},
                                         card.id,
                                         card.type,
                                         card.title,
                                         card.tags,
                                         core::html_to_plain_text(card.content)});
            // Membership has no id of its own, so one is made from both ids: board "b1" and card
            // "c7" give "membership:b1:c7".
            snapshot.relations.push_back({fmt::format("membership:{}:{}", board.id, card.id), board.id, card.id,
                                          "Card belongs to board", "board membership"});
        }
        for (const core::Edge& edge : board.edges)
            snapshot.relations.push_back({edge.id, edge.from, edge.to, edge.label, "board edge"});
    }
};

}

// Maps the text of the unit's runs to positions. Run lengths are in bytes and each run is decoded
// by itself, so a run has to begin and end on a character boundary.
std::vector<UnitChar> unit_char_map(const ui::TextUnit& unit)
{
    std::vector<UnitChar> chars;
    std::size_t at = 0;
    for (const ui::TextRun& run : unit.runs) {
        // A run that claims more than the text holds is cut at its end, and later runs then add
        // nothing.
        const std::size_t end = std::min<std::size_t>(unit.text.size(), at + run.len);
        for (const char32_t c : core::to_utf32(std::string_view(unit.text).substr(at, end - at))) {
            // Characters of a run with a note id hold a position each but carry no character, so
            // they count in offsets and stay out of the text.
            if (run.style.note_id)
                chars.push_back({1, std::nullopt});
            else
                chars.push_back({static_cast<std::uint8_t>(core::utf16_width(c)), c});
        }
        at = end;
    }
    return chars;
}

// Counts positions over the node tree by recursion: text by its UTF-16 length, a break or rule as
// 1, a listed element as its content plus 2, another element as its content alone. A paragraph
// with "a", a break and "b" gives 1 + 1 + 1 + 2 = 5.
std::uint64_t html_text_length(const core::HtmlNodes& nodes)
{
    static constexpr std::string_view COUNTED_BLOCKS[] = {"p",  "h1", "h2", "h3", "h4", "h5", "h6",  "li",
                                                          "ul", "ol", "tr", "td", "th", "pre", "table", "blockquote"};
    std::uint64_t length = 0;
    for (const core::HtmlNode& node : nodes) {
        if (const core::HtmlText* text = node.text()) {
            length += core::utf16_length(text->text);
        } else if (const core::HtmlElement* element = node.element()) {
            if (element->name == "br" || element->name == "hr")
                length += 1;
            else if (std::ranges::find(COUNTED_BLOCKS, element->name) != std::end(COUNTED_BLOCKS))
                length += html_text_length(element->children) + 2;
            else
                length += html_text_length(element->children);
        }
    }
    return length;
}

DocumentLayout write_snapshot_document(const core::File& file, std::string_view path, bool letter,
                                       std::string_view page_size)
{
    // Both choices are constants of the same type, so the expression names one of them rather than
    // a temporary, and the layout's reference stays valid.
    Layout layout{letter ? LETTER : A4};
    DocumentLayout out;
    std::uint64_t offset = 0;
    for (const core::Block& stored : file.blocks) {
        const editor::EditorBlock block = editor::block_to_editor_block(stored);
        BlockText text = block_text(stored, block);
        ResearchSourceRef source{.position = offset + 1, .kind = "block", .id = stored.id, .document_id = file.id,
                                 .board_id = {},
                                 .label = fmt::format("{} · Passage {}", path, out.passages.size() + 1)};
        // The text is copied because place_whole moves it out of the block later in this round.
        out.passages.push_back({std::move(source), stored.id, text.text});
        const Metrics metrics = block_metrics(block, layout.paper);
        PageWriter writer{stored, path, upper_ascii(page_size), file.id, layout.pages};
        if (text.split)
            layout.place_split(writer, text, metrics, offset);
        else
            layout.place_whole(writer, text, metrics, offset);
        // Comes after the placing, so that a passage and its page entries start from the same
        // offset. Paragraphs "abc" and "de" start at positions 1 and 6, as the first has length 3
        // + 2.
        offset += text.length;
    }
    out.pages = std::move(layout.pages);
    return out;
}

ResearchSnapshot build_research_snapshot(const core::Project& project, bool letter)
{
    ResearchSnapshot snapshot;
    snapshot.project_id = project.id;
    snapshot.project_name = project.project_name;
    snapshot.content_modified = project.content_modified;
    // Set before the writer is made, because the writer takes its own copy of the page size.
    snapshot.page_size = letter ? "letter" : "a4";
    snapshot.manuscript_id = project.tree.id;
    SnapshotWriter writer{letter, snapshot.page_size, snapshot};
    // Starts with empty parent paths, so the root folder's title opens the path of each folder and
    // file.
    writer.write_tree(project.tree, {}, {});
    for (const core::Whiteboard& board : project.whiteboards)
        writer.write_board(board);
    for (const core::Link& link : project.links)
        snapshot.relations.push_back({link.id, link.from.id, link.to.id, link.label, "project link"});
    return snapshot;
}

}
