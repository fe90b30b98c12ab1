#include "app/word_count.hpp"

#include "core/block_html.hpp"
#include "core/text.hpp"
#include "platform/thread.hpp"

#include <memory>
#include <utility>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace mirefold::app {

namespace {

// The worker's hold on its channel: closed when the worker's body goes, whether it ran or not, so
// that a count that will never come is told apart from one under way.
struct ChannelCloser {
    explicit ChannelCloser(platform::SharedChannel<std::uint64_t> shared)
        : channel(std::move(shared))
    {
    }
    platform::SharedChannel<std::uint64_t> channel;
    ChannelCloser(const ChannelCloser&) = delete;
    ChannelCloser& operator=(const ChannelCloser&) = delete;
    ~ChannelCloser() { channel->close(); }
};

// The count yields to the window thread: on a single processor a worker of equal standing would
// take half of each frame it overlaps. Not the lowest priority, which any busy program beside it
// would starve. A refusal only leaves it at the usual priority.
void yield_to_the_window()
{
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

// What the count reads of the project: the manuscript's documents with their blocks, one list of
// them, without their versions, notes and the boards, so the copy made in the frame is no larger
// than the prose.
core::Project manuscript_copy(const core::Project& project)
{
    std::vector<const core::File*> files;
    core::collect_files(project.tree.children, files);
    core::Project copy;
    copy.id = project.id;
    copy.tree.children.reserve(files.size());
    for (const core::File* file : files) {
        core::File blocks_only;
        blocks_only.blocks = file->blocks;
        copy.tree.children.emplace_back(std::move(blocks_only));
    }
    return copy;
}

bool counted_for(const std::optional<WordCount>& count, const core::Project& project, std::uint64_t change_count)
{
    return count && count->project_id == project.id && count->change_count == change_count;
}

}

std::optional<std::uint64_t> shown_word_count(const WordCounter& counter, const store::LibraryStore& store)
{
    if (!store.project || !counter.latest || counter.latest->project_id != store.project->id)
        return std::nullopt;
    return counter.latest->words;
}

bool collect_word_count(WordCounter& counter)
{
    if (!counter.running)
        return false;
    auto& job = *counter.running;
    if (auto words = job.channel->try_receive()) {
        std::optional<std::uint64_t> before = counter.latest ? std::optional(counter.latest->words) : std::nullopt;
        bool same_project = counter.latest && counter.latest->project_id == job.project_id;
        counter.latest = WordCount { std::move(job.project_id), job.change_count, *words };
        counter.running.reset();
        return !same_project || before != *words;
    }
    if (job.channel->is_closed())
        counter.running.reset();
    return false;
}

void start_word_count(WordCounter& counter, const store::LibraryStore& store, std::function<void()> done, const WordCountSpawner& spawn)
{
    if (!store.project || counted_for(counter.latest, *store.project, store.change_count) || counter.running)
        return;
    auto channel = std::make_shared<platform::Channel<std::uint64_t>>();
    auto closer = std::make_shared<ChannelCloser>(channel);
    auto project = std::make_shared<const core::Project>(manuscript_copy(*store.project));
    auto started = spawn(std::string(WORD_COUNT_THREAD), [closer, project, done = std::move(done)]() mutable {
        yield_to_the_window();
        closer->channel->send(core::manuscript_word_count(*project));
        project.reset();
        // The copy was made on the window thread and freed here; its memory goes back to the
        // system rather than stay with the allocator as free space the window never uses again.
        malloc_trim(0);
        closer.reset();
        if (done)
            done();
    });
    if (!started) {
        counter.latest = WordCount { store.project->id, store.change_count, core::manuscript_word_count(*store.project) };
        return;
    }
    counter.running = WordCounter::Job { store.project->id, store.change_count, std::move(channel), std::chrono::steady_clock::now() };
}

}
