/*
 * Checks how recovery copies are written, listed, kept within a budget, imported and deleted,
 * using real files in a temporary recovery folder. keep_recovery_content carries most of the
 * rules: it reuses a copy with equal content, and otherwise makes room by dropping the oldest
 * unprotected copies. A request that cannot fit is refused with the old files still in place. The
 * put helper writes files directly to set up the state a test needs, and ids shows what is left
 * afterwards.
 */
#include "store/recovery.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace mirefold;
using namespace mirefold::store;
using mirefold::test::TempFolder;

namespace {

struct RecoveryLibrary {
    TempFolder tmp;
    LibraryStore store;

    RecoveryLibrary()
    {
        store.root = tmp.path();
        EXPECT_TRUE(platform::create_directories(tmp.path() / "recovery"));
    }

    std::filesystem::path file(const std::string& id) const { return tmp.path() / "recovery" / (id + ".json"); }

    // The minute is the age that eviction goes by: a lower one is older. Two digits keep the times
    // in order when compared as text. The file is written directly, without going through
    // keep_recovery_content.
    RecoveryCopy put(const std::string& id, int minute, bool is_protected, const std::string& content = "{}")
    {
        RecoveryCopy copy { id, "p", "Novel", content, "Kept before a revision", is_protected,
            fmt::format("2026-01-01T00:{:02}:00.000Z", minute) };
        EXPECT_TRUE(write_recovery_copy_file(store, copy));
        return copy;
    }

    // Gives the ids in listing order, oldest first. A failed listing also gives an empty list, so
    // an empty result alone does not show that the folder was read.
    std::vector<std::string> ids() const
    {
        std::vector<std::string> ids;
        auto copies = list_recovery_copies(store);
        if (copies)
            for (const auto& copy : *copies)
                ids.push_back(copy.id);
        return ids;
    }
};

// The June time is later than the January times that put writes, so a newly kept copy lists last.
RecoveryRequest request(const std::string& content, bool is_protected = false, const std::string& reason = "Before project switch")
{
    return { "p", "Novel", content, reason, is_protected, "2026-06-01T00:00:00.000Z" };
}

std::vector<std::string> first_ids(int n)
{
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(fmt::format("c{:02}", i));
    return ids;
}

}

TEST(RecoveryFile, WrittenFormMatchesGoldenFileAndReadsBack)
{
    RecoveryLibrary lib;
    RecoveryCopy copy { "5f0c1a8e-2b7d-4c33-9e61-0a1b2c3d4e5f", "proj-1", "Caf\xC3\xA9 \xF0\x9F\x93\x96 \"One\"",
        "{\"version\":3,\"projectName\":\"a\\\\b\\n\"}", "Unresolved window conflict", true, "2026-03-04T05:06:07.089Z" };
    copy.name += std::string("\t\x01\x1F/", 4);
    ASSERT_TRUE(write_recovery_copy_file(lib.store, copy));
    auto bytes = test::read_bytes(lib.file(copy.id));
    EXPECT_EQ(bytes, test::fixture("recovery-copy.json"));
    // The size is worked out from the copy in memory, and the byte budgets in the tests below are
    // built from it, so it must equal the written length exactly.
    EXPECT_EQ(recovery_copy_size(copy), bytes.size());
    EXPECT_EQ(parse_recovery_copy(bytes), copy);
}

