/*
 * Tests what holds around a command whichever one it is: the checks on timestamp and input
 * project, the content_modified stamp and the supply of fresh ids. Simple commands such as Rename
 * serve as carriers, and run passes in the timestamp and generator under test. The last test calls
 * execute_command, which takes neither, so it checks only the form of the values.
 */
#include "commands_fixture.hpp"

#include <deque>

using namespace mirefold::core;
using namespace mirefold::core::command_testing;

namespace {

// Returns the given ids in order and then "exhausted" on each later call. The queue is shared, so
// copies of the generator continue one sequence instead of each starting over.
IdGenerator sequence_then_exhausted(std::vector<std::string> ids)
{
    auto queue = std::make_shared<std::deque<std::string>>(ids.begin(), ids.end());
    return [queue] {
        std::string next = queue->empty() ? std::string("exhausted") : queue->front();
        if (!queue->empty())
            queue->pop_front();
        return next;
    };
}

}

TEST(Executor, RefusesMalformedTimestamps)
{
    const Project input = sample_project();
    // The accepted form has exactly three fraction digits, a "T" and a date that exists. The
    // stamps break this in turn with two digits, four digits, a space, 30 February and no text.
    for (const char* stamp : { "2026-01-02T03:04:05.00Z", "2026-01-02T03:04:05.0060Z", "2026-01-02 03:04:05.006Z",
             "2026-02-30T03:04:05.006Z", "" }) {
        SCOPED_TRACE(stamp);
        auto out = run(input, Rename { "proj", "X" }, counting_generator(), stamp);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), "invalid command timestamp");
    }
}

TEST(Executor, RefusesAnInvalidProjectWhateverTheCommand)
{
    Project input = sample_project();
    input.version = 2;
    EXPECT_EQ(run(input, Rename { "proj", "X" }).error(), "unsupported schema version");
    input = sample_project();
    // Card k1 has nothing to do with the link added below, yet its width under 40 stops the
    // command, because the whole input is validated.
    input.whiteboards[0].nodes[0].w = 1;
    EXPECT_EQ(run(input, AddLink { new_endpoint("file", "ch1"), new_endpoint("file", "ch2"), std::nullopt }).error(), "invalid card w");
}

TEST(Executor, ContentModifiedMovesStrictlyForward)
{
    Project input = sample_project();
    auto out = run(input, Rename { "proj", "X" });
    ASSERT_TRUE(out);
    EXPECT_EQ(out->project.content_modified, NOW);

    // A stored stamp ahead of the clock is moved on by one millisecond, not set back to NOW. An
    // equal one, tested next, moves likewise from .006 to .007.
    input.content_modified = "2030-01-01T00:00:00.000Z";
    out = run(input, Rename { "proj", "X" });
    ASSERT_TRUE(out);
    EXPECT_EQ(out->project.content_modified, "2030-01-01T00:00:00.001Z");

    input.content_modified = NOW;
    out = run(input, Rename { "proj", "X" });
    ASSERT_TRUE(out);
    EXPECT_EQ(out->project.content_modified, "2026-01-02T03:04:05.007Z");

    // An unchanged project keeps its stamp and reports no change.
    out = run(input, Rename { "proj", "Sample" });
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->changed);
    EXPECT_EQ(out->project.content_modified, NOW);
}

TEST(Executor, GeneratorFailures)
{
    const Project input = sample_project();
    struct Case {
        const char* name;
        ProjectCommand command;
        IdGenerator generator;
        std::string error;
    };
    // DuplicateItem needs two ids, one for the file and one for its block c1. "same" is free the
    // first time and taken the second, so ids handed out within a command count as used.
    std::vector<Case> cases = {
        { "a text with a space", AddEdge { "w1", "k2", "k3", std::nullopt }, sequence_then_exhausted({ "a b" }), "ID generator returned an invalid ID" },
        { "an empty text", AddEdge { "w1", "k2", "k3", std::nullopt }, sequence_then_exhausted({ "" }), "ID generator returned an invalid ID" },
        { "129 characters", AddEdge { "w1", "k2", "k3", std::nullopt }, sequence_then_exhausted({ std::string(129, 'a') }),
            "ID generator returned an invalid ID" },
        { "an id of the project every time", AddEdge { "w1", "k2", "k3", std::nullopt }, [] { return std::string("k1"); },
            "ID generator repeatedly collided" },
        { "the same text for the second fresh id", DuplicateItem { "ch2", "part", 0 }, [] { return std::string("same"); },
            "ID generator repeatedly collided" },
        { "a snapshot-only id counts as in use", CreateSnapshot { "ch1", std::nullopt },
            [] { return std::string("old-block"); }, "ID generator repeatedly collided" },
        { "the anchor pass needs an id too", ReplaceDocument { "ch1", { block("b1", anchor("n1")), block("b2", anchor("n1")) } },
            sequence_then_exhausted({ "bad id" }), "ID generator returned an invalid ID" },
    };
    Project with_history = input;
    // Puts an id into the history alone, where no current block has it.
    file_at(with_history, "ch1").versions[0].blocks.push_back(block("old-block", "Gone."));
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = run(with_history, c.command, c.generator);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), c.error);
    }
}

TEST(Executor, FreshIdsSkipEveryIdOfTheFullMap)
{
    Project input = sample_project();
    file_at(input, "ch1").versions[0].blocks.push_back(block("old-block", "Gone."));
    // "old-block", "s1" and "L1" belong to a snapshot's block, a snapshot and a link, so the file
    // gets "fresh1". "ch2" is a file, so block c1 gets "fresh2".
    auto out = run(input, DuplicateItem { "ch2", "part", 0 }, sequence_then_exhausted({ "old-block", "s1", "L1", "fresh1", "ch2", "fresh2" }));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->copied_ids, (CopiedIds { { "ch2", "fresh1" }, { "c1", "fresh2" } }));

    out = run(input, PasteCards { "w1", { card("k1", "Hero") }, {}, {} }, sequence_then_exhausted({ "old-block", "k1", "p1" }));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->copied_ids, (CopiedIds { { "k1", "p1" } }));
}

TEST(Executor, ExecuteCommandUsesTheClockAndUuids)
{
    const Project input = sample_project();
    auto out = execute_command(input, AddEdge { "w1", "k2", "k3", std::nullopt });
    ASSERT_TRUE(out) << out.error();
    const Edge& added = out->project.whiteboards[0].edges.back();
    EXPECT_EQ(added.id.size(), 36u);
    // Index 14 is the version digit of a UUID in its 36-character form; 4 marks a random one.
    EXPECT_EQ(added.id[14], '4');
    EXPECT_EQ(out->project.content_modified.size(), 24u);
    // Both stamps have the same fixed-width form, so comparing them as text compares them in time.
    EXPECT_GT(out->project.content_modified, input.content_modified);
}
