/*
 * Checks how library settings are turned into settings.json and back, and how the store's progress
 * functions use that file. The reader takes an object form and a positional array form. A file it
 * cannot read counts as default settings, and the next successful write keeps that file aside
 * under another name first. Later tests go through a bare store that has nothing but a root
 * folder, so what they set must be found again in the file. Byte comparisons pin the written
 * layout, and folder listings show which files a write leaves behind.
 */
#include "store/library_settings.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::store;
using mirefold::test::TempFolder;

namespace {

// Settings that exercise the writer: project ids that differ in length and letter case and are not
// added in sorted order, a goal at the upper limit, a negative day, a day without sessions, and a
// session id whose quotes and line break need escaping in JSON.
LibrarySettings ledgers()
{
    LibrarySettings s;
    s.active = "Zed-1";
    s.progress["abc"] = core::Progress { 1'000'000, {} };
    s.progress["ab"] = core::Progress {};
    s.progress["Ab"] = core::Progress { 750,
        { { "2026-01-02", -12, {} }, { "2026-01-03", 0, { "s-1", "s \"2\"\n" } } } };
    return s;
}

// A store with just its root set, without a lock or a project, which is enough for the settings
// and progress functions used here.
LibraryStore settings_store_at(const TempFolder& tmp)
{
    LibraryStore store;
    store.root = tmp.path();
    return store;
}

}

// The second write replaces the file of the first. The folder must then hold settings.json alone,
// so a write leaves no temporary file behind.
TEST(LibrarySettingsFile, WrittenFormsMatchGoldenFiles)
{
    TempFolder tmp;
    ASSERT_TRUE(write_library_settings(tmp.path(), LibrarySettings {}));
    EXPECT_EQ(test::read_bytes(tmp / "settings.json"), test::fixture("settings-empty.json"));
    ASSERT_TRUE(write_library_settings(tmp.path(), ledgers()));
    EXPECT_EQ(test::read_bytes(tmp / "settings.json"), test::fixture("settings-ledgers.json"));
    EXPECT_EQ(read_library_settings(tmp.path()), ledgers());
    EXPECT_EQ(test::names_in(tmp.path()), std::vector<std::string> { "settings.json" });
}

TEST(LibrarySettingsFile, ReadingRules)
{
    // The array form gives fields by position: [null,{"p":[7,[["2026-01-01",3,["s"]]]]}] has no
    // active project and a ledger for p with goal 7 and one day of net 3 with session s. Fields
    // may be left off the end of the outer array, but a third one makes it unreadable.
    struct Case {
        const char* text;
        bool readable;
    } cases[] = {
        { "{}", true },
        { " \t\r\n{\"progress\":{}}\n ", true },
        { "[]", true },
        { "[\"p\"]", true },
        { "[null,{\"p\":[7,[[\"2026-01-01\",3,[\"s\"]]]]}]", true },
        { "{\"active\":\"p\",\"extra\":[1,2],\"progress\":{\"p\":{\"goal\":5,\"days\":[],\"x\":1}}}", true },
        { "{\"progress\":{\"p\":{\"goal\":1,\"days\":[]},\"p\":{\"goal\":2,\"days\":[]}}}", true },
        { "{\"progress\":{\"p\":{\"goal\":-9223372036854775808,\"days\":[]}}}", true },
        { "[null,{},3]", false },
        { "{\"active\":\"a\",\"active\":\"b\"}", false },
        { "{\"active\":5}", false },
        { "{\"progress\":[]}", false },
        { "{\"progress\":{\"p\":{\"days\":[]}}}", false },
        { "{\"progress\":{\"p\":{\"goal\":500.0,\"days\":[]}}}", false },
        { "{\"progress\":{\"p\":{\"goal\":5e2,\"days\":[]}}}", false },
        { "{\"progress\":{\"p\":{\"goal\":9223372036854775808,\"days\":[]}}}", false },
        { "{\"progress\":{\"p\":{\"goal\":1,\"goal\":2,\"days\":[]}}}", false },
        { "{\"progress\":{\"p\":{\"goal\":1,\"days\":[[\"d\",1]]}}}", false },
        { "{\"progress\":{\"p\":{\"goal\":1,\"days\":[[\"d\",1,[],4]]}}}", false },
        { "{\"progress\":{\"p\":{\"goal\":1,\"days\":[{\"day\":\"d\",\"net\":1,\"net\":2,\"sessions\":[]}]}}}", false },
        { "{\"progress\":{\"p\":{\"goal\":1,\"days\":[{\"day\":\"d\",\"net\":1,\"sessions\":[3]}]}}}", false },
        { "\xEF\xBB\xBF{}", false },
        { "{} x", false },
        { "{}{}", false },
        { "\"text\"", false },
        { "", false },
    };
    // Goals must be written as integers that fit a signed 64-bit number: -9223372036854775808 is
    // read, while 9223372036854775808, 500.0 and 5e2 are not. A known field given twice makes the
    // text unreadable, but a project id given twice does not. The sign of a goal is not judged
    // here; set_daily_goal does that.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_library_settings(c.text).has_value(), c.readable);
    }
}

