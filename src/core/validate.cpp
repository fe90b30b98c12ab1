#include "core/validate.hpp"

#include "core/notes.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mirefold::core {

namespace {

constexpr std::optional<std::string_view> NONE;

bool one_of(std::string_view value, std::initializer_list<std::string_view> allowed)
{
    for (auto a : allowed)
        if (value == a)
            return true;
    return false;
}

bool in_range(double v, double low, double high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

std::string ordered_pair(std::string_view a, std::string_view b)
{
    std::string key;
    key.reserve(a.size() + b.size() + 1);
    if (b < a)
        std::swap(a, b);
    key.append(a);
    key.push_back('|');
    key.append(b);
    return key;
}

Status validate_typography(const Block& block)
{
    const Typography& t = *block.typography;
    if (!one_of(block.tag, { "p", "h1", "h2", "h3", "h4", "h5", "h6" })
        || !one_of(t.align, { "left", "right", "center", "justify" }))
        return fail("invalid paragraph typography");
    if (!in_range(t.line, 1, 3) || !in_range(t.before, 0, 72) || !in_range(t.after, 0, 72)
        || !in_range(t.indent, 0, 72))
        return fail("invalid typography metric");
    return {};
}

Status validate_file(IdIndex& index, const File& file, std::string_view folder_id)
{
    MF_TRY_STATUS(check_unique_id(index, file.id, EntityKind::File, NONE, folder_id));
    MF_TRY_STATUS(check_text_limit(file.title, "title", 1000));
    MF_TRY_STATUS(check_iso_timestamp(file.created));
    MF_TRY_STATUS(check_iso_timestamp(file.modified));
    MF_TRY_STATUS(validate_blocks(index, file.blocks, file.id, false));
    MF_TRY_STATUS(check_tags(file.tags));
    MF_TRY_STATUS(validate_notes_of_file(index, file.blocks, file.notes, file.id, false));
    MF_TRY_STATUS(check_text_limit(file.meta.pov, "metadata pov", 1000000));
    MF_TRY_STATUS(check_text_limit(file.meta.location, "metadata location", 1000000));
    MF_TRY_STATUS(check_text_limit(file.meta.status, "metadata status", 1000000));
    MF_TRY_STATUS(check_text_limit(file.meta.notes, "metadata notes", 1000000));
    if (file.versions.size() > 25)
        return fail("snapshot retention limit exceeded");
    const std::optional<std::string_view> owner = file.id;
    for (auto const& snapshot : file.versions) {
        MF_TRY_STATUS(check_unique_id(index, snapshot.id, EntityKind::Snapshot, owner, NONE));
        MF_TRY_STATUS(check_iso_timestamp(snapshot.created));
        MF_TRY_STATUS(check_text_limit(snapshot.label, "snapshot label", 1000));
        MF_TRY_STATUS(validate_blocks(index, snapshot.blocks, file.id, true));
        MF_TRY_STATUS(validate_notes_of_file(index, snapshot.blocks, snapshot.notes, file.id, true));
    }
    return {};
}

Status validate_whiteboard(IdIndex& index, const Whiteboard& board)
{
    MF_TRY_STATUS(check_unique_id(index, board.id, EntityKind::Whiteboard, NONE, NONE));
    MF_TRY_STATUS(check_text_limit(board.title, "board title", 1000));
    MF_TRY_STATUS(check_iso_timestamp(board.created));
    MF_TRY_STATUS(check_iso_timestamp(board.modified));
    const std::optional<std::string_view> owner = board.id;
    std::unordered_set<std::string_view> card_ids;
    card_ids.reserve(board.nodes.size());
    for (auto const& card : board.nodes) {
        MF_TRY_STATUS(check_unique_id(index, card.id, EntityKind::Card, owner, NONE));
        card_ids.insert(card.id);
        if (!one_of(card.type, { "note", "lore", "card", "image", "location", "timeline", "character" }))
            return fail("unknown card type");
        MF_TRY_STATUS(check_text_limit(card.title, "card title", 1000));
        MF_TRY_STATUS(check_text_limit(card.content, "card content", 1000000));
        MF_TRY_STATUS(check_tags(card.tags));
        if (!in_range(card.x, -1000000, 1000000))
            return fail("invalid card x");
        if (!in_range(card.y, -1000000, 1000000))
            return fail("invalid card y");
        if (!in_range(card.w, 40, 10000))
            return fail("invalid card w");
        if (!in_range(card.h, 40, 10000))
            return fail("invalid card h");
    }
    std::unordered_set<std::string> edge_keys;
    for (auto const& edge : board.edges) {
        MF_TRY_STATUS(check_unique_id(index, edge.id, EntityKind::Edge, owner, NONE));
        MF_TRY_STATUS(check_text_limit(edge.label, "edge label", 1000));
        if (!card_ids.contains(edge.from) || !card_ids.contains(edge.to) || edge.from == edge.to)
            return fail("invalid board edge endpoints");
        if (!edge_keys.insert(ordered_pair(edge.from, edge.to)).second)
            return fail("duplicate board edge");
    }
    return {};
}

std::optional<EntityKind> endpoint_kind(std::string_view type)
{
    if (type == "folder")
        return EntityKind::Folder;
    if (type == "file")
        return EntityKind::File;
    if (type == "block")
        return EntityKind::Block;
    if (type == "whiteboard")
        return EntityKind::Whiteboard;
    if (type == "node")
        return EntityKind::Card;
    return std::nullopt;
}

std::uint64_t id_hash(std::string_view id)
{
    return std::hash<std::string_view> {}(id);
}

// The ids of the manuscript files known to pass the rules that look inside them, in one flat
// table: a large book has tens of thousands, and a node of its own for each (as IdMap takes) cost
// more than every other rule a save checks. Only what the rules spanning files ask is kept: the
// kind and, for the ids a file owns, the file. A slot holds the entry's place and the high half of
// its id's hash, so that the table a save walks at random stays small and a probe reads an id's
// bytes only when the halves match.
class CheckedFileIds {
public:
    struct Found {
        EntityKind kind;
        std::optional<std::string_view> owner;
    };

    explicit CheckedFileIds(std::size_t count)
    {
        std::size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        m_slots.resize(size);
        m_mask = size - 1;
        m_entries.reserve(count);
    }

    // False when the id is held already. `hash` is the id's, as file_id_hashes gives it.
    bool insert(std::string_view id, std::uint64_t hash, EntityKind kind, const std::string* owner)
    {
        const std::uint64_t tag = tag_of(hash);
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            std::uint64_t& slot = m_slots[i];
            if (slot == 0) {
                m_entries.push_back(Entry { id, owner, kind });
                slot = tag | m_entries.size();
                return true;
            }
            if ((slot & TAG_MASK) == tag && entry_of(slot).id == id)
                return false;
        }
    }

    std::optional<Found> find(std::string_view id) const { return find(id, id_hash(id)); }

    std::optional<Found> find(std::string_view id, std::uint64_t hash) const
    {
        const std::uint64_t tag = tag_of(hash);
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0)
                return std::nullopt;
            if ((slot & TAG_MASK) != tag)
                continue;
            const Entry& entry = entry_of(slot);
            if (entry.id == id)
                return Found { entry.kind, entry.owner ? std::optional<std::string_view>(*entry.owner) : std::nullopt };
        }
    }

    // The ids the files' snapshots keep, each with its hash and the file that keeps it.
    struct Kept {
        std::string_view id;
        std::uint64_t hash;
        const std::string* owner;
    };
    std::vector<Kept> kept_blocks;
    std::vector<Kept> kept_notes;

