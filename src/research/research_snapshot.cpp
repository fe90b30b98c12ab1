#include "research/research_snapshot.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <fmt/format.h>
#include <variant>

#include "core/chars.hpp"
#include "core/derived_text.hpp"
#include "core/simple_inline.hpp"
#include "core/text.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "document/convert.hpp"

namespace mirefold::research {

namespace {

using research::PageEntry;
using research::ResearchSnapshot;
using research::ResearchSourceRef;
using research::SnapshotEntity;
using research::SnapshotPage;
using research::SnapshotPassage;

constexpr double BODY_FONT = 16.0;
constexpr double CHARACTER_WIDTH = 0.52;
constexpr double DEFAULT_LINE_SPACING = 1.6;
constexpr double DEFAULT_SPACE_AFTER = 16.0;
constexpr double POINTS_TO_PIXELS = 4.0 / 3.0;
constexpr std::uint64_t ITEM_EXTRA = 4;
constexpr std::uint64_t PARAGRAPH_EXTRA = 2;
constexpr std::uint64_t BLOCK_EXTRA = 2;

struct Paper {
    double width;
    double height;
};

constexpr Paper A4{628.0, 957.0};
constexpr Paper LETTER{650.0, 890.0};

// One run of a text unit: its length in bytes, and whether it is a note marker.
struct Segment {
    std::size_t length = 0;
    bool note = false;
};

// Walks the positions of a unit's runs: every code point takes its UTF-16 width, a note marker's one
// position each and shows nothing.
struct PositionCursor {
    std::string_view text;
    const std::vector<Segment>* segments = nullptr;
    std::size_t segment = 0;
    std::size_t segment_start = 0;
    std::size_t at = 0;
    std::uint64_t width = 0;

    // Takes positions while the width is below `end`, appending the shown characters to `out`.
    void advance(std::uint64_t end, std::string& out)
    {
        while (segment < segments->size() && width < end) {
            const Segment& run = (*segments)[segment];
            const std::size_t start = std::min(segment_start, text.size());
            const std::string_view bytes = text.substr(start, std::min(run.length, text.size() - start));
            if (at >= bytes.size()) {
                segment_start = start + bytes.size();
                at = 0;
                ++segment;
                continue;
            }
            if (!run.note && static_cast<unsigned char>(bytes[at]) < 0x80) {
                // ASCII takes one position a byte and shows as it is.
                std::size_t ascii = at;
                const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(end - width, bytes.size() - at));
                while (ascii - at < room && static_cast<unsigned char>(bytes[ascii]) < 0x80)
                    ++ascii;
                out.append(bytes.substr(at, ascii - at));
                width += ascii - at;
                at = ascii;
                continue;
            }
            const char32_t c = core::decode_utf8(bytes, at);
            if (run.note) {
                width += 1;
            } else {
                width += core::utf16_width(c);
                core::append_utf8(out, c);
            }
        }
    }
};

// What the page model needs of one block.
struct BlockText {
    std::string text;
    // The split path: the first unit's text and runs, which the block's positions walk.
    std::string_view unit_text;
    std::vector<Segment> segments;
    std::uint64_t width = 0;
    std::vector<std::uint64_t> line_lengths;
    std::uint64_t length = 0;
    bool split = false;
};

struct Metrics {
    double space_before = 0.0;
    double space_after = DEFAULT_SPACE_AFTER;
    double line_height = BODY_FONT * DEFAULT_LINE_SPACING;
    std::uint64_t per_line = 1;
};

std::uint64_t total_width(const std::vector<UnitChar>& chars)
{
    std::uint64_t width = 0;
    for (const UnitChar& c : chars)
        width += c.width;
    return width;
}

std::string chars_text(const std::vector<UnitChar>& chars)
{
    std::string text;
    for (const UnitChar& c : chars)
        if (c.character)
            core::append_utf8(text, *c.character);
    return text;
}

// Whether walking the runs shows every byte of the text as it is: no note marker, runs that cover
// the text, each of well-formed UTF-8.
bool is_shown_whole(std::string_view text, const std::vector<Segment>& segments)
{
    std::size_t at = 0;
    for (const Segment& run : segments) {
        if (run.note || run.length > text.size() - at || !core::is_valid_utf8(text.substr(at, run.length)))
            return false;
        at += run.length;
    }
    return at == text.size();
}

BlockText split_text(std::string_view unit_text, std::vector<Segment> segments)
{
    BlockText out;
    out.split = true;
    out.unit_text = unit_text;
    out.segments = std::move(segments);
    if (is_shown_whole(unit_text, out.segments)) {
        out.text = unit_text;
        out.width = core::utf16_length(unit_text);
    } else {
        PositionCursor cursor{unit_text, &out.segments};
        cursor.advance(std::numeric_limits<std::uint64_t>::max(), out.text);
        out.width = cursor.width;
    }
    out.length = out.width + BLOCK_EXTRA;
    return out;
}

std::vector<Segment> unit_segments(const document::TextUnit& unit)
{
    std::vector<Segment> segments;
    segments.reserve(unit.runs.size());
    for (const document::TextRun& run : unit.runs)
        segments.push_back({run.len, run.style.note_id.has_value()});
    return segments;
}

// The units' texts joined by line breaks, each adding its width plus `extra` to the length.
BlockText joined_units(const std::vector<document::TextUnit>& units, std::uint64_t extra)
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
    block.length += BLOCK_EXTRA;
    return block;
}

