/*
 * Checks how IDs are issued, how timestamps turn into milliseconds and back, and which defaults
 * new project objects get. A scripted generator stands in for random IDs, so collisions, refusals
 * and the number of draws are exact. The allocator carries the state: generate_id compares each
 * candidate with ids_in_use and records an accepted one there and in issued_ids.
 */
#include "core/ids.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace mirefold::core {
namespace {

// Returns the IDs in order and then repeats the last one: { "a", "b" } gives a, b, b and so on.
// The list must not be empty, as size() - 1 would wrap. The counter behind calls must outlive the
// generator.
IdGenerator sequence_repeating_last(std::vector<std::string> ids, int* calls = nullptr)
{
    // The position is held through a shared pointer, so copies of the generator continue one
    // sequence instead of each starting over.
    auto state = std::make_shared<std::pair<std::vector<std::string>, std::size_t>>(std::move(ids), 0);
    return [state, calls]() {
        if (calls)
            ++*calls;
        auto& [list, next] = *state;
        return list[std::min(next++, list.size() - 1)];
    };
}

TEST(GenerateId, RefusesCandidatesOfTheWrongForm)
{
    struct Case {
        std::string candidate;
        bool accepted;
    } const cases[] = {
        { "", false }, { std::string(129, 'a'), false }, { "a b", false }, { "a.b", false },
        { "caf\xc3\xa9", false }, { std::string(128, 'Z'), true }, { "A-z_09", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.candidate);
        int calls = 0;
        IdAllocator allocator { {}, {}, sequence_repeating_last({ c.candidate, "fresh" }, &calls) };
        auto id = generate_id(allocator);
        // One draw in every case: a malformed candidate is an error at once, although the next
        // one, "fresh", would have been accepted.
        EXPECT_EQ(calls, 1);
        if (c.accepted) {
            ASSERT_TRUE(id);
            EXPECT_EQ(*id, c.candidate);
        } else {
            EXPECT_EQ(id.error(), "ID generator returned an invalid ID");
            EXPECT_TRUE(allocator.ids_in_use.empty());
        }
    }
}

TEST(GenerateId, GivesUpAfterAHundredCollisions)
{
    int calls = 0;
    IdAllocator stuck { { "taken" }, {}, sequence_repeating_last({ "taken" }, &calls) };
    EXPECT_EQ(generate_id(stuck).error(), "ID generator repeatedly collided");
    EXPECT_EQ(calls, 100);

    // The limit counts candidates, not repeats: after 99 collisions the 100th is still tried and
    // accepted.
    std::vector<std::string> ids(99, "taken");
    ids.push_back("fresh");
    calls = 0;
    IdAllocator late { { "taken" }, {}, sequence_repeating_last(ids, &calls) };
    EXPECT_EQ(generate_id(late).value(), "fresh");
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(late.issued_ids.back(), "fresh");
    EXPECT_TRUE(late.ids_in_use.contains("fresh"));
}

TEST(GenerateId, NeverIssuesOneIdTwice)
{
    IdAllocator allocator { {}, {}, sequence_repeating_last({ "a", "a", "b" }) };
    EXPECT_EQ(generate_id(allocator).value(), "a");
    // The second call first draws "a" again, finds it in use because the first call issued it, and
    // goes on to "b".
    EXPECT_EQ(generate_id(allocator).value(), "b");
    EXPECT_EQ(allocator.issued_ids, (std::vector<std::string> { "a", "b" }));
}

TEST(FreshIdCallback, KeepsTheErrorAndLetsThePassFinish)
{
    IdAllocator allocator { {}, {}, sequence_repeating_last({ "ok", "" }) };
    std::optional<std::string> error;
    auto next = fresh_id_callback(allocator, error);
    EXPECT_EQ(next(), "ok");
    EXPECT_FALSE(error);
    // The callback cannot return an error, so it hands out a text that is no valid ID, as it
    // contains a space, and stores the reason. The caller has to look at error once the pass is
    // over.
    EXPECT_EQ(next(), "invalid id");
    EXPECT_EQ(error, "ID generator returned an invalid ID");
}

TEST(NewUuidText, IsAVersionFourUuid)
{
    for (int i = 0; i < 20; ++i) {
        std::string id = new_uuid_text();
        ASSERT_EQ(id.size(), 36u);
        EXPECT_TRUE(is_valid_id(id));
        // In the 36-character form, position 14 holds the version digit and position 19 the
        // variant, whose top bits 10 leave 8, 9, a or b. Repeated draws make a random digit that
        // merely happens to fit unlikely to pass.
        EXPECT_EQ(id[14], '4');
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    }
}

TEST(ParseIsoMillis, AcceptsOnlyTheStrictForm)
{
    // A second of 60 is accepted and counts on into the next minute, so 23:59:60.500 equals
    // 00:00:00.500 of the next day. Leap years follow the century rule: 2000 has a February 29,
    // 1900 has none.
    struct Case {
        const char* text;
        std::optional<std::int64_t> millis;
    } const cases[] = {
        { "1970-01-01T00:00:00.000Z", 0 },
        { "1969-12-31T23:59:59.999Z", -1 },
        { "2024-02-29T12:00:00.000Z", 1709208000000 },
        { "0000-01-01T00:00:00.000Z", -62167219200000 },
        { "9999-12-31T23:59:59.999Z", 253402300799999 },
        { "2016-12-31T23:59:60.500Z", 1483228800500 },
        { "2017-01-01T00:00:00.500Z", 1483228800500 },
        { "2000-02-29T00:00:00.000Z", 951782400000 },
        { "1900-02-29T00:00:00.000Z", std::nullopt },
        { "2023-02-29T12:00:00.000Z", std::nullopt },
        { "2024-13-01T00:00:00.000Z", std::nullopt },
        { "2024-04-31T00:00:00.000Z", std::nullopt },
        { "2024-01-00T00:00:00.000Z", std::nullopt },
        { "2024-01-01T24:00:00.000Z", std::nullopt },
        { "2024-01-01T00:60:00.000Z", std::nullopt },
        { "2024-01-01T00:00:61.000Z", std::nullopt },
        { "2024-01-01t00:00:00.000Z", std::nullopt },
        { "2024-01-01 00:00:00.000Z", std::nullopt },
        { "2024-01-01T00:00:00.000z", std::nullopt },
        { "2024-01-01T00:00:00Z", std::nullopt },
        { "2024-01-01T00:00:00.0000Z", std::nullopt },
        { "2024-01-01T00:00:00.000+00:00", std::nullopt },
        { "+2024-01-01T00:00:00.000Z", std::nullopt },
        { "2024-01-01T00:00:0a.000Z", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_iso_millis(c.text), c.millis);
    }
}

TEST(IsoTimestampFromMillis, WritesTheTextOrTheEpoch)
{
    // Years outside 0000 to 9999 get a sign and, past 9999, a fifth digit. The extreme 64-bit
    // values fall back to the epoch text.
    struct Case {
        std::int64_t millis;
        const char* text;
    } const cases[] = {
        { 0, "1970-01-01T00:00:00.000Z" },
        { -1, "1969-12-31T23:59:59.999Z" },
        { 1709208000000, "2024-02-29T12:00:00.000Z" },
        { -62167219200000, "0000-01-01T00:00:00.000Z" },
        { 253402300800000, "+10000-01-01T00:00:00.000Z" },
        { -62167219200001, "-0001-12-31T23:59:59.999Z" },
        { std::numeric_limits<std::int64_t>::max(), "1970-01-01T00:00:00.000Z" },
        { std::numeric_limits<std::int64_t>::min(), "1970-01-01T00:00:00.000Z" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(iso_timestamp_from_millis(c.millis), c.text);
    }
    // The writer can produce text that the strict parser refuses, so a round trip holds only for
    // four-digit years.
    EXPECT_FALSE(parse_iso_millis(iso_timestamp_from_millis(253402300800000)));
}

TEST(FormatIsoTimestamp, CutsToMilliseconds)
{
    // 999999900 nanoseconds become .999: rounding up would carry into the next second.
    EXPECT_EQ(format_iso_timestamp(UtcDateTime { 2024, 5, 6, 12, 0, 0, 999999900 }), "2024-05-06T12:00:00.999Z");
    EXPECT_EQ(format_iso_timestamp(UtcDateTime { 2016, 12, 31, 23, 59, 60, 0 }), "2016-12-31T23:59:60.000Z");
    std::string now = now_iso_timestamp();
    auto millis = parse_iso_millis(now);
    ASSERT_TRUE(millis) << now;
    EXPECT_EQ(iso_timestamp_from_millis(*millis), now);
}

TEST(Constructors, FillTheirDefaults)
{
    File file = new_file_node("Untitled document");
    // Equal stamps mean one clock reading for both; two readings could differ by a millisecond now
    // and then.
    EXPECT_EQ(file.created, file.modified);
    EXPECT_TRUE(parse_iso_millis(file.created));
    EXPECT_EQ(file.meta, (Meta { "", "", "draft", "" }));
    EXPECT_FALSE(file.notes);
    EXPECT_EQ(file.id.size(), 36u);

    Card card = new_card("note", "New card", std::nullopt, 10, 20);
    EXPECT_EQ(card.w, 240.0);
    EXPECT_EQ(card.h, 160.0);
    EXPECT_EQ(new_block("p", "", "b").id, "b");
    EXPECT_EQ(new_whiteboard("New board", "w", "2024-01-01T00:00:00.000Z").modified, "2024-01-01T00:00:00.000Z");

    int calls = 0;
    Project p = new_project("Book", sequence_repeating_last({ "p", "t", "w" }, &calls));
    // Exactly three IDs are drawn, in a fixed order: the project, its manuscript tree, then its
    // board tree.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(p.id, "p");
    EXPECT_EQ(p.tree.id, "t");
    EXPECT_EQ(p.tree.title, "Manuscript");
    EXPECT_EQ(p.wb_folder_tree.id, "w");
    EXPECT_EQ(p.wb_folder_tree.title, "Boards");
    EXPECT_TRUE(p.wb_folder_tree.children.empty());
    // The project and its tree share one creation time, so a new project does not look modified.
    EXPECT_EQ(p.created, p.content_modified);
    EXPECT_EQ(p.tree.created, p.created);
    EXPECT_EQ(p.tree.modified, p.created);
    EXPECT_FALSE(p.publication);
}

}
}
