/*
 * Turns a project into the flat, bounded list of sources that one scan reads.
 * build_card_scan_input drives a single ScanInputBuilder through the manuscript tree, then the
 * board cards, then the board edges and project links. That order is needed: a relationship source
 * looks up the card entry and card source that the card loop stored before it. Since all sources
 * share the same limits, manuscript text takes its room first and relationships get what is left.
 */
#include "continuity/scan/scan_input.hpp"

#include <fmt/format.h>

#include <utility>
#include <variant>

#include "storyreaders/reader.hpp"
#include "core/chars.hpp"
#include "core/html.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

namespace mirefold::continuity {

namespace {

// Folders {"Book", "Part 1"} and the title "Dawn" give "Book / Part 1 / Dawn"; with no folders the
// title stands alone.
std::string join_path(const std::vector<std::string>& folders, std::string_view title)
{
    std::string out;
    for (const auto& folder : folders) {
        out += folder;
        out += " / ";
    }
    out += title;
    return out;
}

ScanSource block_source(const core::File& file, const core::Block& block, const std::string& path)
{
    ScanSource source;
    source.ref = "block:" + block.id;
    source.text = block.html;
    source.group = GROUP_MANUSCRIPT;
    source.tags = file.tags;
    source.path = path;
    source.location = {"block", block.id, file.id, std::nullopt};
    source.meta = file.meta;
    return source;
}

// Belongs to the card group but sets neither card_id nor card_type. So no relationship can borrow
// its location, and source_kind files it as a "reference_card".
ScanSource dossier_source(const core::File& file, std::string_view notes, const std::string& path)
{
    ScanSource source;
    source.ref = "card:meta:" + file.id;
    // Escaped so that a note such as "a < b" is held as "a &lt; b", in the same HTML form as block
    // and card text.
    source.text = escape_card_html(notes);
    source.group = GROUP_CARD;
    source.tags = file.tags;
    source.path = path + " (Dossier notes)";
    source.location = {"file", file.id, file.id, std::nullopt};
    source.meta = file.meta;
    source.dossier = true;
    return source;
}

ScanSource card_source(const core::Whiteboard& board, const core::Card& card)
{
    ScanSource source;
    source.ref = "card:" + card.id;
    source.text = card.content;
    source.group = GROUP_CARD;
    source.tags = card.tags;
    source.path = fmt::format("{} / {}", board.title, card.title);
    source.location = {"node", card.id, std::nullopt, board.id};
    source.card_type = card.type;
    source.card_id = card.id;
    return source;
}

void add_file(ScanInputBuilder& builder, const core::File& file, const std::vector<std::string>& folders)
{
    const std::string path = join_path(folders, file.title);
    // Starts afresh for each file, so a file's first block never counts as following a gap. If
    // block 2 is refused and block 3 accepted, only block 3 carries the mark.
    bool previous_refused = false;
    for (const auto& block : file.blocks) {
        ScanSource source = block_source(file, block, path);
        source.after_gap = previous_refused;
        previous_refused = !builder.add_scan_source(std::move(source));
    }
    // Notes made of white space alone give no source, and the stored text is the trimmed one.
    const std::string_view notes = core::trim_unicode_white(file.meta.notes);
    if (!notes.empty())
        builder.add_scan_source(dossier_source(file, notes, path));
}

// Depth first in binder order with an explicit stack, so no nesting depth can exhaust the call stack.
// A folder's title joins the path of everything below it, the root's included.
void add_manuscript(ScanInputBuilder& builder, const core::Folder& root)
{
    // The node pointers borrow from the project, while each item owns the titles of the folders
    // above it.
    struct Item {
        std::variant<const core::Folder*, const core::File*> node;
        std::vector<std::string> path;
    };
    std::vector<Item> stack;
    stack.push_back({&root, {}});
    while (!stack.empty()) {
        // Moved out before the pop, because the pushes below may reallocate the stack and a
        // reference into it would dangle.
        Item item = std::move(stack.back());
        stack.pop_back();
        if (const auto* file = std::get_if<const core::File*>(&item.node)) {
            add_file(builder, **file, item.path);
            continue;
        }
        const core::Folder& folder = *std::get<const core::Folder*>(item.node);
        item.path.push_back(folder.title);
        // Pushed in reverse so that the first child is popped first: for children A and B, B goes
        // on before A, and all of A's subtree is read before B.
        for (auto it = folder.children.rbegin(); it != folder.children.rend(); ++it)
            std::visit([&](const auto& child) { stack.push_back({&child, item.path}); }, *it);
    }
}

}

ScanInputBuilder::ScanInputBuilder(std::string project_id, std::string content_modified)
{
    input_.project_id = std::move(project_id);
    input_.content_modified = std::move(content_modified);
}

void ScanInputBuilder::add_card_entry(const core::Card& card)
{
    if (input_.cards.size() >= MAX_CARD_ENTRIES) {
        input_.cards_capped = true;
        return;
    }
    // The index is taken before the append, so it names the new entry. emplace keeps the first
    // index of a repeated id, although the repeated entry is still appended.
    card_by_id_.emplace(card.id, input_.cards.size());
    input_.cards.push_back({card.id, card.title, card.type});
}

// A refusal does not end the intake. With 3,990,000 units taken, a source of 20,000 is refused and
// adds nothing to the total, so a later one of 5,000 still fits.
bool ScanInputBuilder::add_scan_source(ScanSource source)
{
    ++input_.sources_offered;
    const std::uint64_t units = core::utf16_length(source.text);
    if (input_.sources.size() >= MAX_SCAN_SOURCES || units > MAX_SOURCE_UNITS || total_units_ + units > MAX_TOTAL_UNITS) {
        ++input_.sources_skipped;
        return false;
    }
    total_units_ += units;
    // Reached by accepted sources only, so a refused card has no position here and cannot lend its
    // location. Positions stay valid because the list only grows.
    if (source.card_id)
        source_by_card_id_.emplace(*source.card_id, input_.sources.size());
    input_.sources.push_back(std::move(source));
    return true;
}

// Both ends must be among the card entries; only then does the relationship count against the
// 1,000 cap. The source borrows the location of the from-card's own source, so a from-card whose
// source was left out gives no relationship source.
void ScanInputBuilder::add_relationship_sources(std::string_view id, std::string_view from_id, std::string_view to_id,
                                                std::string_view label, std::optional<std::string_view> board_title)
{
    const auto from = card_by_id_.find(std::string(from_id));
    const auto to = card_by_id_.find(std::string(to_id));
    if (from == card_by_id_.end() || to == card_by_id_.end())
        return;
    // Counted before the owner lookup, so a relationship that then gives no source still uses one
    // of the 1,000 places. The 1,001st sets the flag.
    if (++relationships_ > MAX_RELATIONSHIP_SOURCES) {
        input_.relationships_capped = true;
        return;
    }
    const auto owner = source_by_card_id_.find(std::string(from_id));
    if (owner == source_by_card_id_.end())
        return;
    const std::string& from_title = input_.cards[from->second].title;
    const std::string& to_title = input_.cards[to->second].title;
    ScanSource source;
    source.ref = fmt::format("link:{}", id);
    // Only the text is escaped: a card titled "Bo & Co" reads "Bo &amp; Co" here and keeps its
    // plain title in the path.
    source.text = escape_card_html(fmt::format("{} — {} — {}", from_title, label, to_title));
    source.group = GROUP_LINK;
    source.path = fmt::format("{} / {} → {}", board_title.value_or("Project relationship"), from_title, to_title);
    source.location = input_.sources[owner->second].location;
    source.relationship = SourceRelationship{std::string(from_id), std::string(to_id), std::string(label)};
    add_scan_source(std::move(source));
}

// Callable only on an rvalue because it empties the builder. The unit total is written here and
// nowhere else, so input() shows 0 for it until then.
ScanInput ScanInputBuilder::finish() &&
{
    input_.total_units = total_units_;
    return std::move(input_);
}

std::string escape_card_html(std::string_view text)
{
    return core::escape_html_specials(text, core::HtmlQuotes::Kept);
}

ScanInput build_card_scan_input(const core::Project& project)
{
    ScanInputBuilder builder(project.id, project.content_modified);
    add_manuscript(builder, project.tree);
    for (const auto& board : project.whiteboards)
        for (const auto& card : board.nodes) {
            // The entry and the source have separate limits. A card beyond the entry cap can still
            // be read as a source, but no relationship can name it.
            builder.add_card_entry(card);
            builder.add_scan_source(card_source(board, card));
        }
    for (const auto& board : project.whiteboards)
        for (const auto& edge : board.edges)
            builder.add_relationship_sources(edge.id, edge.from, edge.to, edge.label, board.title);
    for (const auto& link : project.links)
        builder.add_relationship_sources(link.id, link.from.id, link.to.id, link.label, std::nullopt);
    return std::move(builder).finish();
}

}