private:
    struct Entry {
        std::string_view id;
        const std::string* owner = nullptr;
        EntityKind kind = EntityKind::Project;
    };
    static constexpr std::uint64_t TAG_MASK = 0xffffffff00000000u;
    static std::uint64_t tag_of(std::uint64_t hash) { return hash & TAG_MASK; }
    // The low half is the entry's place plus one, so that no used slot is zero.
    const Entry& entry_of(std::uint64_t slot) const { return m_entries[(slot & ~TAG_MASK) - 1]; }

    std::vector<std::uint64_t> m_slots;
    std::vector<Entry> m_entries;
    std::size_t m_mask = 0;
};

// The kind an id has in the index or, failing that, among the checked files' ids.
std::optional<EntityKind> live_kind(const IdIndex& index, const CheckedFileIds* checked, std::string_view id)
{
    if (auto it = index.live.find(id); it != index.live.end())
        return it->second.entity_kind;
    if (checked)
        if (auto found = checked->find(id))
            return found->kind;
    return std::nullopt;
}

Status check_endpoint(const IdIndex& index, const Endpoint& endpoint, const CheckedFileIds* checked = nullptr)
{
    auto kind = endpoint_kind(endpoint.type);
    auto found = live_kind(index, checked, endpoint.id);
    if (!kind || !found || *found != *kind)
        return fail("dangling or incorrectly typed relationship");
    return {};
}

Status validate_links(IdIndex& index, const std::vector<Link>& links, const CheckedFileIds* checked = nullptr)
{
    std::unordered_set<std::string> link_keys;
    for (auto const& link : links) {
        MF_TRY_STATUS(check_unique_id(index, link.id, EntityKind::Link, NONE, NONE));
        MF_TRY_STATUS(check_text_limit(link.label, "link label", 1000));
        if (link.created)
            MF_TRY_STATUS(check_iso_timestamp(*link.created));
        MF_TRY_STATUS(check_endpoint(index, link.from, checked));
        MF_TRY_STATUS(check_endpoint(index, link.to, checked));
        if (link.from.id == link.to.id)
            return fail("self relationship");
        if (!link_keys.insert(endpoint_pair_key(link.from, link.to)).second)
            return fail("duplicate relationship");
    }
    return {};
}

