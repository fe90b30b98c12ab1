#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "continuity/memory_records.hpp"
#include "core/model.hpp"
#include "panels/research_scope.hpp"
#include "platform/channel.hpp"
#include "research/passage_index.hpp"
#include "research/snapshot.hpp"
#include "research/tool_calls.hpp"

namespace mirefold::panels {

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

// Equal but for a rebuild request: the same content, so answers and prepared passages stay valid.
[[nodiscard]] bool content_equal(const ResearchIndexKey& a, const ResearchIndexKey& b);

struct ResearchIndexResult {
    research::ResearchSnapshot snapshot;
    research::PassageIndex passage_index;
    ResearchIndexKey key;
};

// The worker's one message: the finished build or the text of the fault that ended it.
using ResearchIndexMessage = std::variant<ResearchIndexResult, std::string>;

struct ResearchExchange {
    std::string question;
    research::ResearchAnswer answer;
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
    ResearchScope scope;
    std::string index_error;
    std::vector<ResearchExchange> exchanges;
    std::optional<ResearchIndexBuild> build;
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