// Reading and then writing is lossy by design of the format: goal 2 from the later ledger replaces
// goal 1, and "note" and "theme" are gone from the new file. The missing active project is written
// out as null.
TEST(LibrarySettingsFile, LaterDuplicateLedgerWinsAndExtraKeysAreDropped)
{
    TempFolder tmp;
    test::put_bytes(tmp / "settings.json",
        "{\"progress\":{\"p\":{\"goal\":1,\"days\":[],\"note\":\"x\"},\"p\":{\"goal\":2,\"days\":[]}},\"theme\":1}");
    auto settings = read_library_settings(tmp.path());
    EXPECT_FALSE(settings.active);
    ASSERT_EQ(settings.progress.size(), 1u);
    EXPECT_EQ(settings.progress["p"].goal, 2);
    ASSERT_TRUE(write_library_settings(tmp.path(), settings));
    EXPECT_EQ(test::read_bytes(tmp / "settings.json"),
        "{\n  \"active\": null,\n  \"progress\": {\n    \"p\": {\n      \"goal\": 2,\n      \"days\": []\n    }\n  }\n}");
}

TEST(LibrarySettingsFile, LastSaveIsWrittenInsideItsLedgerWhichOlderReadersStillRead)
{
    TempFolder tmp;
    LibrarySettings settings;
    // The ledger's day has a net of 7 and the last save's day a net of 3, so a mix-up of the two
    // in the file or on reading would be noticed.
    settings.progress["p"] = core::Progress { 9, { { "2026-01-02", 7, { "s" } } } };
    settings.last_saves["p"] = core::LedgerContribution { 12, { { "2026-01-02", 3, { "s" } } } };
    // This entry has no ledger in progress. A last save is written inside its ledger, so there is
    // no place for it in the file, and it has to be erased from the expected value before the
    // comparison.
    settings.last_saves["gone"] = core::LedgerContribution { 4, {} };
    ASSERT_TRUE(write_library_settings(tmp.path(), settings));
    const std::string text = test::read_bytes(tmp / "settings.json");
    EXPECT_EQ(text,
        "{\n  \"active\": null,\n  \"progress\": {\n    \"p\": {\n      \"goal\": 9,\n      \"days\": [\n"
        "        {\n          \"day\": \"2026-01-02\",\n          \"net\": 7,\n          \"sessions\": [\n"
        "            \"s\"\n          ]\n        }\n      ],\n      \"lastSave\": {\n        \"revision\": 12,\n"
        "        \"days\": [\n          {\n            \"day\": \"2026-01-02\",\n            \"net\": 3,\n"
        "            \"sessions\": [\n              \"s\"\n            ]\n          }\n        ]\n      }\n    }\n  }\n}");
    settings.last_saves.erase("gone");
    EXPECT_EQ(read_library_settings(tmp.path()), settings) << "a last save without its ledger is not kept";
    // A reader that knows only the goal and the days, as the earlier-edition import reads a ledger.
    auto older = progress_from_json_value(Json::parse(text)["progress"]["p"]);
    ASSERT_TRUE(older);
    EXPECT_EQ(*older, settings.progress["p"]);
}

