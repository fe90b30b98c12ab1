#pragma once

// The JSON text of each manuscript file as last written, kept so that saving a large project after
// an edit writes only the changed chapters anew.

#include "core/model.hpp"
#include "core/validate.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace mirefold::store {

// Manuscript file ids.
using FileIds = std::unordered_set<std::string>;

// The ids of the manuscript files a text cache keeps as they are in the open project now, and
// whether that is every file of it, so that a frame with nothing left to keep need not look.
class KeptFiles {
public:
    bool contains(const std::string& file_id) const { return m_ids.contains(file_id); }
    const FileIds& ids() const { return m_ids; }
    void insert(const std::string& file_id) { m_ids.insert(file_id); }
    // The file changed: it is not kept as it is now.
    void forget(const std::string& file_id)
    {
        m_ids.erase(file_id);
        m_every = false;
    }
    void forget_all()
    {
        m_ids.clear();
        m_every = false;
    }
    // Every file of the open project is kept, until the next forget.
    bool every() const { return m_every; }
    void set_every() { m_every = true; }

private:
    FileIds m_ids;
    bool m_every = false;
};

// The JSON text of each manuscript file as the project writer last wrote it, with the file it was
// written from: a file equal to that one is given the same text back, so writing a large project
// again after an edit of one chapter only writes that chapter anew. The bytes are the writer's own;
// only the work of escaping every text again is saved. Not safe to use from two threads at once.
// A file can also be kept before its text is made (keep_file), so that a thread that holds the cache
// and not the project writes it later by its id. Each file kept also says whether it passed the rules
// of validation that look inside one file, so that a save validates anew only the files changed.
class FileTextCache {
public:
    // The text kept for a file equal to `file`, else null.
    const std::string* find(const core::File& file);
    // Keeps `text` as the text of `file`, in place of what was kept for its id.
    void keep(const core::File& file, std::string_view text);
    // Keeps a copy of `file` whose text is yet to be made, unless what is kept for its id is equal
    // to it already, text and all.
    void keep_file(const core::File& file);
    // The file kept for this id, and its text when made (else null); null for an id with nothing.
    struct Kept {
        const core::File* file = nullptr;
        const std::string* text = nullptr;
    };
    Kept kept(const std::string& file_id);
    // Trades the file kept for WITH's id with WITH, when one is kept; a second trade puts both
    // back. It lets a whole project be looked at without copying the chapters the cache holds.
    bool trade_file(core::File& with);
    // Keeps `text` as the text of the file kept for this id, when one is.
    void keep_text(const std::string& file_id, std::string_view text);
    // Whether the file kept for this id passed the rules of validation that look inside one file:
    // that file with the hashes of its ids noted then, or no hashes.
    core::CheckedFile checked(const std::string& file_id) const;
    // The same, when `file` is the file kept for its id.
    core::CheckedFile checked_as(const core::File& file) const;
    // Notes that the file kept for this id passed those rules.
    void mark_checked(const std::string& file_id);
    // Notes it for the file kept for `file`'s id, when that is equal to `file`.
    void mark_checked_as(const core::File& file);
    // How many times a file was noted as checked: a save notes each file it validated whole.
    std::size_t files_checked() const { return m_files_checked; }
    // Whether anything is kept for the file of this id, as it is now or as it was.
    bool holds(const std::string& file_id) const { return m_entries.contains(file_id); }
    // Forgets the files that no write asked for since the last call: those removed from the project.
    void drop_unused();

private:
    struct Entry {
        core::File file;
        std::string text;
        bool has_text = false;
        bool used = true;
        // `file` passed the rules that look inside one file: a save checks only the rest for it.
        bool checked = false;
        // Its ids' hashes, while checked.
        core::FileIdHashes id_hashes;
    };
    void note_checked(Entry& entry);

    std::unordered_map<std::string, Entry> m_entries;
    std::size_t m_files_checked = 0;
};

}
