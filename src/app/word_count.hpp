#pragma once

#include "platform/channel.hpp"
#include "platform/result.hpp"
#include "store/library_store.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::app {

inline constexpr std::string_view WORD_COUNT_THREAD = "mirefold-words";

// Starts a detached thread; fails with the system's text when it cannot. Tests replace it.
using WordCountSpawner = std::function<Status(std::string name, std::function<void()> body)>;

// A manuscript word count and the project and store change it was counted for.
struct WordCount {
    std::string project_id;
    std::uint64_t change_count = 0;
    std::uint64_t words = 0;
};

// The open project's manuscript word count. A whole count is the length of the book, so a worker
// counts a copy of the project and no frame waits for it: until the new count lands the window
// shows the last one it has for the project, and before the first nothing.
struct WordCounter {
    std::optional<WordCount> latest;
    // The count under way: its worker sends the words once, and closes the channel as it ends.
    struct Job {
        std::string project_id;
        std::uint64_t change_count = 0;
        platform::SharedChannel<std::uint64_t> channel;
        std::chrono::steady_clock::time_point started;
    };
    std::optional<Job> running;
};

// The count to show for the open project: the latest counted for it, current or not.
std::optional<std::uint64_t> shown_word_count(const WordCounter& counter, const store::LibraryStore& store);

// Takes the running count's words once its worker sent them; true when that changed the count to
// show. A worker that ended without sending them leaves the next start to count again.
bool collect_word_count(WordCounter& counter);

// Starts a count of the open project unless the latest or the running one is of its current
// change; a count under way for an older change goes on to its end and the next start after it
// counts the current one, so one worker at most counts at any time. `done` runs on the worker
// once its words are sent (the window thread's wake-up). When no thread can start, the count is
// made here and then.
void start_word_count(WordCounter& counter, const store::LibraryStore& store, std::function<void()> done,
    const WordCountSpawner& spawn);

}
