/*
 * Keeps recovery copies of project content as one JSON file per copy, named by the copy's id, in a
 * folder under the library root. Reading goes from a capped file read through a strict parse to a
 * record, and writing goes back through one fixed key order. Keeping new content first lists what
 * is on disk, reuses an equal copy of the same project if there is one, and otherwise chooses old
 * unprotected copies to drop so that the store's count and byte limits hold. No state lives
 * between calls, so each call that needs the list reads the folder again.
 */
#include "store/recovery.hpp"

#include "platform/random.hpp"
#include "store/atomic_write.hpp"
#include "store/library_paths.hpp"

#include <algorithm>

namespace mirefold::store {

namespace {

using OrderedJson = nlohmann::ordered_json;

// A listed copy with the name of the file it was read from.
struct ListedCopy {
    RecoveryCopy copy;
    std::string file_id;
    // Length of the text recovery_copy_text makes for this copy, which can differ from the length
    // of the file it was read from.
    std::uint64_t size = 0;

    // Only a copy read from the file its own id names may be rewritten or removed.
    bool owns_file() const { return file_id == copy.id; }
};

std::filesystem::path copy_path(const LibraryStore& store, std::string_view id)
{
    return library_id_file(store.root, RECOVERY_DIR, id, ".json");
}

Result<RecoveryCopy> read_copy_file(const std::filesystem::path& path)
{
    auto bytes = platform::read_file_capped(path, MAX_RECOVERY_FILE_BYTES);
    if (!bytes)
        return fail(bytes.error().text);
    return parse_recovery_copy(*bytes);
}

// `parsed` is null when the caller has only a JSON value; the repeated-key check needs the strict
// parser's record of the text and is skipped then.
Result<RecoveryCopy> copy_from(const Json& value, const StrictJson* parsed)
{
    if (!value.is_object())
        return fail("a recovery copy must be an object");
    if (parsed && parsed->has_repeated_key(value))
        return fail("a recovery copy has a repeated key");
    RecoveryCopy copy;
    // Each key points at the field it fills, so one loop checks and copies them all; the first key
    // in this order that is missing or not a string names the error.
    std::pair<const char*, std::string*> texts[] = {
        { "id", &copy.id },
        { "projectId", &copy.project_id },
        { "name", &copy.name },
        { "content", &copy.content },
        { "reason", &copy.reason },
        { "created", &copy.created },
    };
    for (auto& [key, field] : texts) {
        auto found = value.find(key);
        if (found == value.end() || !found->is_string())
            return fail(std::string("a recovery copy needs the text ") + key);
        *field = found->get<std::string>();
    }
    auto flag = value.find("protected");
    if (flag == value.end() || !flag->is_boolean())
        return fail("a recovery copy needs the flag protected");
    copy.is_protected = flag->get<bool>();
    return copy;
}

LibraryResult<std::vector<ListedCopy>> list_copies(const LibraryStore& store)
{
    auto folder = join_library_path(store.root, RECOVERY_DIR);
    auto entries = platform::list_directory(folder);
    if (!entries)
        return std::unexpected(library_io_error(entries.error()));
    std::vector<ListedCopy> copies;
    for (const auto& entry : *entries) {
        if (!entry)
            return std::unexpected(library_io_error(entry.error()));
        if (file_extension(entry->name) != "json")
            continue;
        // A file that does not read as a copy is passed over, so one damaged file does not fail
        // the whole list; it also adds nothing to the count and bytes measured against the limits.
        auto copy = read_copy_file(join_library_path(folder, entry->name));
        if (!copy)
            continue;
        std::string file_id = entry->name.substr(0, entry->name.rfind('.'));
        auto size = recovery_copy_size(*copy);
        copies.push_back({ std::move(*copy), std::move(file_id), size });
    }
    // Oldest first, by comparing `created` as text; keep_recovery_content evicts from the front
    // and relies on this order. Equal texts keep the folder's listing order.
    std::stable_sort(copies.begin(), copies.end(),
        [](const ListedCopy& a, const ListedCopy& b) { return a.copy.created < b.copy.created; });
    return copies;
}

// Rewrites an existing copy as protected with the new reason. Nothing is evicted to make room: a
// longer reason can push the total over the byte limit, and then the call fails with the file
// untouched.
LibraryResult<std::string> protect_reused(const LibraryStore& store, const std::vector<ListedCopy>& listed,
    const ListedCopy& reused, std::string_view reason)
{
    RecoveryCopy updated = reused.copy;
    updated.is_protected = true;
    updated.reason = std::string(reason);
    // The copy is measured in its new form and the others by their listed sizes. "false" becoming
    // "true" saves one byte, so a reason ten plain letters longer adds nine.
    std::uint64_t total = recovery_copy_size(updated);
    for (const auto& other : listed)
        if (other.copy.id != updated.id)
            total += other.size;
    if (total > store.max_recovery_bytes)
        return std::unexpected(LibraryError::recovery_full());
    MF_TRY_STATUS(write_recovery_copy_file(store, updated));
    return updated.id;
}

// Removes a chosen copy only while its file still holds that unprotected copy under its own id.
void remove_evicted(const LibraryStore& store, const std::string& id)
{
    // The file is read again because it may have changed since the list was made.
    auto path = copy_path(store, id);
    auto current = read_copy_file(path);
    if (!current || current->id != id || current->is_protected)
        return;
    // A copy that cannot be removed stays on disk and in the list, and is chosen again next time.
    (void)platform::remove_file(path);
}

}

Result<std::string> recovery_copy_text(const RecoveryCopy& copy)
{
    OrderedJson object = OrderedJson::object();
    object["id"] = copy.id;
    object["projectId"] = copy.project_id;
    object["name"] = copy.name;
    object["content"] = copy.content;
    object["reason"] = copy.reason;
    object["protected"] = copy.is_protected;
    object["created"] = copy.created;
    // dump() throws on a string that is not UTF-8; the failure becomes an error result here.
    try {
        return object.dump();
    } catch (const std::exception& ex) {
        return fail(json_write_failure("recovery copy", ex));
    }
}

// Gives 0 for a copy whose text cannot be made; writing such a copy fails on the same text, so the
// 0 never lets it reach the disk.
std::uint64_t recovery_copy_size(const RecoveryCopy& copy)
{
    auto text = recovery_copy_text(copy);
    return text ? text->size() : 0;
}

Result<RecoveryCopy> recovery_copy_from_json_value(const Json& value)
{
    return copy_from(value, nullptr);
}

Result<RecoveryCopy> parse_recovery_copy(std::string_view text)
{
    auto parsed = MF_TRY(parse_json_strict(text));
    return copy_from(parsed.value, &parsed);
}

LibraryResult<std::vector<RecoveryCopy>> list_recovery_copies(const LibraryStore& store)
{
    auto listed = MF_TRY(list_copies(store));
    std::vector<RecoveryCopy> copies;
    copies.reserve(listed.size());
    for (auto& entry : listed)
        copies.push_back(std::move(entry.copy));
    return copies;
}

LibraryStatus write_recovery_copy_file(const LibraryStore& store, const RecoveryCopy& copy)
{
    if (!is_library_id(copy.id))
        return library_fail(std::string(INVALID_RECOVERY_COPY_TEXT));
    auto text = recovery_copy_text(copy);
    if (!text)
        return library_fail(text.error());
    return write_library_file(copy_path(store, copy.id), *text);
}

LibraryResult<bool> import_recovery_copy(const LibraryStore& store, const RecoveryCopy& copy)
{
    if (!is_library_id(copy.id))
        return library_fail(std::string(INVALID_RECOVERY_COPY_TEXT));
    // An existing entry is never overwritten: false means nothing was imported, also when the look
    // at the path itself fails.
    auto kind = platform::entry_kind(copy_path(store, copy.id), platform::FollowLinks::Yes);
    if (!kind || *kind)
        return false;
    MF_TRY_STATUS(write_recovery_copy_file(store, copy));
    return true;
}

LibraryStatus delete_recovery_copy(const LibraryStore& store, std::string_view id, bool reviewed)
{
    if (!reviewed)
        return library_fail(std::string(REVIEW_BEFORE_DELETE_TEXT));
    if (!is_library_id(id))
        return library_fail(std::string(INVALID_RECOVERY_COPY_TEXT));
    auto path = copy_path(store, id);
    auto kind = platform::entry_kind(path, platform::FollowLinks::No);
    // A copy already gone counts as deleted. If the look fails, removal is still tried and its
    // error is the one reported.
    if (kind && !*kind)
        return {};
    if (auto removed = platform::remove_file(path); !removed)
        return std::unexpected(library_io_error(removed.error()));
    return {};
}

LibraryResult<std::string> keep_recovery_content(const LibraryStore& store, RecoveryRequest request)
{
    auto listed = MF_TRY(list_copies(store));
    for (const auto& entry : listed) {
        if (!entry.owns_file() || entry.copy.project_id != request.project_id || entry.copy.content != request.content)
            continue;
        // Protection is only ever added: an unprotected request that matches a protected copy gets
        // its id back and changes nothing, stored reason included.
        if (request.is_protected && !entry.copy.is_protected)
            return protect_reused(store, listed, entry, request.reason);
        return entry.copy.id;
    }

    RecoveryCopy fresh { platform::uuid_v4(), std::move(request.project_id), std::move(request.name),
        std::move(request.content), std::move(request.reason), request.is_protected, std::move(request.created) };
    // Both totals include the new copy, as if it were already stored.
    std::uint64_t count = listed.size() + 1;
    std::uint64_t bytes = recovery_copy_size(fresh);
    for (const auto& entry : listed)
        bytes += entry.size;
    std::vector<std::string> evicted;
    // With a limit of 3 copies and 3 listed, the count starts at 4; if the oldest is protected it
    // is skipped, the second is chosen, the count falls to 3 and the loop stops, provided the
    // bytes fit too.
    for (const auto& candidate : listed) {
        if (count <= store.max_recovery_copies && bytes <= store.max_recovery_bytes)
            break;
        if (candidate.copy.is_protected || !candidate.owns_file())
            continue;
        evicted.push_back(candidate.copy.id);
        count -= 1;
        bytes -= candidate.size;
    }
    // Protected copies, and those whose file name differs from their id, cannot make room. If they
    // leave too little, the call fails before anything is written or removed.
    if (count > store.max_recovery_copies || bytes > store.max_recovery_bytes)
        return std::unexpected(LibraryError::recovery_full());

    // The new copy is on disk before anything old goes.
    MF_TRY_STATUS(write_recovery_copy_file(store, fresh));
    for (const auto& id : evicted)
        remove_evicted(store, id);
    return fresh.id;
}

}