// A block placed whole with its plain text; `html_length` is its stored HTML's counted length.
BlockText whole_text(std::string text, std::uint64_t html_length)
{
    BlockText out;
    out.text = std::move(text);
    out.length = html_length + BLOCK_EXTRA;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = out.text.find('\n', start);
        out.line_lengths.push_back(core::utf16_length(std::string_view(out.text).substr(start, end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

BlockText stored_form(const core::Block& stored, const document::EditorBlock& block)
{
    // A kept block already holds the plain text of its stored HTML.
    std::string text = block.kind == document::BlockKind::Kept ? block.plain_text : core::derived_text(stored)->plain_text(stored);
    return whole_text(std::move(text), html_text_length(core::parse_html_fragment(stored.html)));
}

BlockText block_text(const core::Block& stored, const document::EditorBlock& block)
{
    switch (block.kind) {
    case document::BlockKind::Text:
    case document::BlockKind::Code:
        if (block.units.empty())
            return split_text({}, {});
        return split_text(block.units.front().text, unit_segments(block.units.front()));
    case document::BlockKind::BulletList:
    case document::BlockKind::NumberedList:
        return joined_units(block.units, ITEM_EXTRA);
    case document::BlockKind::Quote:
        return joined_units(block.units, PARAGRAPH_EXTRA);
    case document::BlockKind::Rule:
        return BlockText{.text = {}, .unit_text = {}, .segments = {}, .width = 0, .line_lengths = {}, .length = 1,
                         .split = false};
    case document::BlockKind::Table:
    case document::BlockKind::Kept:
        break;
    }
    return stored_form(stored, block);
}

// Whether none of eight bytes is below a space, above a tilde, '&' or '<': each is then kept by the
// parser as it is. Exact, not a guess: each test flags a byte only when one is there.
bool is_plain_ascii_chunk(std::uint64_t chunk)
{
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    auto has_zero = [](std::uint64_t v) { return (v - ONES) & ~v & HIGHS; };
    const std::uint64_t below_space = (chunk - ONES * 0x20) & ~chunk & HIGHS;
    const std::uint64_t above_tilde = (chunk + ONES * (0x7F - 0x7E)) | chunk;
    return (below_space | (above_tilde & HIGHS) | has_zero(chunk ^ (ONES * '&')) | has_zero(chunk ^ (ONES * '<'))) == 0;
}

// Whether the HTML parser would give this HTML back as one text node of the same bytes: no markup,
// no character reference, no line-break or control character it rewrites, no character it replaces.
bool is_verbatim_text(std::string_view html)
{
    for (std::size_t pos = 0; pos < html.size();) {
        if (std::uint64_t chunk = 0; pos + 8 <= html.size()) {
            std::memcpy(&chunk, html.data() + pos, 8);
            if (is_plain_ascii_chunk(chunk)) {
                pos += 8;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(html[pos]);
        if (byte < 0x80) {
            if (byte == '&' || byte == '<' || !core::is_kept_html_char(byte))
                return false;
            ++pos;
            continue;
        }
        if (!core::is_kept_html_char(core::decode_utf8(html, pos)))
            return false;
    }
    return true;
}

// The UTF-16 length of well-formed UTF-8: one unit per byte that starts a character, two for a
// character of four bytes.
std::uint64_t valid_utf16_length(std::string_view text)
{
    std::uint64_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        length += static_cast<std::uint64_t>((byte & 0xC0) != 0x80) + static_cast<std::uint64_t>(byte >= 0xF0);
    }
    return length;
}

// What a paragraph, heading or quotation of simple inline markup gives without the HTML parser.
// `text` is a buffer kept from block to block, which the text read goes to.
struct SimpleBlock {
    std::string& text;
    // The unit's text (or the quotation's plain text): the stored HTML itself when that is verbatim
    // text, else `text`.
    std::string_view shown;
    std::vector<Segment> segments;
    std::uint64_t stored_length = 0;
};

// The unit the editor reads from the pieces: their text, a line break for br, one note marker for
// a sup that anchors a note (its content not read). The runs are told apart only where a note
// marker stands, which is all that the positions and the shown text depend on.
bool read_simple_unit(std::string_view html, SimpleBlock& out)
{
    core::SimpleInlineReader reader(html);
    core::InlinePiece piece;
    std::size_t inside_note = 0;
    std::size_t plain_start = 0;
    auto end_plain = [&] {
        if (out.text.size() > plain_start)
            out.segments.push_back({out.text.size() - plain_start, false});
    };
    while (reader.next(piece)) {
        if (inside_note > 0) {
            if (piece.kind == core::InlinePiece::Kind::Start && piece.text != "br")
                ++inside_note;
            else if (piece.kind == core::InlinePiece::Kind::End)
                --inside_note;
            continue;
        }
        if (piece.kind == core::InlinePiece::Kind::Text) {
            out.text += piece.text;
        } else if (piece.kind == core::InlinePiece::Kind::Start && piece.text == "br") {
            out.text += '\n';
        } else if (piece.kind == core::InlinePiece::Kind::Start && piece.text == "sup" && piece.attribute("data-note-id")) {
            end_plain();
            out.text += document::NOTE_MARKER;
            out.segments.push_back({document::NOTE_MARKER.size(), true});
            plain_start = out.text.size();
            inside_note = 1;
        }
    }
    end_plain();
    return !reader.failed();
}

// A quotation of inline markup only, which the editor keeps whole: its plain text as
// html_to_plain_text reads it and its stored length as html_text_length counts it (every text, 1
// per br).
bool read_simple_quote(std::string_view html, SimpleBlock& out)
{
    core::SimpleInlineReader reader(html);
    core::InlinePiece piece;
    core::InlinePlainText plain(out.text);
    while (reader.next(piece)) {
        if (piece.kind == core::InlinePiece::Kind::Text)
            out.stored_length += valid_utf16_length(piece.text);
        else if (piece.kind == core::InlinePiece::Kind::Start && piece.text == "br")
            out.stored_length += 1;
        plain.take(piece);
    }
    return !reader.failed();
}

// A paragraph, heading or quotation whose HTML is verbatim text or simple inline markup is converted
// without the HTML parser: to its one unit, and a quotation (which then holds no paragraph) kept
// whole with its plain text.
std::optional<document::EditorBlock> simple_block(const core::Block& stored, SimpleBlock& out)
{
    const bool text = stored.tag == "p" || document::is_heading_tag(stored.tag);
    if (!text && stored.tag != "blockquote")
        return std::nullopt;
    out.text.clear();
    out.segments.clear();
    out.stored_length = 0;
    if (is_verbatim_text(stored.html)) {
        out.shown = stored.html;
        if (!stored.html.empty())
            out.segments.push_back({stored.html.size(), false});
        out.stored_length = valid_utf16_length(stored.html);
    } else if (text ? read_simple_unit(stored.html, out) : read_simple_quote(stored.html, out)) {
        out.shown = out.text;
    } else {
        return std::nullopt;
    }
    document::EditorBlock block;
    block.kind = text ? document::BlockKind::Text : document::BlockKind::Kept;
    block.tag = stored.tag;
    block.typography = stored.typography;
    return block;
}

// A list whose HTML is items of simple inline markup, "<li>" and "</li>" around each and nothing
// between them, is read without the HTML parser: each item is a unit as a paragraph's is, and the
// units are joined as `joined_units` joins them.
std::optional<BlockText> simple_list(const core::Block& stored, SimpleBlock& item)
{
    if (stored.tag != "ul" && stored.tag != "ol")
        return std::nullopt;
    BlockText block;
    const bool read = core::for_each_simple_list_item(stored.html, [&](std::string_view html) {
        item.text.clear();
        item.segments.clear();
        if (!read_simple_unit(html, item))
            return false;
        if (!block.line_lengths.empty())
            block.text += '\n';
        PositionCursor cursor{item.text, &item.segments};
        cursor.advance(std::numeric_limits<std::uint64_t>::max(), block.text);
        block.line_lengths.push_back(cursor.width);
        block.length += cursor.width + ITEM_EXTRA;
        return true;
    });
    if (!read)
        return std::nullopt;
    block.length += BLOCK_EXTRA;
    return block;
}

BlockText simple_text(const document::EditorBlock& block, SimpleBlock& simple)
{
    if (block.kind == document::BlockKind::Kept)
        return whole_text(std::string(simple.shown), simple.stored_length);
    if (std::ranges::any_of(simple.segments, [](const Segment& run) { return run.note; }))
        return split_text(simple.shown, std::move(simple.segments));
    // Well-formed text in runs that cover it, with no note marker: shown whole.
    BlockText out;
    out.split = true;
    out.unit_text = simple.shown;
    out.segments = std::move(simple.segments);
    out.text = simple.shown;
    out.width = valid_utf16_length(simple.shown);
    out.length = out.width + BLOCK_EXTRA;
    return out;
}

Metrics block_metrics(const document::EditorBlock& block, const Paper& paper)
{
    double font = BODY_FONT;
    Metrics metrics;
    double indent = 0.0;
    double spacing = DEFAULT_LINE_SPACING;
    if (block.kind == document::BlockKind::Text) {
        if (const auto level = document::heading_level(block.tag))
            font = BODY_FONT * (1.7 - 0.12 * (*level - 1));
        if (block.typography) {
            spacing = block.typography->line;
            metrics.space_before = block.typography->before * POINTS_TO_PIXELS;
            metrics.space_after = block.typography->after * POINTS_TO_PIXELS;
            indent = block.typography->indent * POINTS_TO_PIXELS;
        }
    }
    metrics.per_line = static_cast<std::uint64_t>(std::max(1.0, std::floor((paper.width - indent) / (font * CHARACTER_WIDTH))));
    metrics.line_height = font * spacing;
    return metrics;
}

std::uint64_t lines_for(std::uint64_t length, std::uint64_t per_line)
{
    return std::max<std::uint64_t>(1, (length + per_line - 1) / per_line);
}

// The path, a word and a number, then `after`: the labels of passages and pages.
std::string numbered_label(std::string_view path, std::string_view middle, std::uint64_t number, std::string_view after = {})
{
    std::array<char, 20> digits{};
    const char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    std::string label;
    label.reserve(path.size() + middle.size() + static_cast<std::size_t>(end - digits.data()) + after.size());
    label.append(path).append(middle).append(digits.data(), static_cast<std::size_t>(end - digits.data())).append(after);
    return label;
}

struct PageWriter {
    const core::Block& block;
    std::string_view path;
    // What follows a page's number in its entries' labels.
    std::string_view page_suffix;
    const std::string& file_id;
    std::vector<SnapshotPage>& pages;

    void append_to_last_page(std::string text, std::uint64_t position)
    {
        assert(!pages.empty() && "a page");
        SnapshotPage& page = pages.back();
        ResearchSourceRef source{.position = position, .kind = "block", .id = block.id, .document_id = file_id,
                                 .board_id = {},
                                 .label = numbered_label(path, " · Page ", page.number, page_suffix)};
        page.entries.push_back({std::move(source), std::move(text), block.id});
    }
};

struct Layout {
    const Paper& paper;
    std::vector<SnapshotPage> pages{SnapshotPage{.entries = {}, .number = 1, .overflows = false}};
    double used = 0.0;

    void new_page()
    {
        pages.push_back({.entries = {}, .number = pages.size() + 1, .overflows = false});
        used = 0.0;
    }

    void place_whole(PageWriter& writer, BlockText& block, const Metrics& metrics, std::uint64_t offset)
    {
        std::uint64_t lines = 0;
        for (const std::uint64_t length : block.line_lengths)
            lines += lines_for(length, metrics.per_line);
        lines = std::max<std::uint64_t>(1, lines);
        const double height = metrics.space_after + metrics.line_height * static_cast<double>(lines);
        if (used + height > paper.height && !pages.back().entries.empty())
            new_page();
        writer.append_to_last_page(std::move(block.text), offset + 1);
        used += height;
        if (height > paper.height)
            pages.back().overflows = true;
    }

    void place_split(PageWriter& writer, BlockText& block, const Metrics& metrics, std::uint64_t offset)
    {
        const std::uint64_t total = block.width;
        const double spacing = metrics.space_before + metrics.space_after;
        std::uint64_t start = 0;
        PositionCursor cursor{block.unit_text, &block.segments};
        while (true) {
            if (used + metrics.line_height + spacing > paper.height && !pages.back().entries.empty())
                new_page();
            const double room = std::floor((paper.height - used - spacing) / metrics.line_height);
            const std::uint64_t fit = room < 1.0 ? 1 : static_cast<std::uint64_t>(room);
            const std::uint64_t end = std::min(total, start + fit * metrics.per_line);
            std::string text;
            if (start == 0 && end == total)
                text = std::move(block.text);
            else
                cursor.advance(end, text);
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
        for (const SnapshotPassage& passage : layout.passages)
            snapshot.entities.push_back({passage.source, passage.id, "block", passage.source.label, {}, {}});
        snapshot.documents.push_back(
            {file.id, file.title, path, ids, std::move(layout.passages), std::move(layout.pages)});
        snapshot.scopes.push_back({file.id, "file", file.title, path, {file.id}});
    }

    void write_tree(const core::Folder& folder, const std::vector<std::string>& parent_ids,
                    const std::vector<std::string>& parent_titles)
    {
        const std::vector<std::string> titles = extend_path(parent_titles, folder.title);
        const std::string path = joined_path(titles);
        snapshot.entities.push_back({{{}, "folder", folder.id, {}, {}, path}, folder.id, "folder", folder.title, {}, {}});
        const std::vector<std::string> ids = extend_path(parent_ids, folder.id);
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
            snapshot.relations.push_back({fmt::format("membership:{}:{}", board.id, card.id), board.id, card.id,
                                          "Card belongs to board", "board membership"});
        }
        for (const core::Edge& edge : board.edges)
            snapshot.relations.push_back({edge.id, edge.from, edge.to, edge.label, "board edge"});
    }
};

}

namespace {

// The entities the binder under `folder` gives: one for every folder, file and block.
std::size_t binder_entities(const core::Folder& folder)
{
    std::size_t count = 1;
    for (const core::ManuscriptNode& child : folder.children) {
        if (const auto* sub = std::get_if<core::Folder>(&child))
            count += binder_entities(*sub);
        else
            count += 1 + std::get<core::File>(child).blocks.size();
    }
    return count;
}

}

std::vector<UnitChar> unit_char_map(const document::TextUnit& unit)
{
    std::vector<UnitChar> chars;
    std::size_t at = 0;
    for (const document::TextRun& run : unit.runs) {
        const std::size_t end = std::min<std::size_t>(unit.text.size(), at + run.len);
        for (const char32_t c : core::to_utf32(std::string_view(unit.text).substr(at, end - at))) {
            if (run.style.note_id)
                chars.push_back({1, std::nullopt});
            else
                chars.push_back({static_cast<std::uint8_t>(core::utf16_width(c)), c});
        }
        at = end;
    }
    return chars;
}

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
    Layout layout{letter ? LETTER : A4};
    DocumentLayout out;
    const std::string page_suffix = " (" + upper_ascii(page_size) + ", approximate)";
    std::uint64_t offset = 0;
    std::string simple_buffer;
    // The runs' storage, handed from block to block.
    std::vector<Segment> segments;
    out.passages.reserve(file.blocks.size());
    for (const core::Block& stored : file.blocks) {
        SimpleBlock simple{simple_buffer, {}, std::move(segments), 0};
        std::optional<document::EditorBlock> shortcut = simple_block(stored, simple);
        std::optional<BlockText> list = shortcut ? std::nullopt : simple_list(stored, simple);
        if (list) {
            shortcut.emplace();
            shortcut->kind = stored.tag == "ul" ? document::BlockKind::BulletList : document::BlockKind::NumberedList;
            shortcut->tag = stored.tag;
        }
        const document::EditorBlock block = shortcut ? std::move(*shortcut) : document::block_to_editor_block(stored);
        BlockText text = list ? std::move(*list) : shortcut ? simple_text(block, simple) : block_text(stored, block);
        ResearchSourceRef source{.position = offset + 1, .kind = "block", .id = stored.id, .document_id = file.id,
                                 .board_id = {},
                                 .label = numbered_label(path, " · Passage ", out.passages.size() + 1)};
        out.passages.push_back({std::move(source), stored.id, text.text});
        const Metrics metrics = block_metrics(block, layout.paper);
        PageWriter writer{stored, path, page_suffix, file.id, layout.pages};
        if (text.split)
            layout.place_split(writer, text, metrics, offset);
        else
            layout.place_whole(writer, text, metrics, offset);
        offset += text.length;
        segments = std::move(text.segments.capacity() > 0 ? text.segments : simple.segments);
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
    snapshot.page_size = letter ? "letter" : "a4";
    snapshot.manuscript_id = project.tree.id;
    std::size_t entities = binder_entities(project.tree);
    for (const core::Whiteboard& board : project.whiteboards)
        entities += 1 + board.nodes.size();
    snapshot.entities.reserve(entities);
    SnapshotWriter writer{letter, snapshot.page_size, snapshot};
    writer.write_tree(project.tree, {}, {});
    for (const core::Whiteboard& board : project.whiteboards)
        writer.write_board(board);
    for (const core::Link& link : project.links)
        snapshot.relations.push_back({link.id, link.from.id, link.to.id, link.label, "project link"});
    return snapshot;
}

}
