#include "app/word_count.hpp"

#include "core/ids.hpp"
#include "core/text.hpp"
#include "platform/thread.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <source_location>

using namespace mirefold;
using app::WordCounter;

namespace {

core::Project counted_project(std::string id, std::vector<std::string> paragraphs)
{
    core::Project project;
    project.id = std::move(id);
    project.tree.children.push_back(core::ManuscriptNode(core::new_file_node("One")));
    for (auto& html : paragraphs)
        std::get<core::File>(project.tree.children.back()).blocks.push_back(core::new_block("p", std::move(html)));
    return project;
}

// A store holding the project, as an open or an edit leaves it: with its change counted.
void open_in(store::LibraryStore& store, core::Project project)
{
    store.project = std::move(project);
    ++store.change_count;
}

// Keeps the worker bodies instead of running them, so a test decides when each count ends.
struct HeldWorkers {
    std::vector<std::function<void()>> bodies;
    std::vector<std::string> names;
    app::WordCountSpawner spawner()
    {
        return [this](std::string name, std::function<void()> body) -> Status {
            names.push_back(std::move(name));
            bodies.push_back(std::move(body));
            return {};
        };
    }
};

// Runs a held worker to its end and sees its count taken in and shown.
void expect_count_lands(const std::function<void()>& worker, WordCounter& counter, const store::LibraryStore& store, std::uint64_t words,
    std::source_location at = std::source_location::current())
{
    SCOPED_TRACE(testing::Message() << "from line " << at.line());
    worker();
    EXPECT_TRUE(app::collect_word_count(counter, store));
    EXPECT_EQ(app::shown_word_count(counter, store), words);
}

}

TEST(WordCount, ShowsNothingUntilTheFirstCountLandsThenTheLastCountUntilTheNext)
{
    store::LibraryStore store;
    open_in(store, counted_project("p1", { "One two three.", "<em>Four</em> five" }));
    WordCounter counter;
    HeldWorkers workers;
    int woken = 0;
    auto wake = [&] { ++woken; };

    app::start_word_count(counter, store, wake, workers.spawner(), 0);
    ASSERT_EQ(workers.bodies.size(), 1u);
    EXPECT_EQ(workers.names[0], app::WORD_COUNT_THREAD);
    EXPECT_FALSE(app::collect_word_count(counter, store)) << "the worker has not run";
    EXPECT_EQ(app::shown_word_count(counter, store), std::nullopt);
    workers.bodies[0]();
    EXPECT_EQ(woken, 1) << "the worker wakes the window once its words are sent";
    EXPECT_TRUE(app::collect_word_count(counter, store));
    EXPECT_EQ(app::shown_word_count(counter, store), 5u);
    app::start_word_count(counter, store, wake, workers.spawner(), 0);
    EXPECT_EQ(workers.bodies.size(), 1u) << "the count is current: no second worker";

    // An edit, and one more while its count runs: the worker counts the project as it was at its
    // start, the earlier count shows meanwhile, and only one worker counts at a time.
    open_in(store, counted_project("p1", { "One two three four five six." }));
    app::start_word_count(counter, store, wake, workers.spawner(), 0);
    open_in(store, counted_project("p1", { "Seven." }));
    app::start_word_count(counter, store, wake, workers.spawner(), 0);
    ASSERT_EQ(workers.bodies.size(), 2u);
    EXPECT_EQ(app::shown_word_count(counter, store), 5u);
    expect_count_lands(workers.bodies[1], counter, store, 6);
    app::start_word_count(counter, store, wake, workers.spawner(), 0);
    ASSERT_EQ(workers.bodies.size(), 3u) << "the count of the older change is in: the current one starts";
    expect_count_lands(workers.bodies[2], counter, store, 1);
}

TEST(WordCount, AnotherProjectsCountIsNeverShown)
{
    store::LibraryStore store;
    open_in(store, counted_project("p1", { "One two." }));
    WordCounter counter;
    HeldWorkers workers;
    app::start_word_count(counter, store, {}, workers.spawner(), 0);
    workers.bodies[0]();
    EXPECT_TRUE(app::collect_word_count(counter, store));
    open_in(store, counted_project("p2", { "Three four five." }));
    EXPECT_EQ(app::shown_word_count(counter, store), std::nullopt);
    app::start_word_count(counter, store, {}, workers.spawner(), 0);
    // The same number as another project's is news all the same.
    expect_count_lands(workers.bodies[1], counter, store, 3);
    store.project.reset();
    EXPECT_EQ(app::shown_word_count(counter, store), std::nullopt);
}

