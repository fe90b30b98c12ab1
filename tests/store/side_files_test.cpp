/*
 * Checks the files kept beside the projects: layouts, research memory and the path of the meaning
 * index. Every test builds its own bare store over a temporary folder and compares exact bytes,
 * returned values or the names left on disk. The two kinds of file answer trouble differently: a
 * layout that cannot be used reads as nothing, while research memory reports an error and keeps
 * "no memory yet" apart from "could not be read".
 */
#include "store/side_files.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::store;
using mirefold::test::TempFolder;

namespace {

LibraryStore side_files_store_at(const TempFolder& tmp)
{
    // Only root is set; no library is created or locked, so the folders under it appear when a
    // write makes them.
    LibraryStore store;
    store.root = tmp.path() / "library";
    return store;
}

// Ids that must not become file names: empty, too long at 129 characters, or holding a dot, a
// space or a slash. Joined to a folder, "../escape" would point outside it.
const std::string BAD_IDS[] = { "", std::string(129, 'a'), "a.b", "a b", "..", "../escape", "a/b" };

}

TEST(Layouts, WrittenCompactWithKeysInByteOrderAndReadBack)
{
    TempFolder tmp;
    auto store = side_files_store_at(tmp);
    auto layout = Json::parse(R"({"mode":"write","Binder":{"z":1,"a":[true,null,1.5]},"pane":"\u00e9\n"})");
    ASSERT_TRUE(write_layout(store, "p-1", layout));
    // Keys are ordered by byte value at each level, so "Binder" comes before "mode" because
    // capitals sort first, and the inner z, a becomes a, z. The escaped é is written as its two
    // UTF-8 bytes, while the newline stays escaped.
    EXPECT_EQ(test::read_bytes(store.root / "layouts" / "p-1.json"),
        "{\"Binder\":{\"a\":[true,null,1.5],\"z\":1},\"mode\":\"write\",\"pane\":\"\xC3\xA9\\n\"}");
    EXPECT_EQ(read_layout(store, "p-1"), layout);
}

TEST(Layouts, BadIdsWriteNothingAndReadNothing)
{
    TempFolder tmp;
    auto store = side_files_store_at(tmp);
    for (const auto& id : BAD_IDS) {
        SCOPED_TRACE(id);
        // A layout write under a bad id still reports success; the empty folder checked after the
        // loop proves that nothing was written.
        EXPECT_TRUE(write_layout(store, id, Json::object()));
        EXPECT_FALSE(read_layout(store, id));
        auto memory = read_research_memory(store, id);
        ASSERT_FALSE(memory);
        EXPECT_EQ(memory.error().to_string(), "Choose a valid project.");
        auto written = write_research_memory(store, id, Json::object());
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().to_string(), "Choose a valid project.");
        EXPECT_FALSE(meaning_index_path(store, id));
    }
    EXPECT_TRUE(test::names_in(tmp.path()).empty());
}

TEST(Layouts, ReadingRules)
{
    TempFolder tmp;
    auto store = side_files_store_at(tmp);
    auto path = store.root / "layouts" / "p.json";
    // The two quotes count towards the limit, so this file is exactly MAX_LAYOUT_BYTES long and is
    // read. The second case adds one space, which is still valid JSON, and is refused for its size
    // alone.
    std::string exact = "\"" + std::string(MAX_LAYOUT_BYTES - 2, 'x') + "\"";
    // An empty read means the layout counts as absent. Trailing line ends are accepted and the
    // last of two equal keys wins, but trailing text, a byte order mark or an empty file gives
    // nothing.
    struct Case {
        std::string bytes;
        std::optional<Json> read;
    } cases[] = {
        { exact, Json(std::string(MAX_LAYOUT_BYTES - 2, 'x')) },
        { exact + " ", std::nullopt },
        { "[1,2]\r\n", Json::parse("[1,2]") },
        { "7", Json(7) },
        { "{\"a\":1,\"a\":2}", Json::parse("{\"a\":2}") },
        { "{} trailing", std::nullopt },
        { "\xEF\xBB\xBF{}", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        // Cut short because the first two cases are as long as the size limit.
        SCOPED_TRACE(c.bytes.substr(0, 20));
        test::put_bytes(path, c.bytes);
        EXPECT_EQ(read_layout(store, "p"), c.read);
    }
    EXPECT_FALSE(read_layout(store, "missing"));
}

TEST(ResearchMemory, MissingFileOrFolderIsNoMemory)
{
    TempFolder tmp;
    auto store = side_files_store_at(tmp);
    auto none = read_research_memory(store, "p");
    // The outer result says whether reading worked, the inner optional whether there is a memory
    // at all.
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    auto memory = Json::parse(R"({"reviews":[],"aliases":[{"name":"Ann"}],"findings":[]})");
    ASSERT_TRUE(write_research_memory(store, "p", memory));
    EXPECT_EQ(test::read_bytes(store.root / "research" / "p.json"),
        R"({"aliases":[{"name":"Ann"}],"findings":[],"reviews":[]})");
    // With the folder gone, the second write has to create it again.
    ASSERT_TRUE(platform::remove_all(store.root / "research"));
    ASSERT_TRUE(write_research_memory(store, "p", memory));
    auto read = read_research_memory(store, "p");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, memory);
}

TEST(ResearchMemory, UnreadableContentNamesTheReadersText)
{
    TempFolder tmp;
    auto store = side_files_store_at(tmp);
    for (std::string bytes : { std::string("{not json"), std::string("\xEF\xBB\xBF{}") }) {
        SCOPED_TRACE(bytes);
        test::put_bytes(store.root / "research" / "p.json", bytes);
        auto read = read_research_memory(store, "p");
        ASSERT_FALSE(read);
        EXPECT_TRUE(read.error().to_string().starts_with("The saved research memory could not be read: "));
        // Something must follow the prefix, so that the reader's own account of the problem is not
        // lost.
        EXPECT_GT(read.error().to_string().size(), std::string("The saved research memory could not be read: ").size());
    }
    // A folder in the file's place is a read failure, not a missing memory.
    ASSERT_TRUE(platform::remove_all(store.root / "research" / "p.json"));
    ASSERT_TRUE(platform::create_directories(store.root / "research" / "p.json"));
    auto read = read_research_memory(store, "p");
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().to_string().starts_with("Could not read or write the library: "));
}

TEST(MeaningCache, PathWithoutTouchingTheDisk)
{
    TempFolder tmp;
    auto store = side_files_store_at(tmp);
    EXPECT_EQ(meaning_index_path(store, "Proj_1"), store.root / "meaning" / "Proj_1.bin");
    EXPECT_TRUE(test::names_in(tmp.path()).empty());
}
