#include "app/word_count.hpp"

#include "core/block_html.hpp"
#include "core/lookup.hpp"
#include "core/text.hpp"
#include "platform/memory.hpp"
#include "platform/thread.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace mirefold::app {

namespace {

// Counts the copy, which derives the text of each of its blocks, and takes those texts with it.
CountedWords count_copy(const core::Project& copy)
{
    CountedWords counted;
    counted.texts.reserve(copy.tree.children.size());
    counted.document_words.reserve(copy.tree.children.size());
    for (const core::ManuscriptNode& node : copy.tree.children) {
        const auto& file = std::get<core::File>(node);
        std::vector<std::shared_ptr<const core::DerivedText>> texts;
        texts.reserve(file.blocks.size());
        std::uint64_t words = 0;
        for (const core::Block& block : file.blocks) {
            texts.push_back(core::derived_text(block));
            words += texts.back()->words;
        }
        counted.document_words[file.id] += words;
        counted.words += words;
        counted.texts.emplace_back(file.id, std::move(texts));
    }
    return counted;
}

// The project's count, document by document, when the blocks whose text is not derived yet hold at
// most `max_new_bytes` of markup between them: the count core::manuscript_word_count_within gives.
std::optional<WordCount> count_within(const core::Project& project, std::uint64_t change_count, std::size_t max_new_bytes)
{
    std::vector<const core::File*> files;
    core::collect_files(project.tree.children, files);
    WordCount count { project.id, change_count, 0, {} };
    count.document_words.reserve(files.size());
    std::size_t new_bytes = 0;
    for (const core::File* file : files) {
        std::uint64_t words = 0;
        if (!core::add_document_words_within(*file, words, new_bytes, max_new_bytes))
            return std::nullopt;
        count.document_words[file->id] += words;
        count.words += words;
    }
    return count;
}

// Brings the latest count to the store's change when every change since replaced documents the
// counter was told of: those documents are read again, within `max_new_bytes` of new markup, and
// the others keep their words. False, leaving the count as it was, otherwise.
bool count_replaced_documents(WordCounter& counter, const store::LibraryStore& store, std::size_t max_new_bytes)
{
    if (!counter.latest || counter.latest->project_id != store.project->id || counter.latest->change_count >= store.change_count)
        return false;
    WordCount& latest = *counter.latest;
    std::vector<std::string_view> ids;
    std::uint64_t next = latest.change_count + 1;
    for (const store::ReplacedDocument& replaced : counter.replaced) {
        if (replaced.change_count < next)
            continue;
        if (replaced.change_count != next || next > store.change_count)
            break;
        if (std::ranges::find(ids, replaced.file_id) == ids.end())
            ids.push_back(replaced.file_id);
        ++next;
    }
    if (next != store.change_count + 1)
        return false;
    std::vector<std::pair<std::string_view, std::uint64_t>> recounted;
    std::size_t new_bytes = 0;
    for (std::string_view id : ids) {
        const core::File* file = core::find_file_from_root(*store.project, std::string(id));
        if (!file || !latest.document_words.contains(std::string(id)))
            return false;
        std::uint64_t words = 0;
        if (!core::add_document_words_within(*file, words, new_bytes, max_new_bytes))
            return false;
        recounted.emplace_back(id, words);
    }
    for (auto [id, words] : recounted) {
        std::uint64_t& before = latest.document_words.find(std::string(id))->second;
        latest.words = latest.words - before + words;
        before = words;
    }
    latest.change_count = store.change_count;
    return true;
}

// Forgets the replacements the latest count already holds.
void drop_counted_replacements(WordCounter& counter)
{
    if (!counter.latest)
        return;
    std::erase_if(counter.replaced, [&](const store::ReplacedDocument& replaced) { return replaced.change_count <= counter.latest->change_count; });
}

// Gives the open project's blocks the texts a worker derived, where their markup is still the same.
void keep_counted_texts(CountedWords& counted, const core::Project& project)
{
    std::vector<const core::File*> files;
    core::collect_files(project.tree.children, files);
    std::unordered_map<std::string_view, const core::File*> by_id;
    by_id.reserve(files.size());
    for (const core::File* file : files)
        by_id.try_emplace(file->id, file);
    for (auto& [id, texts] : counted.texts) {
        auto it = by_id.find(id);
        if (it == by_id.end())
            continue;
        const std::vector<core::Block>& blocks = it->second->blocks;
        for (std::size_t i = 0; i < texts.size() && i < blocks.size(); ++i)
            core::keep_derived_text(blocks[i], std::move(texts[i]));
    }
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

bool collect_word_count(WordCounter& counter, const store::LibraryStore& store)
{
    if (!counter.running)
        return false;
    auto& job = *counter.running;
    if (auto counted = job.channel->try_receive()) {
        if (store.project && store.project->id == job.project_id)
            keep_counted_texts(*counted, *store.project);
        std::optional<std::uint64_t> before = counter.latest ? std::optional(counter.latest->words) : std::nullopt;
        bool same_project = counter.latest && counter.latest->project_id == job.project_id;
        counter.latest = WordCount { std::move(job.project_id), job.change_count, counted->words, std::move(counted->document_words) };
        counter.running.reset();
        drop_counted_replacements(counter);
        return !same_project || before != counted->words;
    }
    if (job.channel->is_closed())
        counter.running.reset();
    return false;
}

void start_word_count(WordCounter& counter, const store::LibraryStore& store, std::function<void()> done, const WordCountSpawner& spawn,
    std::size_t frame_bytes, std::size_t copy_bytes)
{
    if (!store.project || counted_for(counter.latest, *store.project, store.change_count) || counter.running) {
        counter.copying.reset();
        return;
    }
    bool copy_current = counter.copying && counter.copying->project_id == store.project->id && counter.copying->change_count == store.change_count;
    // A copy under way is for a count too long for the frame: it is not looked at again.
    if (!copy_current) {
        counter.copying.reset();
        if (count_replaced_documents(counter, store, frame_bytes)) {
            drop_counted_replacements(counter);
            return;
        }
        if (auto count = count_within(*store.project, store.change_count, frame_bytes)) {
            counter.latest = std::move(*count);
            drop_counted_replacements(counter);
            return;
        }
        counter.copying = WordCounter::Copying { store.project->id, store.change_count, core::DocumentsCopier(*store.project, core::WithNotes::No) };
    }
    if (!counter.copying->copier.copy_more(*store.project, copy_bytes))
        return;
    auto project = std::make_shared<const core::Project>(counter.copying->copier.take());
    counter.copying.reset();
    auto channel = std::make_shared<platform::Channel<CountedWords>>();
    auto closer = std::make_shared<platform::ChannelCloser<CountedWords>>(channel);
    auto started = spawn(std::string(WORD_COUNT_THREAD), [closer, project, done = std::move(done)]() mutable {
        // On a single processor a worker of equal standing would take half of each frame it overlaps.
        platform::lower_this_thread_priority();
        CountedWords counted = count_copy(*project);
        project.reset();
        // The copy was made on the window thread and freed here; its memory goes back to the
        // system rather than stay with the allocator as free space the window never uses again.
        platform::release_free_memory();
        closer->channel->send(std::move(counted));
        closer.reset();
        if (done)
            done();
    });
    if (!started) {
        counter.latest = count_within(*store.project, store.change_count, SIZE_MAX);
        drop_counted_replacements(counter);
        return;
    }
    counter.running = WordCounter::Job { store.project->id, store.change_count, std::move(channel), std::chrono::steady_clock::now() };
}

}