TEST(RecoveryFile, ListingSkipsWhatIsNotAReadableCopy)
{
    RecoveryLibrary lib;
    // This copy is written first but has the later minute, so the expected order shows that
    // listing sorts by created time and not by name or order of writing.
    lib.put("good", 2, false);
    lib.put("older", 1, false);
    const std::string valid = *recovery_copy_text({ "x", "p", "n", "{}", "r", false, "2026-01-01T00:00:00.000Z" });
    test::put_bytes(lib.tmp / "recovery" / "x.txt", valid);
    test::put_bytes(lib.tmp / "recovery" / "x.JSON", valid);
    test::put_bytes(lib.tmp / "recovery" / ".json", valid);
    test::put_bytes(lib.tmp / "recovery" / "tmp-0123456789abcdef0123456789abcdef", valid);
    test::put_bytes(lib.tmp / "recovery" / "bad.json", "{not json");
    test::put_bytes(lib.tmp / "recovery" / "trailing.json", valid + "x");
    test::put_bytes(lib.tmp / "recovery" / "nocreated.json", R"({"id":"a","projectId":"p","name":"n","content":"","reason":"r","protected":false})");
    // A repeated key makes a copy unreadable here, even though each member is present with a
    // usable type.
    test::put_bytes(lib.tmp / "recovery" / "twice.json", R"({"id":"a","id":"b","projectId":"p","name":"n","content":"","reason":"r","protected":false,"created":""})");
    test::put_bytes(lib.tmp / "recovery" / "flag.json", R"({"id":"a","projectId":"p","name":"n","content":"","reason":"r","protected":"no","created":""})");
    EXPECT_EQ(lib.ids(), (std::vector<std::string> { "older", "good" }));
}

TEST(RecoveryFile, MissingFolderFailsListingAndKeeping)
{
    RecoveryLibrary lib;
    ASSERT_TRUE(platform::remove_all(lib.tmp / "recovery"));
    auto listed = list_recovery_copies(lib.store);
    ASSERT_FALSE(listed);
    EXPECT_TRUE(listed.error().to_string().starts_with("Could not read or write the library: "));
    auto kept = keep_recovery_content(lib.store, request("{}"));
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error(), listed.error());
}

TEST(RecoveryKeep, ReusesAnEqualCopyWithoutWriting)
{
    RecoveryLibrary lib;
    auto first = keep_recovery_content(lib.store, request("{\"a\":1}"));
    ASSERT_TRUE(first);
    auto bytes = test::read_bytes(lib.file(*first));
    auto second = keep_recovery_content(lib.store, request("{\"a\":1}", false, "Kept before a revision"));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(test::read_bytes(lib.file(*first)), bytes);
    EXPECT_EQ(lib.ids().size(), 1u);
}

TEST(RecoveryKeep, ProtectingAReusedCopyKeepsItsIdAndCreated)
{
    RecoveryLibrary lib;
    auto plain = lib.put("plain", 1, false, "{\"a\":1}");
    auto kept = keep_recovery_content(lib.store, request("{\"a\":1}", true, "Unresolved window conflict"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, "plain");
    auto copies = *list_recovery_copies(lib.store);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].is_protected);
    EXPECT_EQ(copies[0].reason, "Unresolved window conflict");
    EXPECT_EQ(copies[0].created, plain.created);

    // A later request without protection finds the same copy but does not replace the reason it
    // was protected for.
    auto again = keep_recovery_content(lib.store, request("{\"a\":1}", false, "Before project switch"));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, "plain");
    EXPECT_EQ(list_recovery_copies(lib.store)->at(0).reason, "Unresolved window conflict");
}

TEST(RecoveryKeep, ProtectingBeyondTheByteBudgetIsRefused)
{
    RecoveryLibrary lib;
    auto plain = lib.put("plain", 1, false, "{\"a\":1}");
    // The budget holds the present file exactly. Protecting it swaps a reason of 22 characters for
    // one of 26 and false for true, which makes the file 3 bytes larger, so the change is refused.
    lib.store.max_recovery_bytes = recovery_copy_size(plain);
    auto kept = keep_recovery_content(lib.store, request("{\"a\":1}", true, "Unresolved window conflict"));
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error(), LibraryError::recovery_full());
    EXPECT_FALSE(list_recovery_copies(lib.store)->at(0).is_protected);
}

TEST(RecoveryKeep, CountBudgetRemovesTheOldestUnprotectedCopy)
{
    RecoveryLibrary lib;
    // The times run backwards as 20 - i: c00 gets minute 20, c18 minute 2 and c19 minute 1. One
    // more copy makes 21, one above the limit of 20, so a single copy must go.
    for (int i = 0; i < 20; ++i)
        lib.put(fmt::format("c{:02}", i), 20 - i, i == 19);
    // c19 is the oldest but protected; c18 is the oldest unprotected one.
    auto kept = keep_recovery_content(lib.store, request("{\"new\":1}"));
    ASSERT_TRUE(kept);
    auto ids = lib.ids();
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "c18"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "c19"), 1);
    EXPECT_EQ(ids.back(), *kept);
}

