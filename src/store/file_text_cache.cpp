/*
 * Keeps one entry for each file id: a copy of the file, its JSON text once made, and whether it
 * passed the checks, with its id hashes. The mark holds for one state of the file, so keep and
 * keep_file clear it when a different file comes in. Pointers handed out lead into the entry and
 * must not be used after it is changed or dropped.
 */
#include "store/file_text_cache.hpp"

#include <unordered_map>
#include <utility>

namespace mirefold::store {

const std::string* FileTextCache::find(const core::File& file)
{
    auto found = m_entries.find(file.id);
    if (found == m_entries.end())
        return nullptr;
    // Set before the comparison: a changed file is still part of the project, so its entry stays.
    found->second.used = true;
    return found->second.has_text && found->second.file == file ? &found->second.text : nullptr;
}

void FileTextCache::keep(const core::File& file, std::string_view text)
{
    Entry& entry = m_entries[file.id];
    if (entry.file != file) {
        entry.file = file;
        entry.checked = false;
        entry.id_hashes = {};
    }
    entry.text.assign(text);
    entry.has_text = true;
    entry.used = true;
}

void FileTextCache::keep_file(const core::File& file)
{
    Entry& entry = m_entries[file.id];
    entry.used = true;
    if (entry.file == file && entry.file.id == file.id)
        return;
    entry.file = file;
    entry.text.clear();
    entry.has_text = false;
    entry.checked = false;
    entry.id_hashes = {};
}

FileTextCache::Kept FileTextCache::kept(const std::string& file_id)
{
    auto found = m_entries.find(file_id);
    if (found == m_entries.end())
        return {};
    found->second.used = true;
    return { &found->second.file, found->second.has_text ? &found->second.text : nullptr };
}

bool FileTextCache::trade_file(core::File& with)
{
    auto found = m_entries.find(with.id);
    if (found == m_entries.end())
        return false;
    // Only the file is swapped; text, mark and hashes stay behind and belong to the other file
    // until the second trade.
    std::swap(found->second.file, with);
    return true;
}

core::CheckedFile FileTextCache::checked(const std::string& file_id) const
{
    auto found = m_entries.find(file_id);
    // This lookup does not set used, so it alone does not carry an entry past drop_unused.
    if (found == m_entries.end() || !found->second.checked)
        return {};
    return { &found->second.file, &found->second.id_hashes };
}

core::CheckedFile FileTextCache::checked_as(const core::File& file) const
{
    auto found = m_entries.find(file.id);
    if (found == m_entries.end() || !found->second.checked || !(found->second.file == file))
        return {};
    return { &found->second.file, &found->second.id_hashes };
}

void FileTextCache::mark_checked(const std::string& file_id)
{
    if (auto found = m_entries.find(file_id); found != m_entries.end())
        note_checked(found->second);
}

void FileTextCache::mark_checked_as(const core::File& file)
{
    if (auto found = m_entries.find(file.id); found != m_entries.end() && found->second.file == file)
        note_checked(found->second);
}

void FileTextCache::note_checked(Entry& entry)
{
    ++m_files_checked;
    entry.checked = true;
    entry.id_hashes = core::file_id_hashes(entry.file);
}

void FileTextCache::keep_text(const std::string& file_id, std::string_view text)
{
    auto found = m_entries.find(file_id);
    if (found == m_entries.end())
        return;
    // The caller must pass text made from the file now in the entry; nothing here compares the
    // two.
    found->second.text.assign(text);
    found->second.has_text = true;
}

void FileTextCache::drop_unused()
{
    // The flags are cleared after the sweep, so an entry must be asked for again before the next
    // call to survive it.
    std::erase_if(m_entries, [](const auto& item) { return !item.second.used; });
    for (auto& [id, entry] : m_entries)
        entry.used = false;
}

}