struct IdCounts {
    std::size_t live = 0;
    std::size_t kept_in_snapshots = 0;
};

void count_ids(const Folder& folder, IdCounts& counts)
{
    ++counts.live;
    for (auto const& child : folder.children) {
        if (auto const* sub = std::get_if<Folder>(&child)) {
            count_ids(*sub, counts);
            continue;
        }
        auto const& file = std::get<File>(child);
        counts.live += 1 + file.blocks.size() + file.versions.size() + (file.notes ? file.notes->size() : 0);
        for (auto const& snapshot : file.versions)
            counts.kept_in_snapshots += snapshot.blocks.size() + (snapshot.notes ? snapshot.notes->size() : 0);
    }
}

void count_ids(const BoardFolder& folder, IdCounts& counts)
{
    counts.live += 1 + folder.children.size();
    for (auto const& child : folder.children)
        if (auto const* sub = std::get_if<BoardFolder>(&child))
            count_ids(*sub, counts);
}

// Sizing the maps once spares the rehashing that dominates a large project's validation.
void reserve_for(IdIndex& index, const Project& project)
{
    IdCounts counts;
    counts.live = 1 + project.links.size();
    count_ids(project.tree, counts);
    count_ids(project.wb_folder_tree, counts);
    for (auto const& board : project.whiteboards)
        counts.live += 1 + board.nodes.size() + board.edges.size();
    index.live.reserve(counts.live);
    index.full.reserve(counts.kept_in_snapshots);
    index.pending.reserve(counts.kept_in_snapshots);
}

// While validation runs, `full` holds only the ids met nowhere but in snapshots; the live ids join
// it at the end, when the caller wants the whole of it. An entry equal in kind and owner to a live
// block or note has no parent either, so replacing it changes nothing.
Status merge_pending(IdIndex& index)
{
    for (auto& [id, entry] : index.pending) {
        const IdEntry* known = find_any_id(index, id);
        if (!known) {
            index.full.emplace(id, entry);
            continue;
        }
        if (known->entity_kind != entry.entity_kind || known->owner_id != entry.owner_id)
            return fail("historical block identity belongs to another entity or document");
    }
    index.pending.clear();
    return {};
}

// The manuscript files that differ between two trees of the same folders with the same files in the
// same places; anything else that differs makes the walk answer false.
struct ChangedFiles {
    std::vector<std::pair<const File*, std::string_view>> files;
    std::unordered_set<std::string_view> ids;
};

bool collect_changed_files(const Folder& before, const Folder& after, ChangedFiles& changed)
{
    if (before.id != after.id || before.title != after.title || before.created != after.created
        || before.modified != after.modified || before.publication != after.publication
        || before.children.size() != after.children.size())
        return false;
    for (std::size_t i = 0; i < before.children.size(); ++i) {
        const ManuscriptNode& old_node = before.children[i];
        const ManuscriptNode& new_node = after.children[i];
        if (old_node.index() != new_node.index())
            return false;
        if (auto const* folder = std::get_if<Folder>(&old_node)) {
            if (!collect_changed_files(*folder, std::get<Folder>(new_node), changed))
                return false;
            continue;
        }
        auto const& old_file = std::get<File>(old_node);
        auto const& new_file = std::get<File>(new_node);
        if (old_file.id != new_file.id)
            return false;
        if (!(old_file == new_file)) {
            changed.files.emplace_back(&new_file, after.id);
            changed.ids.insert(new_file.id);
        }
    }
    return true;
}

bool is_subsequence(const std::vector<Link>& kept, const std::vector<Link>& all)
{
    std::size_t matched = 0;
    for (auto const& link : all)
        if (matched < kept.size() && kept[matched] == link)
            ++matched;
    return matched == kept.size();
}

bool owned_by(const IdEntry& entry, const ChangedFiles& changed)
{
    return entry.owner_id && changed.ids.contains(*entry.owner_id);
}

// Every id of the changed files' new content is new to the project or was their own before.
bool ids_stay_apart(const IdIndex& before, const IdIndex& changed_content, const ChangedFiles& changed)
{
    for (const IdMap* ids : { &changed_content.live, &changed_content.full }) {
        for (auto const& [id, entry] : *ids) {
            if (changed.ids.contains(id))
                continue;
            const IdEntry* known = find_any_id(before, id);
            if (known && !owned_by(*known, changed))
                return false;
        }
    }
    return true;
}

// The changed parts' ids that the index does not know: new ones, or, for an index that leaves out
// other files' content, ones to look for there.
std::unordered_set<std::string_view> ids_unknown_to(const IdIndex& before, const IdIndex& changed_content, const ChangedFiles& changed)
{
    std::unordered_set<std::string_view> unknown;
    for (const IdMap* ids : { &changed_content.live, &changed_content.full })
        for (auto const& [id, entry] : *ids)
            if (!changed.ids.contains(id) && !find_any_id(before, id))
                unknown.insert(id);
    return unknown;
}