// A faulty lastSave is dropped by itself and the ledger around it is kept whole, unlike a fault in
// the goal or the days, which makes the whole file unreadable. The tails cover a missing, null,
// negative, textual, incomplete, malformed and repeated value.
TEST(LibrarySettingsFile, LedgersWithoutAReadableLastSaveReadWhole)
{
    const std::string ledger = "\"goal\":9,\"days\":[[\"2026-01-02\",7,[\"s\"]]]";
    const char* last_saves[] = {
        "",
        ",\"lastSave\":null",
        ",\"lastSave\":{\"revision\":-1,\"days\":[]}",
        ",\"lastSave\":{\"revision\":\"12\",\"days\":[]}",
        ",\"lastSave\":{\"revision\":12}",
        ",\"lastSave\":{\"revision\":12,\"days\":[[\"2026-01-02\",3]]}",
        ",\"lastSave\":{\"revision\":12,\"revision\":13,\"days\":[]}",
    };
    for (const char* last_save : last_saves) {
        SCOPED_TRACE(last_save);
        auto read = parse_library_settings("{\"progress\":{\"p\":{" + ledger + last_save + "}}}");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->progress.at("p"), (core::Progress { 9, { { "2026-01-02", 7, { "s" } } } }));
        EXPECT_TRUE(read->last_saves.empty());
    }
    // A ledger in array form has places for the goal and the days and none for a last save.
    auto array_form = parse_library_settings("[null,{\"p\":[9,[]]}]");
    ASSERT_TRUE(array_form);
    EXPECT_TRUE(array_form->last_saves.empty());
}

// The real number 500.0 as a goal makes this file unreadable. Reading gives defaults and moves
// nothing; the first write sets the damaged file aside with its bytes unchanged. The second write
// finds a readable file, so there are still two names and not three.
TEST(LibrarySettingsFile, UnreadableFileIsKeptAsideBeforeTheNextWrite)
{
    TempFolder tmp;
    const std::string damaged = "{\"active\":\"p\",\"progress\":{\"p\":{\"goal\":500.0,\"days\":[]}}}";
    test::put_bytes(tmp / "settings.json", damaged);
    auto store = settings_store_at(tmp);
    EXPECT_EQ(project_progress(store, "p"), core::Progress {});
    ASSERT_TRUE(set_daily_goal(store, "q", 900));
    ASSERT_TRUE(set_daily_goal(store, "q", 901));

    auto names = test::names_in(tmp.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "settings.json");
    EXPECT_TRUE(names[1].starts_with("settings.unreadable-")) << names[1];
    EXPECT_TRUE(names[1].ends_with(".json")) << names[1];
    EXPECT_EQ(test::read_bytes(tmp / names[1]), damaged);
    EXPECT_EQ(project_progress(store, "q").goal, 901);
}

TEST(LibrarySettingsFile, UpdateReadsOnceKeepsUnreadableAsideAndWritesNothingWhenTheChangeFails)
{
    TempFolder tmp;
    test::put_bytes(tmp / "settings.json", "damaged");
    // The change itself returns an error, so nothing is written. The damaged file must also keep
    // its name, since it is set aside for a write and not for a mere attempt.
    auto refused = update_library_settings(tmp.path(), [](LibrarySettings&) -> LibraryStatus {
        return std::unexpected(LibraryError::text("no"));
    });
    ASSERT_FALSE(refused);
    EXPECT_EQ(test::names_in(tmp.path()), (std::vector<std::string> { "settings.json" }));
    EXPECT_EQ(test::read_bytes(tmp / "settings.json"), "damaged");

    // Starts with a value the defaults do not have, so finding defaults in it later proves that
    // the change was called and what it was given.
    LibrarySettings seen { .active = "x", .progress = {}, .last_saves = {} };
    ASSERT_TRUE(update_library_settings(tmp.path(), [&](LibrarySettings& settings) -> LibraryStatus {
        seen = settings;
        settings.active = "p";
        return {};
    }));
    EXPECT_EQ(seen, LibrarySettings {});
    auto names = test::names_in(tmp.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(test::read_bytes(tmp / names[1]), "damaged");
    EXPECT_EQ(read_library_settings(tmp.path()).active, "p");

    // The file written by the previous update is readable, so this change is given its contents,
    // and no second file is set aside.
    ASSERT_TRUE(update_library_settings(tmp.path(), [&](LibrarySettings& settings) -> LibraryStatus {
        seen = settings;
        settings.progress["p"].goal = 7;
        return {};
    }));
    EXPECT_EQ(seen.active, "p");
    EXPECT_EQ(test::names_in(tmp.path()).size(), 2u);
    EXPECT_EQ(read_library_settings(tmp.path()).progress["p"].goal, 7);
}

// Two unreadable files in quick succession must not end up under one name, or the second would
// overwrite the first and its contents would be lost.
TEST(LibrarySettingsFile, SecondKeptAsideFileGetsItsOwnName)
{
    TempFolder tmp;
    test::put_bytes(tmp / "settings.json", "first");
    // The unreadable file counts as having no active project, so this call really writes, and that
    // write is what sets the file aside.
    ASSERT_TRUE(set_active_project_if_unset(settings_store_at(tmp), "a"));
    test::put_bytes(tmp / "settings.json", "second");
    ASSERT_TRUE(set_active_project_if_unset(settings_store_at(tmp), "b"));
    auto names = test::names_in(tmp.path());
    ASSERT_EQ(names.size(), 3u);
    std::vector<std::string> kept { test::read_bytes(tmp / names[1]), test::read_bytes(tmp / names[2]) };
    // Which of the two kept names sorts first is not part of the rule, so the contents are sorted
    // before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string> { "first", "second" }));
}

// The text is valid JSON followed by spaces, which the reader otherwise allows. Its length, above
// MAX_SETTINGS_BYTES by the JSON itself, is the one reason it is refused.
TEST(LibrarySettingsFile, OversizedFileReadsAsDefaults)
{
    TempFolder tmp;
    std::string big = "{\"active\":\"p\",\"progress\":{}}" + std::string(MAX_SETTINGS_BYTES, ' ');
    test::put_bytes(tmp / "settings.json", big);
    EXPECT_EQ(read_library_settings(tmp.path()), LibrarySettings {});
}

// Refused goals lie just outside the range at 0 and 1,000,001, and well below it at -5; the ends 1
// and 1,000,000 are accepted. A refusal must leave the file unchanged to the byte.
TEST(ProgressStorage, DailyGoalRange)
{
    TempFolder tmp;
    auto store = settings_store_at(tmp);
    // Creates the file, so there are bytes to compare after a refusal. It also gives the goal
    // writes an active project that they must carry over, which the last check confirms.
    ASSERT_TRUE(set_active_project_if_unset(store, "keep"));
    const std::string before = test::read_bytes(tmp / "settings.json");
    for (std::int64_t goal : { 0LL, 1'000'001LL, -5LL }) {
        SCOPED_TRACE(goal);
        auto set = set_daily_goal(store, "p", goal);
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error().to_string(), "Choose a daily goal from 1 to 1,000,000 words.");
        EXPECT_EQ(test::read_bytes(tmp / "settings.json"), before);
    }
    ASSERT_TRUE(set_daily_goal(store, "p", 1));
    EXPECT_EQ(project_progress(store, "p"), (core::Progress { 1, {} }));
    ASSERT_TRUE(set_daily_goal(store, "p", 1'000'000));
    EXPECT_EQ(project_progress(store, "p").goal, 1'000'000);
    EXPECT_EQ(read_library_settings(tmp.path()).active, "keep");
}

