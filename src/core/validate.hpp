#pragma once

// Validating a project and indexing its ids, so that commands can find their targets and new ids stay unique.

#include "core/ids.hpp"
#include "core/model.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mirefold::core {

// Ids are views of the texts of the validated project: an index is only good while that project
// lives on unchanged, which is what spares validation a copy of every id.
struct IdEntry {
    EntityKind entity_kind = EntityKind::Project;
    std::optional<std::string_view> owner_id;
    std::optional<std::string_view> parent_id;

    bool operator==(const IdEntry&) const = default;
};

using IdMap = std::unordered_map<std::string_view, IdEntry>;

// What validation learnt about a project's ids. `live` holds the current entities (command targets
// are resolved there); `full` adds the block and note ids kept only in snapshots, which new ids
// must avoid as well.
struct IdIndex {
    IdMap live;
    IdMap full;
    // Snapshot blocks and notes met while validating, merged into `full` at the end.
    std::vector<std::pair<std::string_view, IdEntry>> pending;
};

// The entry of an id in either map, whichever way `full` was filled.
const IdEntry* find_any_id(const IdIndex& index, std::string_view id);

// Checks a whole project (version, ids, text lengths, ranges, vocabularies, cross-references) in a
// fixed order and answers with the first rule broken, or the id index built on the way.
// The index views the project's texts, so a temporary project cannot be validated this way.
[[nodiscard]] Result<IdIndex> validate_project(const Project& project);
Result<IdIndex> validate_project(Project&&) = delete;

// The same checks and answer, but `full` is left holding only the ids kept nowhere but in snapshots,
// which spares copying every live id into it: for callers that look ids up with find_any_id.
[[nodiscard]] Result<IdIndex> validate_project_lean(const Project& project);
Result<IdIndex> validate_project_lean(Project&&) = delete;

// What is kept beside a manuscript file that passed the rules that look inside one file, so that a
// later check of the rules that span files reads none of its ids unless two hashes meet: a long
// book's ids lie scattered through its texts, and reading each again at every save cost more than
// all the rest of the check.
struct FileIdHashes {
    // The hash of every id: the file's, its blocks', its notes', its snapshots', then those of the
    // blocks and notes each snapshot keeps, in that order.
    std::vector<std::uint64_t> hashes;
    // The places, among the ids the snapshots keep (counted from 0), of those that are not one of
    // the file's own live ids of the same kind: only these can disagree with the rest of a project.
    std::vector<std::uint32_t> kept_elsewhere;
};
FileIdHashes file_id_hashes(const File& file);

// A manuscript file known to have passed the rules that look inside one file, as it is now, with
// what file_id_hashes gave for it then; no hashes, for a file not known to.
struct CheckedFile {
    const File* file = nullptr;
    const FileIdHashes* ids = nullptr;
};

// For a manuscript file of the project: the file that it is (it may stand in for one kept elsewhere,
// which must then have passed) when it passed those rules, else no hashes.
using CheckedBefore = std::function<CheckedFile(const File&)>;

// True when `project` is sure to pass validate_project, given that every file `checked_before` gives
// hashes for passed the rules that look inside it: the other files are checked whole, and every rule
// that spans files (unique ids, ids kept in snapshots, references, links) over the whole project.
// False says nothing: the full validation decides, and words the refusal.
bool known_valid_reusing_files(const Project& project, const CheckedBefore& checked_before);

// True when `changed` is sure to pass validate_project, given that `original` passed it with `index`
// and that the two differ only in contentModified, inside manuscript files that keep their ids and
// places, and by links dropped: then only the changed files and what refers to them are checked.
// False says nothing: the change has another shape or breaks a rule, and the full validation decides
// (and words the refusal).
bool known_valid_after_change(const Project& original, const IdIndex& index, const Project& changed);

// Parts of a project that stand in, while an index is built, for the parts with the same place in
// the project: a caller that edits those parts in place keeps the index on its untouched copies.
struct IndexStandIns {
    const File* file = nullptr;
    const Whiteboard* whiteboard = nullptr;
    const std::vector<Link>* links = nullptr;
};

enum class IndexReach : bool {
    Whole,
    // The blocks, notes and snapshots of every file but the stand-in file are left out: for a
    // command confined to one part, which resolves none of them and asks other_files_hold about
    // the ids it brings in.
    OutsideFileContent,
};

// The index validate_project_lean answers for a project known to pass it, built without checking a
// rule: the same entries, the same kinds, owners and parents. A stand-in replaces the file or board
// with its id, or the links, and is what the index then views.
IdIndex index_valid_project(const Project& project, const IndexStandIns& stand_ins = {}, IndexReach reach = IndexReach::Whole);

// True when a file other than `skipped_file_id` holds one of `ids` as a block, note or snapshot id,
// its snapshots' copies included.
bool other_files_hold(const Folder& tree, std::string_view skipped_file_id, const std::unordered_set<std::string_view>& ids);

// What a command changed in place in a project that passed validation with `index` (built over
// stand-ins for these parts): one manuscript file inside `folder_id` or one board, kept at its
// place with its id, and the links, of which some may have been dropped from `links_before`.
struct LocalChange {
    const File* file = nullptr;
    std::string_view folder_id;
    const Whiteboard* whiteboard = nullptr;
    const std::vector<Link>* links_before = nullptr;
    IndexReach reach = IndexReach::Whole;
};

// True when `changed` is sure to pass validate_project given that the change has this shape, as
// known_valid_after_change answers for a change found by comparing two projects. False says nothing.
bool known_valid_after_local_change(const IdIndex& index, const LocalChange& change, const Project& changed);

[[nodiscard]] Status check_unique_id(IdIndex& index, std::string_view id, EntityKind kind,
    std::optional<std::string_view> owner_id, std::optional<std::string_view> parent_id);
[[nodiscard]] Status check_text_limit(std::string_view text, std::string_view label, std::size_t limit);
[[nodiscard]] Status check_iso_timestamp(std::string_view text);
[[nodiscard]] Status check_tags(const std::vector<std::string>& tags);
[[nodiscard]] Status validate_publication_layout(const std::optional<PublicationLayout>& layout);
[[nodiscard]] Status validate_folder_tree(IdIndex& index, const Folder& folder,
    std::optional<std::string_view> parent_id);
[[nodiscard]] Status validate_blocks(IdIndex& index, const std::vector<Block>& blocks, const std::string& file_id,
    bool in_snapshot);
[[nodiscard]] Status validate_notes_of_file(IdIndex& index, const std::vector<Block>& blocks,
    const std::optional<std::vector<Note>>& notes, const std::string& file_id, bool in_snapshot);
[[nodiscard]] Status validate_board_tree(IdIndex& index, const BoardFolder& folder,
    std::optional<std::string_view> parent_id, std::unordered_set<std::string_view>& referenced_boards);

// "type:id" of both ends in byte order, joined by "|": the same for both directions of a link.
std::string endpoint_pair_key(const Endpoint& from, const Endpoint& to);

bool within_utf16_length(std::string_view text, std::size_t limit);

// The longest stored HTML of one block, in UTF-16 units, that a project may hold.
inline constexpr std::size_t BLOCK_HTML_MAX_UNITS = 1000000;

// "Invalid project: " followed by the error.
std::string wrap_import_error(std::string_view error);

// An allocator whose ids avoid every id of the validated project, snapshot copies included.
IdAllocator id_allocator_from_index(const IdIndex& index, IdGenerator generator);

// The same, asking the index instead of copying its ids: the index must outlive the allocator.
IdAllocator id_allocator_over_index(const IdIndex& index, IdGenerator generator);

}