template<class Visit>
bool any_file_content_id(const Folder& folder, std::string_view skipped_file_id, const Visit& visit)
{
    for (auto const& child : folder.children) {
        if (auto const* sub = std::get_if<Folder>(&child)) {
            if (any_file_content_id(*sub, skipped_file_id, visit))
                return true;
            continue;
        }
        auto const& file = std::get<File>(child);
        if (file.id == skipped_file_id)
            continue;
        auto any_block = [&](const std::vector<Block>& blocks) { return std::ranges::any_of(blocks, [&](const Block& b) { return visit(b.id); }); };
        auto any_note = [&](const std::optional<std::vector<Note>>& notes) {
            return notes && std::ranges::any_of(*notes, [&](const Note& n) { return visit(n.id); });
        };
        if (any_block(file.blocks) || any_note(file.notes))
            return true;
        for (auto const& snapshot : file.versions)
            if (visit(snapshot.id) || any_block(snapshot.blocks) || any_note(snapshot.notes))
                return true;
    }
    return false;
}

// The kept links still end at entities of the kinds they name.
bool links_still_resolve(const IdIndex& before, const IdIndex& changed_content, const ChangedFiles& changed,
    const std::vector<Link>& links)
{
    for (auto const& link : links) {
        for (const Endpoint* end : { &link.from, &link.to }) {
            // The link was there before, so its end resolved: an end the index leaves out lies
            // outside the changed parts, whose ids it all holds, and is there still.
            auto it = before.live.find(end->id);
            if (it == before.live.end())
                continue;
            if (!changed.ids.contains(end->id) && !owned_by(it->second, changed))
                continue;
            auto now = changed_content.live.find(end->id);
            auto kind = endpoint_kind(end->type);
            if (now == changed_content.live.end() || !kind || now->second.entity_kind != *kind)
                return false;
        }
    }
    return true;
}

// The changed parts' ids, met while validating them into `content`, stay apart from the rest of the
// project, and the kept links still end where they should.
bool changed_parts_fit(const IdIndex& before, IdIndex& content, const ChangedFiles& changed, const std::vector<Link>& links)
{
    if (!merge_pending(content))
        return false;
    return ids_stay_apart(before, content, changed) && links_still_resolve(before, content, changed, links);
}

// Fills an index as validation would, checking nothing: the walk visits what validate_project_lean
// visits, in the same order, so first-come entries come out the same.
struct ValidIndexer {
    IdIndex& index;
    const IndexStandIns& stand_ins;
    IndexReach reach;

    void add(std::string_view id, EntityKind kind, std::optional<std::string_view> owner, std::optional<std::string_view> parent)
    {
        index.live.try_emplace(id, IdEntry { kind, owner, parent });
    }

    void add_kept(std::string_view id, EntityKind kind, std::string_view owner)
    {
        index.pending.emplace_back(id, IdEntry { kind, owner, std::nullopt });
    }

    void file(const File& stored, std::string_view folder_id)
    {
        const bool stand_in = stand_ins.file && stand_ins.file->id == stored.id;
        const File& file = stand_in ? *stand_ins.file : stored;
        add(file.id, EntityKind::File, NONE, folder_id);
        if (!stand_in && reach == IndexReach::OutsideFileContent)
            return;
        for (auto const& block : file.blocks)
            add(block.id, EntityKind::Block, file.id, NONE);
        if (file.notes)
            for (auto const& note : *file.notes)
                add(note.id, EntityKind::Note, file.id, NONE);
        for (auto const& snapshot : file.versions) {
            add(snapshot.id, EntityKind::Snapshot, file.id, NONE);
            for (auto const& block : snapshot.blocks)
                add_kept(block.id, EntityKind::Block, file.id);
            if (snapshot.notes)
                for (auto const& note : *snapshot.notes)
                    add_kept(note.id, EntityKind::Note, file.id);
        }
    }

    void folder(const Folder& folder, std::optional<std::string_view> parent_id)
    {
        add(folder.id, EntityKind::Folder, NONE, parent_id);
        for (auto const& child : folder.children) {
            if (auto const* sub = std::get_if<Folder>(&child))
                this->folder(*sub, folder.id);
            else
                file(std::get<File>(child), folder.id);
        }
    }

    void whiteboard(const Whiteboard& stored)
    {
        const Whiteboard& board = stand_ins.whiteboard && stand_ins.whiteboard->id == stored.id ? *stand_ins.whiteboard : stored;
        add(board.id, EntityKind::Whiteboard, NONE, NONE);
        for (auto const& card : board.nodes)
            add(card.id, EntityKind::Card, board.id, NONE);
        for (auto const& edge : board.edges)
            add(edge.id, EntityKind::Edge, board.id, NONE);
    }

