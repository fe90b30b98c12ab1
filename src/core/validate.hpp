#pragma once

#include "core/ids.hpp"
#include "core/model.hpp"
#include "platform/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mirefold::core {

struct IdEntry {
    EntityKind entity_kind = EntityKind::Project;
    std::optional<std::string> owner_id;
    std::optional<std::string> parent_id;

    bool operator==(const IdEntry&) const = default;
};

using IdMap = std::unordered_map<std::string, IdEntry>;

// What validation learnt about a project's ids. `live` holds the current entities (command targets
// are resolved there); `full` adds the block and note ids kept only in snapshots, which new ids
// must avoid as well.
struct IdIndex {
    IdMap live;
    IdMap full;
    // Snapshot blocks and notes met while validating, merged into `full` at the end.
    std::vector<std::pair<std::string, IdEntry>> pending;
};

// Checks a whole project (version, ids, text lengths, ranges, vocabularies, cross-references) in a
// fixed order and answers with the first rule broken, or the id index built on the way.
[[nodiscard]] Result<IdIndex> validate_project(const Project& project);

[[nodiscard]] Status check_unique_id(IdIndex& index, const std::string& id, EntityKind kind,
    const std::optional<std::string>& owner_id, const std::optional<std::string>& parent_id);
[[nodiscard]] Status check_text_limit(std::string_view text, std::string_view label, std::size_t limit);
[[nodiscard]] Status check_iso_timestamp(std::string_view text);
[[nodiscard]] Status check_tags(const std::vector<std::string>& tags);
[[nodiscard]] Status validate_publication_layout(const std::optional<PublicationLayout>& layout);
[[nodiscard]] Status validate_folder_tree(IdIndex& index, const Folder& folder,
    const std::optional<std::string>& parent_id);
[[nodiscard]] Status validate_blocks(IdIndex& index, const std::vector<Block>& blocks, const std::string& file_id,
    bool in_snapshot);
[[nodiscard]] Status validate_notes_of_file(IdIndex& index, const std::vector<Block>& blocks,
    const std::optional<std::vector<Note>>& notes, const std::string& file_id, bool in_snapshot);
[[nodiscard]] Status validate_board_tree(IdIndex& index, const BoardFolder& folder,
    const std::optional<std::string>& parent_id, std::unordered_set<std::string>& referenced_boards);

// "type:id" of both ends in byte order, joined by "|": the same for both directions of a link.
std::string endpoint_pair_key(const Endpoint& from, const Endpoint& to);

bool within_utf16_length(std::string_view text, std::size_t limit);

// "Invalid project: " followed by the error.
std::string wrap_import_error(std::string_view error);

// An allocator whose ids avoid every id of the validated project, snapshot copies included.
IdAllocator id_allocator_from_index(const IdIndex& index, IdGenerator generator);

}
