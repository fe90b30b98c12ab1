#pragma once

// The project's JSON text as the project files hold it, written straight from the model.

#include "core/model.hpp"
#include "platform/result.hpp"
#include "store/file_text_cache.hpp"
#include "store/json_read.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::store {

// Appends a project's JSON value (its version-3 form, as the model writes it) as compact text with
// the members of every record in declaration order, the order in which library files keep them.
// Members a record does not declare follow its own, in byte order of their keys.
// A string that is not UTF-8 fails with the JSON component's text.
[[nodiscard]] Status write_ordered_project_json(const Json& project, std::string& out);

// Appends the same text as write_ordered_project_json(core::project_to_json(project), out), written
// straight from the records: no JSON value is built and every text is escaped once, into `out`.
// With a cache, a manuscript file equal to one written before is given that text again, and a file
// whose id is in `from_cache` stands in `project` by its id alone, or is known to be the file the
// cache keeps: it is written as the cache keeps it (its text, made now when the cache holds only
// the file). Such an id the cache holds nothing for
// fails with MISSING_FILE_TEXT rather than write the file empty.
inline constexpr std::string_view MISSING_FILE_TEXT = "A chapter was missing from the text of the save; save again.";
[[nodiscard]] Status write_project_records(const core::Project& project, std::string& out, FileTextCache* cache = nullptr,
    const FileIds* from_cache = nullptr);

// A text made of the bytes written into `own` and, between them, texts kept elsewhere that it
// names without copying: a project's file text is mostly chapters the cache keeps as they were, and
// copying them into one string cost more than the rest of making the text. What it names must stay
// as it is for as long as the pieces are used.
class PiecedText {
public:
    // Writes into `own`, which it empties first: its memory is used again from one text to the next.
    explicit PiecedText(std::string& own);

    std::string& own() { return m_own; }
    // Empties the text, keeping `own`'s memory.
    void clear();
    // Puts `kept` after what was written so far; what is written next goes after it.
    void borrow(const std::string& kept);

    // The text's pieces in order: joined, they are the text.
    std::vector<std::string_view> pieces() const;
    std::string joined() const;
    std::size_t size() const;

private:
    struct Run {
        const std::string* kept = nullptr;
        // Where in `own` a run written in place lies.
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    std::string& m_own;
    std::vector<Run> m_runs;
    // Where the bytes of `own` not yet in a run start.
    std::size_t m_own_from = 0;
};

// write_project_records appending to `out`, which is given the texts the cache keeps by name.
[[nodiscard]] Status write_project_records(const core::Project& project, PiecedText& out, FileTextCache* cache,
    const FileIds* from_cache = nullptr);

// How many manuscript files the writer has escaped on the calling thread since it started, so that
// a test can tell which thread made a save's text.
std::uint64_t files_written_on_this_thread();

// Appends a text as a JSON string the way the JSON component prints it: the short escapes, \u00XX
// for the other control characters, UTF-8 kept as it is. Text that is not UTF-8 fails with the JSON
// component's own error text and leaves `out` as it was.
[[nodiscard]] Status append_json_text(std::string_view text, std::string& out);

}