TEST(RecoveryKeep, AllProtectedMeansFullAndNothingChanges)
{
    RecoveryLibrary lib;
    for (int i = 0; i < 20; ++i)
        lib.put(fmt::format("c{:02}", i), i, true);
    auto before = test::names_in(lib.tmp / "recovery");
    auto kept = keep_recovery_content(lib.store, request("{\"new\":1}"));
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error().to_string(),
        "Recovery storage is full of protected copies. Export and review copies for deletion before continuing.");
    EXPECT_EQ(test::names_in(lib.tmp / "recovery"), before);
}

TEST(RecoveryKeep, ByteBudgetIsInclusive)
{
    // With slack 0 the three copies fill the budget exactly and all stay; with slack 1 they are
    // one byte over and a, the older, goes.
    for (std::uint64_t slack : { 0u, 1u }) {
        SCOPED_TRACE(slack);
        RecoveryLibrary lib;
        auto a = lib.put("a", 1, false);
        auto b = lib.put("b", 2, false);
        // Stands for the copy about to be kept, whose id is not known yet. The sum is right only
        // if this id has the same length as the generated one.
        RecoveryCopy probe { "00000000-0000-4000-8000-000000000000", "p", "Novel", "{\"new\":1}", "Before project switch",
            false, "2026-06-01T00:00:00.000Z" };
        lib.store.max_recovery_bytes = recovery_copy_size(a) + recovery_copy_size(b) + recovery_copy_size(probe) - slack;
        ASSERT_TRUE(keep_recovery_content(lib.store, request("{\"new\":1}")));
        auto ids = lib.ids();
        EXPECT_EQ(ids.size(), slack == 0 ? 3u : 2u);
        EXPECT_EQ(ids[0], slack == 0 ? "a" : "b");
    }
}

TEST(RecoveryKeep, CopyLargerThanTheBudgetDeletesNothing)
{
    RecoveryLibrary lib;
    lib.put("a", 1, false);
    // The content alone is 200 bytes, so even an empty folder could not hold it; the refusal has
    // to come before anything is removed.
    lib.store.max_recovery_bytes = 100;
    auto kept = keep_recovery_content(lib.store, request(std::string(200, 'x')));
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error(), LibraryError::recovery_full());
    EXPECT_EQ(lib.ids(), std::vector<std::string> { "a" });
}

TEST(RecoveryKeep, EqualCreatedTimesGoInListingOrder)
{
    RecoveryLibrary lib;
    lib.put("a", 1, false);
    lib.put("b", 1, false);
    auto order = lib.ids();
    lib.store.max_recovery_copies = 2;
    auto kept = keep_recovery_content(lib.store, request("{\"new\":1}"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(lib.ids(), (std::vector<std::string> { order[1], *kept }));
}

TEST(RecoveryKeep, FailedWriteOfTheNewCopyRemovesNoOldCopy)
{
    RecoveryLibrary lib;
    for (int i = 0; i < 20; ++i)
        lib.put(fmt::format("c{:02}", i), i, false);
    // Text that is not UTF-8 cannot be written as JSON, so the write fails after the budget is planned.
    auto kept = keep_recovery_content(lib.store, request("\xFF"));
    ASSERT_FALSE(kept);
    // Had the oldest copy been removed before the new one was written, c00 would be missing here.
    EXPECT_EQ(lib.ids(), first_ids(20));
}

TEST(RecoveryKeep, EvictionNeverRemovesAFileNamedByAnotherId)
{
    RecoveryLibrary lib;
    // A protected copy whose id is also claimed by an old unprotected copy in a file of another name.
    lib.put("victim", 5, true);
    // The impostor is the oldest unprotected copy, at minute 0, and so the first choice for
    // removal. Deleting by its id would hit victim.json, which is protected, so it is passed over
    // and plain goes instead.
    RecoveryCopy impostor { "victim", "p", "Novel", "{}", "Before project switch", false, "2026-01-01T00:00:00.000Z" };
    test::put_bytes(lib.file("old"), *recovery_copy_text(impostor));
    lib.put("plain", 3, false);
    lib.store.max_recovery_copies = 3;
    auto kept = keep_recovery_content(lib.store, request("{\"new\":1}"));
    ASSERT_TRUE(kept);
    auto names = test::names_in(lib.tmp / "recovery");
    EXPECT_EQ(names, (std::vector<std::string> { *kept + ".json", "old.json", "victim.json" }));
    EXPECT_TRUE(parse_recovery_copy(test::read_bytes(lib.file("victim")))->is_protected);

    // Now only the misnamed copy and the protected one could make room: the budget cannot be met.
    lib.store.max_recovery_copies = 2;
    // Three files and a new one make four, so two would have to go. Dropping the copy kept above
    // would free one place at most, so the request is refused.
    auto full = keep_recovery_content(lib.store, request("{\"newer\":1}"));
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), LibraryError::recovery_full());
    EXPECT_TRUE(std::filesystem::exists(lib.file("victim")));
    EXPECT_TRUE(std::filesystem::exists(lib.file("old")));
}

