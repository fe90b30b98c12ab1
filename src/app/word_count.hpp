#pragma once

// The open project's manuscript word count: kept per block, counted again on a worker when much
// changed.

#include "platform/channel.hpp"
#include "platform/result.hpp"
#include "core/block_html.hpp"
#include "core/derived_text.hpp"
#include "store/library_store.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mirefold::app {

inline constexpr std::string_view WORD_COUNT_THREAD = "mirefold-words";

// Starts a detached thread; fails with the system's text when it cannot. Tests replace it.
using WordCountSpawner = std::function<Status(std::string name, std::function<void()> body)>;

// A manuscript word count and the project and store change it was counted for.
struct WordCount {
    std::string project_id;
    std::uint64_t change_count = 0;
    std::uint64_t words = 0;
    // The words of each document, by id, for counting a change that replaced some documents' blocks
    // alone from those documents and the rest of this count.
    std::unordered_map<std::string, std::uint64_t> document_words;
};

// Markup a frame reads anew for a count of its own: about a millisecond of parsing.
inline constexpr std::size_t WORD_COUNT_FRAME_BYTES = 32 * 1024;
// Markup a frame copies for a worker's count: about a millisecond of copying.
inline constexpr std::size_t WORD_COUNT_COPY_BYTES = 256 * 1024;

// What a worker's count gives back: the words, and per document (by id) the derived text of each
// of its blocks, in order, for the open project's blocks to keep where their markup is the same.
struct CountedWords {
    std::uint64_t words = 0;
    std::vector<std::pair<std::string, std::vector<std::shared_ptr<const core::DerivedText>>>> texts;
    std::unordered_map<std::string, std::uint64_t> document_words;
};

// The open project's manuscript word count. Blocks keep the text their markup gives, so after an
// edit only the changed blocks are read again, which the frame does itself. A count that would read
// much markup anew (the first after opening, a project-wide replace) is the length of the book: a
// worker counts a copy of the project and no frame waits for it; until the new count lands the
// window shows the last one it has for the project, and before the first nothing. The texts the
// worker derived are then kept by the open project's blocks, so the next count is cheap again.
struct WordCounter {
    std::optional<WordCount> latest;
    // The count under way: its worker sends the words once, and closes the channel as it ends.
    struct Job {
        std::string project_id;
        std::uint64_t change_count = 0;
        platform::SharedChannel<CountedWords> channel;
        std::chrono::steady_clock::time_point started;
    };
    std::optional<Job> running;
    // The copy a worker's count will read, taken a slice a frame: of this project and change.
    struct Copying {
        std::string project_id;
        std::uint64_t change_count = 0;
        core::DocumentsCopier copier;
    };
    std::optional<Copying> copying;
    // The replacements told since the latest count, oldest first (store::note_replaced_document):
    // when every change since that count is such a one, the next count reads those documents'
    // blocks and no other.
    std::vector<store::ReplacedDocument> replaced;
};

// The count to show for the open project: the latest counted for it, current or not.
std::optional<std::uint64_t> shown_word_count(const WordCounter& counter, const store::LibraryStore& store);

// Takes the running count's words once its worker sent them, and gives the open project's blocks
// the texts it derived; true when that changed the count to show. A worker that ended without
// sending them leaves the next start to count again.
bool collect_word_count(WordCounter& counter, const store::LibraryStore& store);

// Counts the open project unless the latest or the running count is of its current change: here
// and then when at most `frame_bytes` of markup are new to it, else on a worker. When every change
// since the latest count replaced documents told through note_replaced_document, only those
// documents are read, and the rest of the count is the latest's. A count under way
// for an older change goes on to its end and the next start after it counts the current one, so
// one worker at most counts at any time. The worker's copy of the book is taken `copy_bytes` of
// markup a call, in as many frames as the book needs (`copying` until then), and begun again after
// a change. `done` runs on the worker once its words are sent (the window thread's wake-up). When
// no thread can start, the count is made here and then.
void start_word_count(WordCounter& counter, const store::LibraryStore& store, std::function<void()> done,
    const WordCountSpawner& spawn, std::size_t frame_bytes = WORD_COUNT_FRAME_BYTES, std::size_t copy_bytes = WORD_COUNT_COPY_BYTES);

}
