#include "core/model.hpp"

namespace mirefold::core {

// Defined here because the variant of children needs the complete type.
bool Folder::operator==(const Folder&) const = default;
bool BoardFolder::operator==(const BoardFolder&) const = default;

bool link_touches_id_set(const Link& link, const std::unordered_set<std::string>& removed_ids,
    std::vector<std::string>& removed_link_ids)
{
    if (removed_ids.empty())
        return true;
    if (removed_ids.contains(link.from.id) || removed_ids.contains(link.to.id)) {
        removed_link_ids.push_back(link.id);
        return false;
    }
    return true;
}

}
