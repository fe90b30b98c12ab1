/*
 * Builds the research index on a worker thread and brings the result into the panel's state by
 * polling once per frame. Each build has its own channel: the worker sends one message, closes the
 * channel and asks for a repaint, and a later frame collects the message. The key decides what
 * happens next, since a result for another key is dropped and a key already built, being built or
 * failed starts nothing new. The worker reads its own copy of the project and never touches the
 * panel's state.
 */
#include "research/research_index.hpp"

#include <algorithm>
#include <exception>

#include "research/research_snapshot.hpp"
#include "platform/thread.hpp"

namespace mirefold::research {

std::string fault_text()
{
    // An empty message is replaced as well, so the returned text is never empty.
    std::optional<std::string> what = platform::exception_what(std::current_exception());
    return what && !what->empty() ? std::move(*what) : std::string(UNEXPECTED_PROBLEM);
}

namespace {

ResearchIndexMessage build_index(const ResearchIndexInput& input)
{
    try {
        research::ResearchSnapshot snapshot = build_research_snapshot(input.project, input.key.letter);
        research::PassageIndex index = research::build_passage_index(snapshot, input.aliases);
        return ResearchIndexResult{std::move(snapshot), std::move(index), input.key};
    } catch (...) {
        return fault_text();
    }
}

// An empty result means the worker is still building; a stopped worker is reported as a failure
// text.
std::optional<ResearchIndexMessage> collect(ResearchIndexBuild& build)
{
    if (auto message = build.channel->try_receive())
        return message;
    if (build.channel->is_closed())
        return std::string(INDEXING_STOPPED);
    return std::nullopt;
}

void install(ResearchPanelState& state, ResearchIndexResult result, const ResearchIndexKey& key)
{
    state.index_error.clear();
    // Compared before installed_key is overwritten below. A rebuild of the same content keeps the
    // exchanges; new content, or a first install, clears them.
    if (!state.installed_key || !content_equal(*state.installed_key, result.key))
        state.exchanges.clear();
    const auto& scopes = result.snapshot.scopes;
    // The chosen scope may have gone from the new snapshot. This must come before result is moved,
    // because scopes refers into it.
    if (std::ranges::find(scopes, state.scope.scope_id, &research::SnapshotScope::id) == scopes.end())
        state.scope = research::default_research_scope(result.snapshot.manuscript_id);
    state.installed_key = key;
    state.index = std::move(result);
}

void keep(ResearchPanelState& state, ResearchIndexMessage message, const ResearchIndexKey& key)
{
    if (auto* failure = std::get_if<std::string>(&message)) {
        // The index already installed stays in place beside the error.
        state.index_error = std::move(*failure);
        state.failed_key = key;
        return;
    }
    install(state, std::get<ResearchIndexResult>(std::move(message)), key);
}

// The receiving end is dropped: a late send of an abandoned build then fails.
void drop_build(ResearchPanelState& state)
{
    if (state.build)
        state.build->channel->close();
    state.build.reset();
}

void start_build(ResearchPanelState& state, const std::function<void()>& request_repaint, const core::Project& project,
                 const ResearchIndexKey& key, std::vector<continuity::SavedAlias> aliases, const ThreadSpawner& spawn)
{
    state.index_error.clear();
    auto channel = std::make_shared<platform::Channel<ResearchIndexMessage>>();
    // The input is move-only because of its sender, while std::function needs a copyable callable,
    // so the lambda holds it through a shared pointer.
    auto input = std::make_shared<ResearchIndexInput>(
        ResearchIndexInput{project, std::move(aliases), key, request_repaint, ResearchIndexSender(channel)});
    const Status started = spawn(std::string(RESEARCH_INDEX_THREAD), [input] { run_research_sandbox(std::move(*input)); });
    if (!started) {
        state.index_error = started.error();
        state.failed_key = key;
        return;
    }
    // An older build is given up only once the new thread has started. Its worker is not
    // interrupted; it runs on to its end.
    drop_build(state);
    state.build = ResearchIndexBuild{key, std::move(channel)};
}

}

// Leaves out refresh_counter: keys that differ only there are unequal under == but equal here.
bool content_equal(const ResearchIndexKey& a, const ResearchIndexKey& b)
{
    return a.change_counter == b.change_counter && a.memory_counter == b.memory_counter && a.letter == b.letter;
}

ResearchIndexSender::ResearchIndexSender(platform::SharedChannel<ResearchIndexMessage> channel)
    : m_channel(std::move(channel))
{
}

ResearchIndexSender::~ResearchIndexSender()
{
    // A moved-from sender holds no channel, so only the final owner closes it.
    if (m_channel)
        m_channel->close();
}

void ResearchIndexSender::send(ResearchIndexMessage message) const
{
    m_channel->send(std::move(message));
}

void run_research_sandbox(ResearchIndexInput input)
{
    {
        const ResearchIndexSender sender = std::move(input.sender);
        sender.send(build_index(input));
    }
    if (input.request_repaint)
        input.request_repaint();
}

void start_research_index(ResearchPanelState& state, const std::function<void()>& request_repaint,
                          const core::Project& project, const ResearchIndexKey& key,
                          std::vector<continuity::SavedAlias> aliases, const ThreadSpawner& spawn)
{
    if (state.build) {
        if (std::optional<ResearchIndexMessage> message = collect(*state.build)) {
            // Copied first, because the reset destroys the build that holds it.
            const ResearchIndexKey built_for = state.build->key;
            state.build.reset();
            if (built_for == key)
                keep(state, std::move(*message), key);
        }
    }
    if (state.build && state.build->key == key)
        return;
    const bool index_current = state.index && state.index->key == key;
    // Without this, a failing build would start again on each frame. A rebuild request changes
    // refresh_counter and so makes a new key, which is tried afresh.
    const bool failed_before = state.failed_key && *state.failed_key == key;
    if (!index_current && !failed_before)
        start_build(state, request_repaint, project, key, std::move(aliases), spawn);
}

void start_research_index(ResearchPanelState& state, const std::function<void()>& request_repaint,
                          const core::Project& project, const ResearchIndexKey& key,
                          std::vector<continuity::SavedAlias> aliases)
{
    start_research_index(state, request_repaint, project, key, std::move(aliases), platform::spawn_named);
}

}