TEST(WordCount, CountsAtOnceWhenNoThreadStartsAndAgainAfterAWorkerEndedWithoutWords)
{
    store::LibraryStore store;
    open_in(store, counted_project("p1", { "One two three." }));
    WordCounter counter;
    app::start_word_count(counter, store, {}, [](std::string, std::function<void()>) -> Status { return fail("no threads left"); }, 0);
    EXPECT_FALSE(counter.running);
    EXPECT_EQ(app::shown_word_count(counter, store), 3u);

    open_in(store, counted_project("p1", { "One." }));
    HeldWorkers workers;
    app::start_word_count(counter, store, {}, workers.spawner(), 0);
    // A worker that never sends closes its channel as its body goes.
    workers.bodies.clear();
    EXPECT_FALSE(app::collect_word_count(counter, store));
    EXPECT_EQ(app::shown_word_count(counter, store), 3u);
    app::start_word_count(counter, store, {}, workers.spawner(), 0);
    ASSERT_EQ(workers.bodies.size(), 1u) << "the change is counted again";
    expect_count_lands(workers.bodies[0], counter, store, 1);
}

TEST(WordCount, ANamedThreadCountsAndWakesTheWindow)
{
    store::LibraryStore store;
    open_in(store, counted_project("p1", { "A lamp by the harbour wall." }));
    WordCounter counter;
    std::promise<void> woken;
    app::start_word_count(counter, store, [&woken] { woken.set_value(); }, platform::spawn_named, 0);
    ASSERT_EQ(woken.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(app::collect_word_count(counter, store));
    EXPECT_EQ(app::shown_word_count(counter, store), 6u);
}

TEST(WordCount, CountsEveryDocumentDownTheFoldersAndNotTheirVersions)
{
    core::Project project = counted_project("p1", { "One two three." });
    core::Folder part = core::new_folder_node("Part One");
    core::File chapter = core::new_file_node("Chapter");
    chapter.blocks.push_back(core::new_block("p", "Four <strong>five</strong> six"));
    // A saved version of the chapter is no part of the manuscript's count.
    chapter.versions.push_back(core::Snapshot { "v1", "", "Draft", { core::new_block("p", "seven eight nine ten") }, std::nullopt });
    part.children.push_back(core::ManuscriptNode(std::move(chapter)));
    project.tree.children.push_back(core::ManuscriptNode(std::move(part)));
    store::LibraryStore store;
    open_in(store, project);
    WordCounter counter;
    HeldWorkers workers;
    app::start_word_count(counter, store, {}, workers.spawner(), 0);
    ASSERT_EQ(workers.bodies.size(), 1u);
    expect_count_lands(workers.bodies[0], counter, store, core::manuscript_word_count(project));
    EXPECT_EQ(app::shown_word_count(counter, store), 6u);
}

// The worker's texts stay with the open project: after it, an edit of one paragraph is counted in
// the frame, and only a count that would read much markup anew goes to a worker again.
TEST(WordCount, AfterTheFirstCountAnEditIsCountedInTheFrame)
{
    store::LibraryStore store;
    open_in(store, counted_project("p1", { "One two three.", "<em>Four</em> five", "Six." }));
    WordCounter counter;
    HeldWorkers workers;
    app::start_word_count(counter, store, {}, workers.spawner(), 0);
    ASSERT_EQ(workers.bodies.size(), 1u);
    expect_count_lands(workers.bodies[0], counter, store, 6);
    const auto& blocks = std::get<core::File>(store.project->tree.children.back()).blocks;
    for (const core::Block& block : blocks)
        EXPECT_NE(core::kept_derived_text(block), nullptr) << block.html;

    std::get<core::File>(store.project->tree.children.back()).blocks[1].html = "Four five <b>and</b> more";
    ++store.change_count;
    const std::size_t one_paragraph = std::string_view("Four five <b>and</b> more").size();
    app::start_word_count(counter, store, {}, workers.spawner(), one_paragraph);
    EXPECT_EQ(workers.bodies.size(), 1u) << "one changed paragraph needs no worker";
    EXPECT_FALSE(counter.running);
    EXPECT_EQ(app::shown_word_count(counter, store), 8u);

    std::get<core::File>(store.project->tree.children.back()).blocks[0].html = "Ten eleven twelve thirteen fourteen.";
    std::get<core::File>(store.project->tree.children.back()).blocks[2].html = "Fifteen.";
    ++store.change_count;
    app::start_word_count(counter, store, {}, workers.spawner(), one_paragraph);
    ASSERT_EQ(workers.bodies.size(), 2u) << "more new markup than the frame reads goes to a worker";
    EXPECT_EQ(app::shown_word_count(counter, store), 8u);
    expect_count_lands(workers.bodies[1], counter, store, 10);
}

// After a count, a change known to replace documents reads those documents again and no other:
// the count stays the full recount's through a series of such edits, and a change the counter
// was not told of, or a gap in what it was told, has the whole book read again.
TEST(WordCount, ADocumentsReplacementIsCountedFromThatDocumentAlone)
{
    store::LibraryStore store;
    core::Project project = counted_project("p1", { "One two three.", "<em>Four</em> five" });
    for (const char* title : { "Two", "Three" })
        project.tree.children.push_back(core::ManuscriptNode(core::new_file_node(title)));
    open_in(store, std::move(project));
    auto file = [&](std::size_t i) -> core::File& { return std::get<core::File>(store.project->tree.children[i]); };
    file(1).blocks = { core::new_block("p", "Six seven."), core::new_block("p", "Eight.") };
    file(2).blocks = { core::new_block("p", "Nine ten eleven.") };
    WordCounter counter;
    HeldWorkers workers;
    const std::size_t frame_bytes = 64;
    auto count = [&] {
        app::start_word_count(counter, store, {}, workers.spawner(), frame_bytes);
        EXPECT_TRUE(workers.bodies.empty()) << "every count here fits in the frame";
        return app::shown_word_count(counter, store);
    };
    auto replace = [&](std::size_t i, std::vector<std::string> paragraphs) {
        core::File& replaced = file(i);
        std::vector<core::Block> blocks;
        for (std::string& html : paragraphs)
            blocks.push_back(core::new_block("p", std::move(html)));
        replaced.blocks = std::move(blocks);
        ++store.change_count;
        store::note_replaced_document(counter.replaced, { replaced.id, store.change_count });
    };
    ASSERT_EQ(count(), 11u);

    struct Edit {
        std::size_t file;
        std::vector<std::string> paragraphs;
    };
    const Edit edits[] = {
        { 0, { "One two three.", "<em>Four</em> five", "and six more words here" } },
        { 1, {} },
        { 2, { "<b>Nine</b> ten", "eleven" } },
        { 0, { "One" } },
        { 1, { "Back again, <i>two</i> words." } },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.file);
        replace(edit.file, edit.paragraphs);
        EXPECT_EQ(count(), core::manuscript_word_count(*store.project));
    }
    const std::uint64_t counted = *count();

    // Changed behind the store: a count that read every block would see it.
    file(2).blocks[1].html = "eleven twelve thirteen";
    replace(0, { "One", "two" });
    EXPECT_EQ(count(), counted + 1) << "only the replaced document is read";
    EXPECT_NE(count(), core::manuscript_word_count(*store.project));

    struct Unknown {
        const char* name;
        std::function<void()> change;
    };
    const Unknown unknowns[] = {
        { "a change not told of", [&] { ++store.change_count; } },
        { "a gap in what was told",
            [&] {
                ++store.change_count;
                replace(0, { "One", "two", "three" });
            } },
    };
    for (const Unknown& unknown : unknowns) {
        SCOPED_TRACE(unknown.name);
        file(2).blocks[0].html = std::string(file(2).blocks[0].html == "<b>Nine</b> ten" ? "Nine" : "<b>Nine</b> ten");
        unknown.change();
        EXPECT_EQ(count(), core::manuscript_word_count(*store.project));
    }
}

