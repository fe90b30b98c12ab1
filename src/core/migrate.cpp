/*
 * Rebuilds a legacy project as a new JSON document and leaves the input unchanged. The ids already
 * present are collected first, because fresh ids for a rebuilt board tree and for the project must
 * not repeat them. Whiteboards and links are converted next, then the board tree, then the
 * manuscript, which recurses through folders down to files and their snapshots. The first failure
 * ends the conversion, so a partly converted document is never returned. Absent optional fields
 * get defaults, while absent required scalars are written as null and left for the later reader to
 * judge.
 */
#include "core/migrate.hpp"

#include <algorithm>
#include <cmath>

namespace mirefold::core {

using nlohmann::json;

namespace {

// Stands in for missing times when the project has no "contentModified" of its own.
constexpr std::string_view EPOCH_TIME = "1970-01-01T00:00:00.000Z";
// Bounds the retries in next_migration_id, so a generator that keeps repeating itself ends in an
// error and not an endless loop.
constexpr int MAX_ID_CANDIDATES = 100;

// These lists are closed: a key outside the list for its object fails the import, so no legacy
// data is dropped unnoticed. A field newly accepted here also needs code that copies it, unless
// the object is copied whole.
constexpr std::string_view LEGACY_PROJECT_KEYS[] = { "version", "projectName", "tree", "whiteboards", "wbFolderTree",
    "contentModified", "links", "cloudProjectId", "cloudRevision", "cloudSyncedContentModified" };
constexpr std::string_view LEGACY_FOLDER_KEYS[] = { "id", "type", "title", "created", "modified", "children" };
constexpr std::string_view LEGACY_FILE_KEYS[] = { "id", "type", "title", "created", "modified", "blocks", "tags",
    "meta", "versions" };
constexpr std::string_view LEGACY_BLOCK_KEYS[] = { "id", "tag", "html" };
constexpr std::string_view LEGACY_META_KEYS[] = { "pov", "location", "status", "notes" };
constexpr std::string_view LEGACY_SNAPSHOT_KEYS[] = { "id", "at", "words", "blocks" };
constexpr std::string_view LEGACY_WHITEBOARD_KEYS[] = { "id", "title", "created", "modified", "nodes", "edges" };
constexpr std::string_view LEGACY_CARD_KEYS[] = { "id", "type", "title", "content", "x", "y", "w", "h", "tags" };
constexpr std::string_view LEGACY_EDGE_KEYS[] = { "id", "from", "to", "label" };
constexpr std::string_view LEGACY_LINK_KEYS[] = { "id", "fromType", "fromId", "toType", "toId", "label", "created" };
// A subset of the project keys above, used just to decide whether the report mentions the dropped
// cloud binding.
constexpr std::string_view LEGACY_CLOUD_KEYS[] = { "cloudProjectId", "cloudRevision",
    "cloudSyncedContentModified" };

// Null means the key is absent or the value is no object. A key that is present with a JSON null
// gives a non-null pointer, and the helpers below depend on that difference. The pointer refers
// into the object and lives as long as it does.
const json* member(const json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The legacy value, or null when absent.
json copied(const json& object, std::string_view key)
{
    const json* value = member(object, key);
    return value ? *value : json(nullptr);
}

// The fallback applies to an absent key alone: "tags": null is copied as null, not replaced by an
// empty array.
json copied_or(const json& object, std::string_view key, json fallback)
{
    const json* value = member(object, key);
    return value ? *value : std::move(fallback);
}

bool is_text(const json* value, std::string_view text)
{
    return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

// The count is checked although convert_snapshot doesn't copy it, so a malformed one still fails
// the import. An absent count or 0 passes; -1 or the string "12" fails.
Status check_word_count(const json& snapshot)
{
    const json* words = member(snapshot, "words");
    if (!words)
        return {};
    if (!words->is_number())
        return fail("invalid legacy snapshot word count");
    double count = words->get<double>();
    if (!std::isfinite(count) || count < 0)
        return fail("invalid legacy snapshot word count");
    return {};
}

Result<json> convert_snapshot(const json& legacy, const json& default_time,
    const LegacyBlockConverter& convert_blocks)
{
    MF_TRY_STATUS(check_legacy_entity(legacy, LEGACY_SNAPSHOT_KEYS));
    MF_TRY_STATUS(check_word_count(legacy));
    json snapshot = json::object();
    snapshot["id"] = copied(legacy, "id");
    snapshot["created"] = copied_or(legacy, "at", default_time);
    snapshot["label"] = "Imported snapshot";
    // A missing "blocks" reaches the converter as a null pointer, which convert_legacy_blocks
    // turns into an error.
    snapshot["blocks"] = MF_TRY(convert_blocks(member(legacy, "blocks")));
    return snapshot;
}

// Receives the item with its common fields already filled in and adds what belongs to files alone.
Result<json> convert_file_body(const json& legacy, json item, const json& default_time,
    const LegacyBlockConverter& convert_blocks)
{
    item["blocks"] = MF_TRY(convert_blocks(member(legacy, "blocks")));
    item["tags"] = copied_or(legacy, "tags", json::array());

    // An absent "meta" becomes an empty object, which passes the key check and takes the four
    // defaults below. A "meta" that is present but no object fails.
    json legacy_meta = copied_or(legacy, "meta", json::object());
    MF_TRY_STATUS(check_legacy_entity(legacy_meta, LEGACY_META_KEYS));
    json meta = json::object();
    meta["pov"] = copied_or(legacy_meta, "pov", "");
    meta["location"] = copied_or(legacy_meta, "location", "");
    meta["status"] = copied_or(legacy_meta, "status", "draft");
    meta["notes"] = copied_or(legacy_meta, "notes", "");
    item["meta"] = std::move(meta);

    // Must be a named local, since the versions pointer below may refer to it until the loop ends.
    json empty_versions = json::array();
    const json* present = member(legacy, "versions");
    const json* versions = MF_TRY(expect_legacy_array(present ? present : &empty_versions,
        "legacy snapshots"));
    json converted = json::array();
    for (const json& snapshot : *versions)
        converted.push_back(MF_TRY(convert_snapshot(snapshot, default_time, convert_blocks)));
    // Snapshots come out in the opposite of their legacy order: [a, b, c] is stored as [c, b, a].
    std::reverse(converted.begin(), converted.end());
    item["versions"] = std::move(converted);
    return item;
}

Result<json> convert_card(const json& legacy)
{
    MF_TRY_STATUS(check_legacy_entity(legacy, LEGACY_CARD_KEYS));
    // The key check has already limited the fields, so the whole card can be copied. Just "tags"
    // is defaulted; a missing position or size stays missing.
    json card = legacy;
    if (!card.contains("tags"))
        card["tags"] = json::array();
    return card;
}

Result<json> convert_edge(const json& legacy)
{
    MF_TRY_STATUS(check_legacy_entity(legacy, LEGACY_EDGE_KEYS));
    json edge = legacy;
    if (!edge.contains("label"))
        edge["label"] = "";
    return edge;
}

Result<json> convert_whiteboard(const json& legacy, const json& default_time)
{
    MF_TRY_STATUS(check_legacy_entity(legacy, LEGACY_WHITEBOARD_KEYS));
    // Unlike "links" or "versions", both "nodes" and "edges" are required: an absent one arrives
    // as null and fails.
    const json* nodes = MF_TRY(expect_legacy_array(member(legacy, "nodes"), "legacy cards"));
    json cards = json::array();
    for (const json& card : *nodes)
        cards.push_back(MF_TRY(convert_card(card)));
    const json* legacy_edges = MF_TRY(expect_legacy_array(member(legacy, "edges"), "legacy edges"));
    json edges = json::array();
    for (const json& edge : *legacy_edges)
        edges.push_back(MF_TRY(convert_edge(edge)));

    json board = json::object();
    board["id"] = copied(legacy, "id");
    board["title"] = copied(legacy, "title");
    board["created"] = copied_or(legacy, "created", default_time);
    board["modified"] = copied_or(legacy, "modified", default_time);
    board["nodes"] = std::move(cards);
    board["edges"] = std::move(edges);
    return board;
}

// Folds the flat endpoint fields into nested objects: "fromType" and "fromId" become "from" with
// "type" and "id", and the "to" pair likewise.
Result<json> convert_link(const json& legacy)
{
    MF_TRY_STATUS(check_legacy_entity(legacy, LEGACY_LINK_KEYS));
    json link = json::object();
    link["id"] = copied(legacy, "id");
    link["from"] = json { { "type", copied(legacy, "fromType") }, { "id", copied(legacy, "fromId") } };
    link["to"] = json { { "type", copied(legacy, "toType") }, { "id", copied(legacy, "toId") } };
    link["label"] = copied_or(legacy, "label", "");
    // No default time is filled in here, because a link's creation time is optional in the project
    // model.
    if (const json* created = member(legacy, "created"))
        link["created"] = *created;
    return link;
}

// Takes the converted whiteboards and puts one reference to each directly under a new root, in
// array order. Two whiteboards use three fresh ids: one for the root and one for each reference.
Result<json> rebuild_board_tree(const json& whiteboards, MigrationIds& ids)
{
    json root = json::object();
    root["id"] = MF_TRY(next_migration_id(ids));
    root["type"] = "wbfolder";
    root["title"] = "Boards";
    json children = json::array();
    for (const json& board : whiteboards) {
        json ref = json::object();
        ref["id"] = MF_TRY(next_migration_id(ids));
        ref["type"] = "board";
        ref["wbId"] = copied(board, "id");
        children.push_back(std::move(ref));
    }
    root["children"] = std::move(children);
    return root;
}

}

Status check_legacy_entity(const json& value, LegacyKeys allowed)
{
    if (!value.is_object())
        return fail("legacy entity must be an object");
    for (const auto& [key, unused] : value.items()) {
        (void)unused;
        // The first key not in the list ends the check and is named in the error. Missing keys are
        // not reported here; the converters deal with them.
        if (std::ranges::find(allowed, std::string_view(key)) == allowed.end())
            return fail("unsupported legacy field " + key);
    }
    return {};
}

// Returns the same pointer it was given, without a copy, so the array must outlive its use by the
// caller.
Result<const json*> expect_legacy_array(const json* value, std::string_view subject)
{
    if (!value || !value->is_array())
        return fail(std::string(subject) + " must be an array");
    return value;
}

// Looks at every depth and does not depend on the legacy shape, so ids inside a supplied board
// tree count as well. Ids that are not strings are skipped, and repeated ones collapse in the set.
void collect_legacy_ids(const json& value, std::set<std::string, std::less<>>& ids)
{
    if (value.is_array()) {
        for (const json& element : value)
            collect_legacy_ids(element, ids);
    } else if (value.is_object()) {
        if (const json* id = member(value, "id"); id && id->is_string())
            ids.insert(id->get<std::string>());
        for (const json& child : value)
            collect_legacy_ids(child, ids);
    }
}

Result<std::string> next_migration_id(MigrationIds& ids)
{
    for (int attempt = 0; attempt < MAX_ID_CANDIDATES; ++attempt) {
        std::string candidate = ids.generator ? ids.generator() : std::string();
        // An invalid candidate fails at once; only a collision is worth another attempt.
        if (!is_valid_id(candidate))
            return fail("invalid migration ID generator");
        // The insertion is test and reservation in one: it succeeds just when the id is new, and
        // from then on no later call can hand it out again.
        if (ids.in_use.insert(candidate).second)
            return candidate;
    }
    return fail("migration ID generator repeatedly collided");
}

Result<json> convert_legacy_blocks(const json* value)
{
    const json* blocks = MF_TRY(expect_legacy_array(value, "legacy blocks"));
    json converted = json::array();
    for (const json& legacy : *blocks) {
        MF_TRY_STATUS(check_legacy_entity(legacy, LEGACY_BLOCK_KEYS));
        json block = json::object();
        block["id"] = copied(legacy, "id");
        // Only the tag has a default. A missing "id" or "html" becomes null.
        block["tag"] = copied_or(legacy, "tag", "p");
        block["html"] = copied(legacy, "html");
        converted.push_back(std::move(block));
    }
    return converted;
}

Result<json> convert_legacy_manuscript_item(const json& legacy, const json& default_time,
    const LegacyBlockConverter& convert_blocks)
{
    if (!legacy.is_object())
        return fail("legacy manuscript item must be an object");
    const json* type = member(legacy, "type");
    bool folder = is_text(type, "folder");
    // An item that is not a folder is held to the file keys before its type is judged, so an
    // unknown type with "children" is reported as an unsupported field. The explicit LegacyKeys
    // keep each list's length; the two arrays differ in size, and the bare conditional would decay
    // them to a pointer.
    MF_TRY_STATUS(check_legacy_entity(legacy, folder ? LegacyKeys(LEGACY_FOLDER_KEYS) : LegacyKeys(LEGACY_FILE_KEYS)));

    json item = json::object();
    item["id"] = copied(legacy, "id");
    item["type"] = copied(legacy, "type");
    item["title"] = copied(legacy, "title");
    item["created"] = copied_or(legacy, "created", default_time);
    item["modified"] = copied_or(legacy, "modified", default_time);

    if (folder) {
        const json* children = MF_TRY(expect_legacy_array(member(legacy, "children"), "legacy children"));
        json converted = json::array();
        // Each child goes through the same function with the same default time, so the recursion
        // is as deep as the folders are nested.
        for (const json& child : *children)
            converted.push_back(MF_TRY(convert_legacy_manuscript_item(child, default_time, convert_blocks)));
        item["children"] = std::move(converted);
        return item;
    }
    if (is_text(type, "file"))
        return convert_file_body(legacy, std::move(item), default_time, convert_blocks);
    return fail("unknown legacy manuscript type");
}

Result<LegacyConversion> convert_legacy_project(const json& legacy, const IdGenerator& id_generator)
{
    MF_TRY_STATUS(check_legacy_entity(legacy, LEGACY_PROJECT_KEYS));
    MigrationIds ids { id_generator, {} };
    // Must come before the first next_migration_id call, or a fresh id could equal one that the
    // document already uses.
    collect_legacy_ids(legacy, ids.in_use);
    // One value serves all missing times below and also becomes the project's "created" and
    // "contentModified".
    json default_time = copied_or(legacy, "contentModified", EPOCH_TIME);

    const json* legacy_boards = MF_TRY(expect_legacy_array(member(legacy, "whiteboards"),
        "legacy whiteboards"));
    json whiteboards = json::array();
    for (const json& board : *legacy_boards)
        whiteboards.push_back(MF_TRY(convert_whiteboard(board, default_time)));

    json no_links = json::array();
    const json* present_links = member(legacy, "links");
    const json* legacy_links = MF_TRY(expect_legacy_array(present_links ? present_links : &no_links,
        "legacy links"));
    json links = json::array();
    for (const json& link : *legacy_links)
        links.push_back(MF_TRY(convert_link(link)));

    LegacyConversion result;
    json board_tree;
    if (const json* tree = member(legacy, "wbFolderTree")) {
        // A supplied board tree is copied as it stands, with no key check here and no fresh ids.
        board_tree = *tree;
    } else {
        // Built from the converted whiteboards, which is why they are finished first.
        board_tree = MF_TRY(rebuild_board_tree(whiteboards, ids));
        result.report.emplace_back(REPORT_BOARDS_REBUILT);
    }
    // Presence is what counts, so a cloud key holding null also adds the line.
    if (std::ranges::any_of(LEGACY_CLOUD_KEYS, [&](std::string_view key) { return member(legacy, key); }))
        result.report.emplace_back(REPORT_CLOUD_OMITTED);
    result.report.emplace_back(REPORT_DEFAULTS);

    // A missing "tree" is passed on as null and fails in the converter as an item that is no
    // object.
    json null_tree;
    const json* tree = member(legacy, "tree");
    json manuscript = MF_TRY(convert_legacy_manuscript_item(tree ? *tree : null_tree, default_time,
        convert_legacy_blocks));
    // Drawn after the ids of a rebuilt board tree. With two whiteboards and no collisions, the
    // generator's first three ids go to that tree and the fourth to the project.
    std::string project_id = MF_TRY(next_migration_id(ids));

    // A reference into the result, so the assignments below fill the document that is returned
    // with the report.
    json& project = result.document;
    project = json::object();
    project["version"] = 3u;
    project["id"] = std::move(project_id);
    project["projectName"] = copied(legacy, "projectName");
    project["created"] = default_time;
    project["contentModified"] = default_time;
    project["tree"] = std::move(manuscript);
    project["whiteboards"] = std::move(whiteboards);
    project["wbFolderTree"] = std::move(board_tree);
    project["links"] = std::move(links);
    return result;
}

}
