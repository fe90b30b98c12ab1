#include "store/legacy_import.hpp"

#include "core/chars.hpp"
#include "store/legacy.hpp"
#include "store/project_files.hpp"
#include "store/side_files.hpp"

#include <algorithm>
#include <map>

namespace mirefold::store {

namespace {

struct LegacyMemoryGroup {
    std::vector<Json> findings;
    std::vector<Json> aliases;
    std::vector<Json> reviews;
    std::optional<Json> preferences;
};

bool is_fingerprint(const Json& value)
{
    if (!value.is_string())
        return false;
    return core::is_lower_hex64(value.get_ref<const std::string&>());
}

bool has_string(const Json& item, const char* key)
{
    auto found = item.find(key);
    return found != item.end() && found->is_string();
}

// The group of the item's project, when the item is an object naming a project of the library.
LegacyMemoryGroup* group_of(std::map<std::string, LegacyMemoryGroup>& groups, const IdSet& known, const Json& item)
{
    if (!item.is_object() || !has_string(item, "projectId"))
        return nullptr;
    const auto& id = item.find("projectId")->get_ref<const std::string&>();
    if (!known.contains(id))
        return nullptr;
    return &groups[id];
}

std::map<std::string, LegacyMemoryGroup> collect_groups(const std::vector<LegacyRecords>& records, const IdSet& known)
{
    std::map<std::string, LegacyMemoryGroup> groups;
    for (const auto& record : records) {
        for (const auto& item : record.continuity_preferences)
            if (auto* group = group_of(groups, known, item); group && !group->preferences)
                group->preferences = legacy_item_without_ids(item);
        for (const auto& item : record.findings)
            if (auto* group = group_of(groups, known, item); group && is_fingerprint(item.value("fingerprint", Json())))
                group->findings.push_back(legacy_item_without_ids(item));
        for (const auto& item : record.aliases)
            if (auto* group = group_of(groups, known, item); group && has_string(item, "entityId") && has_string(item, "key"))
                group->aliases.push_back(legacy_item_without_ids(item));
        for (const auto& item : record.reviews)
            if (auto* group = group_of(groups, known, item); group && has_string(item, "ref"))
                group->reviews.push_back(legacy_item_without_ids(item));
    }
    return groups;
}

std::optional<Json> member(const Json& item, const char* key)
{
    if (!item.is_object())
        return std::nullopt;
    auto found = item.find(key);
    if (found == item.end())
        return std::nullopt;
    return *found;
}

}

std::optional<Json> legacy_finding_key(const Json& item) { return member(item, "fingerprint"); }

std::optional<Json> legacy_alias_key(const Json& item)
{
    auto entity = member(item, "entityId");
    auto key = member(item, "key");
    if (!entity || !key)
        return std::nullopt;
    return Json::array({ std::move(*entity), std::move(*key) });
}

std::optional<Json> legacy_review_key(const Json& item) { return member(item, "ref"); }

Json legacy_item_without_ids(const Json& item)
{
    Json copy = item;
    if (copy.is_object()) {
        copy.erase("projectId");
        copy.erase("id");
    }
    return copy;
}

bool merge_legacy_list(Json& document, const std::string& list, const std::vector<Json>& items, const LegacyKeyFunction& key)
{
    auto found = document.find(list);
    if (found == document.end() || !found->is_array())
        document[list] = Json::array();
    Json& elements = document[list];
    bool added = false;
    for (const auto& item : items) {
        auto incoming = key(item);
        if (!incoming)
            continue;
        bool present = std::any_of(elements.begin(), elements.end(), [&](const Json& element) {
            auto existing = key(element);
            return existing && *existing == *incoming;
        });
        if (present)
            continue;
        elements.push_back(item);
        added = true;
    }
    return added;
}

LibraryResult<std::uint64_t> write_legacy_records(const LibraryStore& library, const std::vector<LegacyRecords>& records)
{
    auto listed = list_projects(library);
    if (!listed)
        return std::unexpected(listed.error());
    IdSet known = legacy_project_ids(std::move(*listed));

    std::uint64_t written = 0;
    for (auto& [project_id, group] : collect_groups(records, known)) {
        auto stored = read_research_memory(library, project_id);
        if (!stored)
            continue;
        Json document;
        bool changed = false;
        if (!*stored) {
            document = Json { { "version", 1 } };
            if (group.preferences) {
                document["preferences"] = std::move(*group.preferences);
                changed = true;
            }
        } else if ((*stored)->is_object()) {
            document = std::move(**stored);
        } else {
            document = Json { { "version", 1 } };
        }
        changed |= merge_legacy_list(document, "findings", group.findings, legacy_finding_key);
        changed |= merge_legacy_list(document, "aliases", group.aliases, legacy_alias_key);
        changed |= merge_legacy_list(document, "reviews", group.reviews, legacy_review_key);
        if (!changed)
            continue;
        MF_TRY_STATUS(write_research_memory(library, project_id, document));
        ++written;
    }
    return written;
}

LibraryResult<std::uint64_t> import_legacy_reviews(const LibraryStore& library, const std::vector<LegacyRecords>& records)
{
    std::vector<LegacyRecords> reviews_only;
    reviews_only.reserve(records.size());
    for (const auto& record : records) {
        LegacyRecords only;
        only.reviews = record.reviews;
        reviews_only.push_back(std::move(only));
    }
    return write_legacy_records(library, reviews_only);
}

}
