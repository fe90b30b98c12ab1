#include "store/file_text_cache.hpp"

#include <unordered_map>

namespace mirefold::store {

const std::string* FileTextCache::find(const core::File& file)
{
    auto found = m_entries.find(file.id);
    if (found == m_entries.end())
        return nullptr;
    found->second.used = true;
    return found->second.file == file ? &found->second.text : nullptr;
}

void FileTextCache::keep(const core::File& file, std::string_view text)
{
    Entry& entry = m_entries[file.id];
    entry.file = file;
    entry.text.assign(text);
    entry.used = true;
}

void FileTextCache::drop_unused()
{
    std::erase_if(m_entries, [](const auto& item) { return !item.second.used; });
    for (auto& [id, entry] : m_entries)
        entry.used = false;
}

}