// A project without a ledger reads as a goal of 500 and no days. Both setters fill in a missing
// value and leave an existing one alone, yet still report success: the second ledger with goal 7
// is ignored, and so is "two".
TEST(ProgressStorage, SetWhenAbsentOperations)
{
    TempFolder tmp;
    auto store = settings_store_at(tmp);
    EXPECT_EQ(project_progress(store, "none"), (core::Progress { 500, {} }));
    core::Progress first { 42, { { "2026-02-01", 5, { "s" } } } };
    ASSERT_TRUE(set_project_progress(store, "p", first));
    ASSERT_TRUE(set_project_progress(store, "p", core::Progress { 7, {} }));
    EXPECT_EQ(project_progress(store, "p"), first);

    ASSERT_TRUE(set_active_project_if_unset(store, "one"));
    ASSERT_TRUE(set_active_project_if_unset(store, "two"));
    EXPECT_EQ(read_library_settings(tmp.path()).active, "one");
}

// These readers follow the rules of the file reader: 750.0 is refused where 750 is read, the
// unknown key "x" is passed over, and a day in array form needs exactly its three parts.
TEST(ProgressStorage, JsonValueReaders)
{
    EXPECT_FALSE(progress_from_json_value(Json("text")));
    EXPECT_FALSE(progress_from_json_value(Json(5)));
    EXPECT_FALSE(progress_from_json_value(Json(nullptr)));
    EXPECT_FALSE(progress_from_json_value(Json::parse(R"({"goal":750.0,"days":[]})")));
    auto read = progress_from_json_value(Json::parse(R"({"goal":750,"days":[["2026-01-01",-3,["a","b"]]],"x":0})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (core::Progress { 750, { { "2026-01-01", -3, { "a", "b" } } } }));
    EXPECT_TRUE(progress_day_from_json_value(Json::parse(R"(["d",1,[]])")));
    EXPECT_FALSE(progress_day_from_json_value(Json::parse(R"(["d",1])")));
    EXPECT_FALSE(progress_day_from_json_value(Json::parse(R"(["d",1,[],0])")));
}