namespace {

// A book of `documents` documents of one paragraph of `words` words each.
core::Project book_of(std::string id, std::size_t documents, std::size_t words)
{
    core::Project project;
    project.id = std::move(id);
    for (std::size_t d = 0; d < documents; ++d) {
        auto file = core::new_file_node("Chapter");
        std::string html;
        for (std::size_t w = 0; w < words; ++w)
            html += "word ";
        file.blocks.push_back(core::new_block("p", std::move(html)));
        project.tree.children.push_back(core::ManuscriptNode(std::move(file)));
    }
    return project;
}

}

// A long book's count is handed to its worker only once the frames have copied it a slice each:
// no frame copies the whole book, and a change while it is copied starts the copy again, so the
// worker counts the book as it is and never a copy mixed of two changes.
TEST(WordCount, ALongBooksCopyIsTakenASliceAFrame)
{
    store::LibraryStore store;
    open_in(store, book_of("p1", 4, 200));
    const std::size_t document_bytes = std::get<core::File>(store.project->tree.children[0]).blocks[0].html.size();
    WordCounter counter;
    HeldWorkers workers;
    auto frame = [&] { app::start_word_count(counter, store, {}, workers.spawner(), 0, document_bytes); };

    for (int call = 1; call < 4; ++call) {
        SCOPED_TRACE(call);
        frame();
        EXPECT_TRUE(counter.copying) << "a document a frame";
        EXPECT_TRUE(workers.bodies.empty());
    }
    // A change before the last slice: the copy so far is of a book no longer open.
    open_in(store, book_of("p1", 4, 100));
    frame();
    EXPECT_TRUE(workers.bodies.empty()) << "the copy begins again";
    for (int call = 0; call < 3 && workers.bodies.empty(); ++call)
        frame();
    ASSERT_EQ(workers.bodies.size(), 1u);
    EXPECT_FALSE(counter.copying);
    expect_count_lands(workers.bodies[0], counter, store, 400);

    // A short book is copied and handed over in the frame that needs its count.
    open_in(store, book_of("p1", 1, 3));
    frame();
    EXPECT_EQ(workers.bodies.size(), 2u);
    expect_count_lands(workers.bodies[1], counter, store, 3);
}
