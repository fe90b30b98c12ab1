#include "core/model.hpp"

namespace mirefold::core {

// Defined here because the variant of children needs the complete type. Written out member by
// member: clang 16 (the fuzzing build) crashes on the defaulted form over the recursive variant.
bool Folder::operator==(const Folder& other) const
{
    return id == other.id && title == other.title && created == other.created && modified == other.modified
        && children == other.children && publication == other.publication;
}

bool BoardFolder::operator==(const BoardFolder& other) const
{
    return id == other.id && title == other.title && children == other.children;
}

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
