#pragma once

#include "core/model.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

namespace mirefold::store {

// The JSON text of each manuscript file as the project writer last wrote it, with the file it was
// written from: a file equal to that one is given the same text back, so writing a large project
// again after an edit of one chapter only writes that chapter anew. The bytes are the writer's own;
// only the work of escaping every text again is saved. Not safe to use from two threads at once.
class FileTextCache {
public:
    // The text kept for a file equal to `file`, else null.
    const std::string* find(const core::File& file);
    // Keeps `text` as the text of `file`, in place of what was kept for its id.
    void keep(const core::File& file, std::string_view text);
    // Whether anything is kept for the file of this id, as it is now or as it was.
    bool holds(const std::string& file_id) const { return m_entries.contains(file_id); }
    // Forgets the files that no write asked for since the last call: those removed from the project.
    void drop_unused();

private:
    struct Entry {
        core::File file;
        std::string text;
        bool used = true;
    };
    std::unordered_map<std::string, Entry> m_entries;
};

}
