#pragma once

// Building the research index on its own worker thread, and what the research panel keeps between frames.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "continuity/memory/memory_records.hpp"
#include "core/model.hpp"
#include "research/research_scope.hpp"
#include "platform/channel.hpp"
#include "research/passage_index.hpp"
#include "research/snapshot.hpp"
#include "research/tool_calls.hpp"

namespace mirefold::research {

inline constexpr std::string_view RESEARCH_INDEX_THREAD = "mirefold-research-index";
inline constexpr std::string_view INDEXING_STOPPED = "the indexing stopped";
inline constexpr std::string_view UNEXPECTED_PROBLEM = "an unexpected problem";

// What an index was built for: the project's change counter, the saved-alias counter, the
// writer's rebuild requests and the page size.
struct ResearchIndexKey {
    std::uint64_t change_counter = 0;
    std::uint64_t memory_counter = 0;
    std::uint64_t refresh_counter = 0;
    bool letter = false;
    friend bool operator==(const ResearchIndexKey&, const ResearchIndexKey&) = default;
};

// Inside a catch block: the text of the fault being handled, or "an unexpected problem" when it
// carries none, for the sentence a worker reports instead of ending the program.
std::string fault_text();

// Equal but for a rebuild request: the same content, so answers and prepared passages stay valid.
[[nodiscard]] bool content_equal(const ResearchIndexKey& a, const ResearchIndexKey& b);

struct ResearchIndexResult {
    research::ResearchSnapshot snapshot;
    research::PassageIndex passage_index;
    ResearchIndexKey key;
};

// The worker's one message: the finished build or the text of the fault that ended it.
using ResearchIndexMessage = std::variant<ResearchIndexResult, std::string>;

// A meaning question sent to the worker and waiting for its reply.
struct PendingMeaning {
    std::string scope_id;
    // The question without its scope phrase, as the worker was asked.
    std::string query;
    std::uint64_t request_id = 0;
};

struct FailedExchange {
    std::string text;
};

using ExchangeState = std::variant<research::ResearchAnswer, PendingMeaning, FailedExchange>;

struct ResearchExchange {
    std::string question;
    ExchangeState state;
    std::uint64_t sequence = 0;
};

struct ResearchIndexBuild {
    ResearchIndexKey key;
    platform::SharedChannel<ResearchIndexMessage> channel;
};

// The research panel's index and what depends on it; only the window thread touches it.
struct ResearchPanelState {
    std::optional<ResearchIndexKey> failed_key;
    std::optional<ResearchIndexKey> installed_key;
    std::optional<ResearchIndexResult> index;
    research::ResearchScope scope;
    std::string index_error;
    std::vector<ResearchExchange> exchanges;
    std::optional<ResearchIndexBuild> build;
    // The index whose passages the meaning-search worker was last asked to read, with the worker's
    // generation and the request id of that message.
    std::optional<ResearchIndexKey> prepared_key;
    std::uint64_t prepared_generation = 0;
    std::uint64_t prepare_request_id = 0;
    // Never lowered, so that each exchange keeps a sequence number of its own.
    std::uint64_t exchange_counter = 0;
    std::string question;
    std::string status_text;
    std::string copy_notice;
    bool scope_open = false;
};

// Starts a detached thread; fails with the system's text when it cannot. Tests replace it.
using ThreadSpawner = std::function<Status(std::string name, std::function<void()> body)>;

// The worker's end of a build's channel; it closes the channel when it goes, so that a worker
// that ended without a message is told apart from one still building.
class ResearchIndexSender {
public:
    explicit ResearchIndexSender(platform::SharedChannel<ResearchIndexMessage> channel);
    ResearchIndexSender(ResearchIndexSender&& other) noexcept = default;
    ResearchIndexSender& operator=(ResearchIndexSender&&) = delete;
    ~ResearchIndexSender();
    void send(ResearchIndexMessage message) const;

private:
    platform::SharedChannel<ResearchIndexMessage> m_channel;
};

struct ResearchIndexInput {
    core::Project project;
    std::vector<continuity::SavedAlias> aliases;
    ResearchIndexKey key;
    std::function<void()> request_repaint;
    ResearchIndexSender sender;
};

// The worker body: builds the snapshot and the index and sends them, or the fault's text, then
// asks for a repaint so that the window thread polls soon.
void run_research_sandbox(ResearchIndexInput input);

// Once per frame on the window thread: installs a finished build for the current key, drops one
// for an older key, and starts a build when the index in hand is not for the current key and that
// key has not failed before.
void start_research_index(ResearchPanelState& state, const std::function<void()>& request_repaint,
                          const core::Project& project, const ResearchIndexKey& key,
                          std::vector<continuity::SavedAlias> aliases, const ThreadSpawner& spawn);
void start_research_index(ResearchPanelState& state, const std::function<void()>& request_repaint,
                          const core::Project& project, const ResearchIndexKey& key,
                          std::vector<continuity::SavedAlias> aliases);

}