    void board_folder(const BoardFolder& folder, std::optional<std::string_view> parent_id)
    {
        add(folder.id, EntityKind::BoardFolder, NONE, parent_id);
        for (auto const& child : folder.children) {
            if (auto const* sub = std::get_if<BoardFolder>(&child))
                board_folder(*sub, folder.id);
            else
                add(std::get<BoardRef>(child).id, EntityKind::BoardRef, NONE, folder.id);
        }
    }
};

}

IdIndex index_valid_project(const Project& project, const IndexStandIns& stand_ins, IndexReach reach)
{
    IdIndex index;
    if (reach == IndexReach::Whole)
        reserve_for(index, project);
    ValidIndexer indexer { index, stand_ins, reach };
    indexer.add(project.id, EntityKind::Project, NONE, NONE);
    indexer.folder(project.tree, NONE);
    for (auto const& board : project.whiteboards)
        indexer.whiteboard(board);
    indexer.board_folder(project.wb_folder_tree, NONE);
    for (auto const& link : stand_ins.links ? *stand_ins.links : project.links)
        indexer.add(link.id, EntityKind::Link, NONE, NONE);
    // A valid project's kept ids agree with the live ones, so the merge cannot fail.
    (void)merge_pending(index);
    return index;
}

bool other_files_hold(const Folder& tree, std::string_view skipped_file_id, const std::unordered_set<std::string_view>& ids)
{
    return !ids.empty() && any_file_content_id(tree, skipped_file_id, [&](std::string_view id) { return ids.contains(id); });
}

bool known_valid_after_local_change(const IdIndex& index, const LocalChange& change, const Project& changed)
{
    if (!change.links_before || !is_subsequence(changed.links, *change.links_before)
        || !check_iso_timestamp(changed.content_modified))
        return false;
    ChangedFiles parts;
    IdIndex content;
    if (change.file) {
        parts.files.emplace_back(change.file, change.folder_id);
        parts.ids.insert(change.file->id);
        if (!validate_file(content, *change.file, change.folder_id))
            return false;
    }
    if (change.whiteboard) {
        parts.ids.insert(change.whiteboard->id);
        if (!validate_whiteboard(content, *change.whiteboard))
            return false;
    }
    if (!changed_parts_fit(index, content, parts, changed.links))
        return false;
    if (change.reach == IndexReach::Whole)
        return true;
    std::string_view own_file = change.file ? std::string_view(change.file->id) : std::string_view();
    return !other_files_hold(changed.tree, own_file, ids_unknown_to(index, content, parts));
}

bool known_valid_after_change(const Project& original, const IdIndex& index, const Project& changed)
{
    if (changed.version != original.version || changed.id != original.id
        || changed.project_name != original.project_name || changed.created != original.created
        || changed.publication != original.publication || changed.whiteboards != original.whiteboards
        || changed.wb_folder_tree != original.wb_folder_tree || !is_subsequence(changed.links, original.links))
        return false;
    if (!check_iso_timestamp(changed.content_modified))
        return false;
    ChangedFiles files;
    if (!collect_changed_files(original.tree, changed.tree, files))
        return false;
    // The changed files alone, in tree order: every rule that looks only inside them, and their ids
    // among themselves.
    IdIndex content;
    for (auto const& [file, folder_id] : files.files)
        if (!validate_file(content, *file, folder_id))
            return false;
    return changed_parts_fit(index, content, files, changed.links);
}

const IdEntry* find_any_id(const IdIndex& index, std::string_view id)
{
    if (auto it = index.live.find(id); it != index.live.end())
        return &it->second;
    if (auto it = index.full.find(id); it != index.full.end())
        return &it->second;
    return nullptr;
}

Status check_unique_id(IdIndex& index, std::string_view id, EntityKind kind,
    std::optional<std::string_view> owner_id, std::optional<std::string_view> parent_id)
{
    if (!is_valid_id(id))
        return fail("invalid ID");
    IdEntry entry { kind, owner_id, parent_id };
    auto [it, inserted] = index.live.try_emplace(id, entry);
    if (!inserted)
        return fail("duplicate ID " + std::string(id));
    return {};
}

bool within_utf16_length(std::string_view text, std::size_t limit)
{
    return text.size() <= limit || utf16_length(text) <= limit;
}

Status check_text_limit(std::string_view text, std::string_view label, std::size_t limit)
{
    if (!within_utf16_length(text, limit))
        return fail("invalid " + std::string(label));
    return {};
}

Status check_iso_timestamp(std::string_view text)
{
    if (!parse_iso_millis(text))
        return fail("expected ISO timestamp");
    return {};
}

Status check_tags(const std::vector<std::string>& tags)
{
    for (auto const& tag : tags)
        if (!within_utf16_length(tag, 200))
            return fail("invalid tag");
    return {};
}

Status validate_publication_layout(const std::optional<PublicationLayout>& layout)
{
    if (!layout)
        return {};
    MF_TRY_STATUS(check_text_limit(layout->author, "author", 1000));
    MF_TRY_STATUS(check_text_limit(layout->header, "header", 1000));
    MF_TRY_STATUS(check_text_limit(layout->footer, "footer", 1000));
    return {};
}