TEST(RecoveryImport, WritesUnlessPresentAndIgnoresTheBudget)
{
    RecoveryLibrary lib;
    auto existing = lib.put("same", 1, false, "{\"old\":1}");
    auto before = test::read_bytes(lib.file("same"));
    RecoveryCopy incoming = existing;
    incoming.content = "{\"new\":1}";
    auto imported = import_recovery_copy(lib.store, incoming);
    ASSERT_TRUE(imported);
    // The call succeeds, and the value inside tells whether a file was written: false means the id
    // was present and its file was left alone, even though the content differs.
    EXPECT_FALSE(*imported);
    EXPECT_EQ(test::read_bytes(lib.file("same")), before);

    for (int i = 0; i < 30; ++i) {
        RecoveryCopy copy { fmt::format("old-{}", i), "p", "n", "{}", "r", false, "2025-01-01T00:00:00.000Z" };
        auto done = import_recovery_copy(lib.store, copy);
        ASSERT_TRUE(done);
        EXPECT_TRUE(*done);
    }
    EXPECT_EQ(lib.ids().size(), 31u);

    RecoveryCopy bad = existing;
    bad.id = "../escape";
    EXPECT_EQ(import_recovery_copy(lib.store, bad).error().to_string(), "Invalid recovery copy.");
    EXPECT_EQ(write_recovery_copy_file(lib.store, bad).error().to_string(), "Invalid recovery copy.");
}

TEST(RecoveryDelete, ReviewFirstThenIdThenFile)
{
    RecoveryLibrary lib;
    lib.put("keep", 1, true);
    // The rows share one library and run in order. The review flag is checked before the id, so
    // ../x fails differently in the two rows that use it. Deleting an absent copy succeeds, and
    // protection does not stop a reviewed deletion.
    struct Case {
        std::string id;
        bool reviewed;
        std::optional<std::string> error;
    } cases[] = {
        { "../x", false, "Review the recovery copy before deleting it." },
        { "keep", false, "Review the recovery copy before deleting it." },
        { "../x", true, "Invalid recovery copy." },
        { "absent", true, std::nullopt },
        { "keep", true, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto deleted = delete_recovery_copy(lib.store, c.id, c.reviewed);
        if (c.error)
            EXPECT_EQ(deleted.error().to_string(), *c.error);
        else
            EXPECT_TRUE(deleted);
    }
    EXPECT_TRUE(lib.ids().empty());
}

TEST(RecoveryFile, ValuesFromMemory)
{
    auto value = Json::parse(R"({"id":"a","projectId":"p","name":"n","content":"c","reason":"r","protected":true,"created":"t","extra":1})");
    // The unknown member extra is ignored, while a missing member or a value that is not an object
    // gives no copy.
    EXPECT_EQ(recovery_copy_from_json_value(value), (RecoveryCopy { "a", "p", "n", "c", "r", true, "t" }));
    value.erase("name");
    EXPECT_FALSE(recovery_copy_from_json_value(value));
    EXPECT_FALSE(recovery_copy_from_json_value(Json::array()));
}