namespace {

// `skipped` tells the files left out of the walk: their rules are checked apart.
template<class Skip>
Status validate_folder_tree_skipping(IdIndex& index, const Folder& folder, std::optional<std::string_view> parent_id,
    const Skip& skipped)
{
    MF_TRY_STATUS(check_unique_id(index, folder.id, EntityKind::Folder, NONE, parent_id));
    MF_TRY_STATUS(check_text_limit(folder.title, "title", 1000));
    MF_TRY_STATUS(check_iso_timestamp(folder.created));
    MF_TRY_STATUS(check_iso_timestamp(folder.modified));
    MF_TRY_STATUS(validate_publication_layout(folder.publication));
    const std::optional<std::string_view> self = folder.id;
    for (auto const& child : folder.children) {
        if (auto const* sub = std::get_if<Folder>(&child)) {
            MF_TRY_STATUS(validate_folder_tree_skipping(index, *sub, self, skipped));
            continue;
        }
        auto const& file = std::get<File>(child);
        if (!skipped(file))
            MF_TRY_STATUS(validate_file(index, file, folder.id));
    }
    return {};
}

}

Status validate_folder_tree(IdIndex& index, const Folder& folder, std::optional<std::string_view> parent_id)
{
    return validate_folder_tree_skipping(index, folder, parent_id, [](const File&) { return false; });
}

Status validate_blocks(IdIndex& index, const std::vector<Block>& blocks, const std::string& file_id, bool in_snapshot)
{
    const std::optional<std::string_view> owner = file_id;
    std::unordered_set<std::string_view> block_ids;
    block_ids.reserve(blocks.size());
    for (auto const& block : blocks) {
        if (!is_valid_id(block.id))
            return fail("invalid ID");
        if (block.typography)
            MF_TRY_STATUS(validate_typography(block));
        if (!block_ids.insert(block.id).second)
            return fail("duplicate block in document or snapshot");
        if (!one_of(block.tag, { "p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "hr", "pre", "div", "table", "blockquote" }))
            return fail("unsupported block tag");
        MF_TRY_STATUS(check_text_limit(block.html, "block HTML", BLOCK_HTML_MAX_UNITS));
        if (in_snapshot)
            index.pending.emplace_back(block.id, IdEntry { EntityKind::Block, owner, std::nullopt });
        else
            MF_TRY_STATUS(check_unique_id(index, block.id, EntityKind::Block, owner, NONE));
    }
    return {};
}

Status validate_notes_of_file(IdIndex& index, const std::vector<Block>& blocks,
    const std::optional<std::vector<Note>>& notes, const std::string& file_id, bool in_snapshot)
{
    const std::vector<NoteAnchor> anchors = note_anchor_ids(blocks);
    std::unordered_map<std::string_view, std::size_t> anchor_counts;
    for (auto const& anchor : anchors)
        ++anchor_counts[anchor.note_id];
    const std::optional<std::string_view> owner = file_id;
    std::unordered_set<std::string_view> note_ids;
    if (notes) {
        for (auto const& note : *notes) {
            if (!is_valid_id(note.id))
                return fail("invalid ID");
            MF_TRY_STATUS(check_text_limit(note.text, "note body", 100000));
            if (!one_of(note.kind, { "footnote", "endnote" }) || !note_ids.insert(note.id).second)
                return fail("invalid or duplicate note");
            auto count = anchor_counts.find(note.id);
            if (count == anchor_counts.end() || count->second != 1)
                return fail("note must have exactly one anchor");
            if (in_snapshot)
                index.pending.emplace_back(note.id, IdEntry { EntityKind::Note, owner, std::nullopt });
            else
                MF_TRY_STATUS(check_unique_id(index, note.id, EntityKind::Note, owner, NONE));
        }
    }
    for (auto const& anchor : anchors)
        if (!note_ids.contains(anchor.note_id))
            return fail("dangling note reference");
    return {};
}

Status validate_board_tree(IdIndex& index, const BoardFolder& folder, std::optional<std::string_view> parent_id,
    std::unordered_set<std::string_view>& referenced_boards)
{
    MF_TRY_STATUS(check_unique_id(index, folder.id, EntityKind::BoardFolder, NONE, parent_id));
    MF_TRY_STATUS(check_text_limit(folder.title, "board folder title", 1000));
    const std::optional<std::string_view> self = folder.id;
    for (auto const& child : folder.children) {
        if (auto const* sub = std::get_if<BoardFolder>(&child)) {
            MF_TRY_STATUS(validate_board_tree(index, *sub, self, referenced_boards));
            continue;
        }
        auto const& ref = std::get<BoardRef>(child);
        MF_TRY_STATUS(check_unique_id(index, ref.id, EntityKind::BoardRef, NONE, self));
        auto it = index.live.find(ref.wb_id);
        if (it == index.live.end() || it->second.entity_kind != EntityKind::Whiteboard
            || !referenced_boards.insert(ref.wb_id).second)
            return fail("dangling or duplicate board reference");
    }
    return {};
}

std::string endpoint_pair_key(const Endpoint& from, const Endpoint& to)
{
    return ordered_pair(from.type + ":" + from.id, to.type + ":" + to.id);
}

std::string wrap_import_error(std::string_view error)
{
    return "Invalid project: " + std::string(error);
}

Result<IdIndex> validate_project(const Project& project)
{
    IdIndex index = MF_TRY(validate_project_lean(project));
    index.full.reserve(index.full.size() + index.live.size());
    index.full.insert(index.live.begin(), index.live.end());
    return index;
}

namespace {

// Every rule of the project in its order, up to the agreement of the ids kept in snapshots: the
// files `skipped` answers true for are left out of the walk, and links find their ends among the
// `checked` files' ids as well as in the index.
template<class Skip>
Status validate_project_walk(IdIndex& index, const Project& project, const Skip& skipped, const CheckedFileIds* checked)
{
    if (project.version != 3)
        return fail("unsupported schema version");
    MF_TRY_STATUS(check_unique_id(index, project.id, EntityKind::Project, NONE, NONE));
    MF_TRY_STATUS(check_text_limit(project.project_name, "project name", 1000));
    MF_TRY_STATUS(check_iso_timestamp(project.created));
    MF_TRY_STATUS(check_iso_timestamp(project.content_modified));
    MF_TRY_STATUS(validate_publication_layout(project.publication));
    MF_TRY_STATUS(validate_folder_tree_skipping(index, project.tree, NONE, skipped));
    for (auto const& board : project.whiteboards)
        MF_TRY_STATUS(validate_whiteboard(index, board));
    std::unordered_set<std::string_view> referenced;
    MF_TRY_STATUS(validate_board_tree(index, project.wb_folder_tree, NONE, referenced));
    if (referenced.size() != project.whiteboards.size())
        return fail("every board must have exactly one reference");
    MF_TRY_STATUS(validate_links(index, project.links, checked));
    return {};
}

}

Result<IdIndex> validate_project_lean(const Project& project)
{
    IdIndex index;
    reserve_for(index, project);
    MF_TRY_STATUS(validate_project_walk(index, project, [](const File&) { return false; }, nullptr));
    MF_TRY_STATUS(merge_pending(index));
    return index;
}

namespace {

// Calls `visit(id, kind)` for each id of `file` in the order of file_id_hashes; a snapshot's kept
// blocks and notes come as Block and Note after every live id, with `kept` true.
template<class Visit>
void for_each_file_id(const File& file, const Visit& visit)
{
    visit(file.id, EntityKind::File, false);
    for (auto const& block : file.blocks)
        visit(block.id, EntityKind::Block, false);
    if (file.notes)
        for (auto const& note : *file.notes)
            visit(note.id, EntityKind::Note, false);
    for (auto const& snapshot : file.versions)
        visit(snapshot.id, EntityKind::Snapshot, false);
    for (auto const& snapshot : file.versions) {
        for (auto const& block : snapshot.blocks)
            visit(block.id, EntityKind::Block, true);
        if (snapshot.notes)
            for (auto const& note : *snapshot.notes)
                visit(note.id, EntityKind::Note, true);
    }
}

std::size_t file_id_count(const File& file)
{
    std::size_t count = 1 + file.blocks.size() + file.versions.size() + (file.notes ? file.notes->size() : 0);
    for (auto const& snapshot : file.versions)
        count += snapshot.blocks.size() + (snapshot.notes ? snapshot.notes->size() : 0);
    return count;
}

// The manuscript files in tree order that passed the rules inside them before: each where it
// stands in the tree, and as checked.
struct FileChecks {
    struct Checked {
        const File* in_tree;
        CheckedFile as_checked;
    };
    std::vector<Checked> checked;
    std::size_t checked_ids = 0;
};

void sort_files(const Folder& folder, const CheckedBefore& checked_before, FileChecks& files)
{
    for (auto const& child : folder.children) {
        if (auto const* sub = std::get_if<Folder>(&child)) {
            sort_files(*sub, checked_before, files);
            continue;
        }
        auto const& file = std::get<File>(child);
        const CheckedFile checked = checked_before(file);
        if (checked.ids && checked.file) {
            files.checked.push_back({ &file, checked });
            files.checked_ids += checked.ids->hashes.size();
        }
    }
}

// The checked files' own ids, each once across them all; of the ids their snapshots keep, those
// that the file's own ids do not settle are kept apart. False also for hashes that do not count the
// file's ids, which cannot be the file's.
bool enter_checked_files(const FileChecks& files, CheckedFileIds& ids)
{
    for (auto const& checked : files.checked) {
        const File& file = *checked.as_checked.file;
        const FileIdHashes& hashes = *checked.as_checked.ids;
        if (hashes.hashes.size() != file_id_count(file) || file.id != checked.in_tree->id)
            return false;
        const std::string* owner = &file.id;
        std::size_t next = 0;
        std::uint32_t kept_place = 0;
        std::size_t next_elsewhere = 0;
        bool apart = true;
        for_each_file_id(file, [&](const std::string& id, EntityKind kind, bool kept) {
            const std::uint64_t hash = hashes.hashes[next++];
            if (!kept) {
                if (apart && !ids.insert(id, hash, kind, kind == EntityKind::File ? nullptr : owner))
                    apart = false;
                return;
            }
            if (next_elsewhere < hashes.kept_elsewhere.size() && hashes.kept_elsewhere[next_elsewhere] == kept_place) {
                (kind == EntityKind::Block ? ids.kept_blocks : ids.kept_notes).push_back({ id, hash, owner });
                ++next_elsewhere;
            }
            ++kept_place;
        });
        if (!apart || next_elsewhere != hashes.kept_elsewhere.size())
            return false;
    }
    return true;
}

// An id kept only in snapshots agrees in kind and owner with the live entity of that id, and with
// the other snapshots that keep it, wherever they are. The checked files' ids, the index's live ones
// and those it gathers here from snapshots are apart from each other, so which is asked first does
// not change the answer; the checked files are, as most snapshots copy their own file's blocks.
bool kept_id_agrees(IdIndex& index, const CheckedFileIds& checked, std::string_view id, std::uint64_t hash,
    EntityKind kind, std::optional<std::string_view> owner)
{
    if (auto found = checked.find(id, hash))
        return found->kind == kind && found->owner == owner;
    if (const IdEntry* known = find_any_id(index, id))
        return known->entity_kind == kind && known->owner_id == owner;
    index.full.emplace(id, IdEntry { kind, owner, std::nullopt });
    return true;
}

bool kept_ids_agree(IdIndex& index, const CheckedFileIds& checked)
{
    for (auto const& [id, entry] : index.pending)
        if (!kept_id_agrees(index, checked, id, id_hash(id), entry.entity_kind, entry.owner_id))
            return false;
    for (auto const& kept : checked.kept_blocks)
        if (!kept_id_agrees(index, checked, kept.id, kept.hash, EntityKind::Block, *kept.owner))
            return false;
    for (auto const& kept : checked.kept_notes)
        if (!kept_id_agrees(index, checked, kept.id, kept.hash, EntityKind::Note, *kept.owner))
            return false;
    return true;
}

}

bool known_valid_reusing_files(const Project& project, const CheckedBefore& checked_before)
{
    if (project.version != 3)
        return false;
    FileChecks files;
    sort_files(project.tree, checked_before, files);
    CheckedFileIds checked(files.checked_ids);
    if (!enter_checked_files(files, checked))
        return false;
    std::size_t next_checked = 0;
    auto skipped = [&](const File& file) {
        if (next_checked < files.checked.size() && files.checked[next_checked].in_tree == &file) {
            ++next_checked;
            return true;
        }
        return false;
    };
    // Every rule but those inside the checked files, the other files' ids entered into the index.
    IdIndex index;
    if (!validate_project_walk(index, project, skipped, &checked))
        return false;
    // The two sets of ids apart from each other, then the ids kept in snapshots over both.
    for (auto const& [id, entry] : index.live)
        if (checked.find(id))
            return false;
    return kept_ids_agree(index, checked);
}

FileIdHashes file_id_hashes(const File& file)
{
    FileIdHashes out;
    out.hashes.reserve(file_id_count(file));
    // A kept id that is the file's own live id of its kind agrees with it for as long as the file
    // is as it is now, whatever the rest of the project holds.
    std::unordered_map<std::string_view, EntityKind> live;
    live.reserve(1 + file.blocks.size() + file.versions.size() + (file.notes ? file.notes->size() : 0));
    std::uint32_t kept_place = 0;
    for_each_file_id(file, [&](const std::string& id, EntityKind kind, bool kept) {
        out.hashes.push_back(id_hash(id));
        if (!kept) {
            live.emplace(id, kind);
            return;
        }
        auto found = live.find(id);
        if (found == live.end() || found->second != kind)
            out.kept_elsewhere.push_back(kept_place);
        ++kept_place;
    });
    return out;
}

IdAllocator id_allocator_from_index(const IdIndex& index, IdGenerator generator)
{
    IdAllocator allocator;
    allocator.ids_in_use.reserve(index.live.size() + index.full.size());
    for (const IdMap* ids : { &index.live, &index.full })
        for (auto const& [id, entry] : *ids)
            allocator.ids_in_use.emplace(id);
    allocator.generator = std::move(generator);
    return allocator;
}

IdAllocator id_allocator_over_index(const IdIndex& index, IdGenerator generator)
{
    IdAllocator allocator;
    allocator.generator = std::move(generator);
    allocator.also_in_use = [&index](std::string_view id) { return find_any_id(index, id) != nullptr; };
    return allocator;
}

}
