/*
 * Pins down the value behaviour of the project records: which removed ids drop a link, which
 * differences equality must see, and how a block's typography copies and compares. The tests build
 * small records by hand and share only make_link. The last one bounds the size of a block, so that
 * a change of its members which makes every block larger is noticed.
 */
#include "core/model.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace mirefold::core {
namespace {

// The endpoint kinds are fixed, so the outcome of a case depends on the ids alone.
Link make_link(std::string id, std::string from, std::string to)
{
    return Link { std::move(id), Endpoint { "file", std::move(from) }, Endpoint { "node", std::move(to) }, "", std::nullopt };
}

TEST(LinkTouchesIdSet, DecidesByEndpointIdsOnly)
{
    // kept is the expected return value and appended the expected content of removed_links. The
    // link's own id in the set does not count, only those of its two ends. With A and B both
    // removed, L is still appended once, not once per end.
    struct Case {
        const char* name;
        std::unordered_set<std::string> removed;
        bool kept;
        std::vector<std::string> appended;
    } const cases[] = {
        { "empty set keeps", {}, true, {} },
        { "own id alone keeps", { "L" }, true, {} },
        { "from removed", { "A" }, false, { "L" } },
        { "to removed", { "B" }, false, { "L" } },
        { "both removed appends once", { "A", "B" }, false, { "L" } },
        { "unrelated ids keep", { "X", "Y" }, true, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> removed_links;
        EXPECT_EQ(link_touches_id_set(make_link("L", "A", "B"), c.removed, removed_links), c.kept);
        EXPECT_EQ(removed_links, c.appended);
    }
}

TEST(ProjectRecords, AbsentAndEmptyNotesDiffer)
{
    File a;
    File b;
    // This makes a list that is present but empty, which must not compare equal to no list at all.
    b.notes.emplace();
    EXPECT_NE(a, b);

    Folder root;
    root.children.push_back(Folder {});
    root.children.push_back(a);
    Folder copy = root;
    EXPECT_EQ(copy, root);
    // Index 1 is the file, because the folder was pushed first. The change goes to the copy alone,
    // so the comparison also shows that copying a folder copies its children.
    std::get<File>(copy.children[1]).notes.emplace();
    EXPECT_NE(copy, root);
}

// A block's typography is boxed; the box must still behave as the optional value it replaced.
TEST(BlockTypography, BoxKeepsValueSemantics)
{
    const Typography centred { "center", 1.5, 0, 12, 0 };
    const Typography left { "left", 1.5, 0, 12, 0 };
    // a and b start equal and without typography. equal is the expected a == b after act has run,
    // and a_has tells whether a ends up with a value.
    struct Case {
        const char* name;
        std::function<void(Block& a, Block& b)> act;
        bool equal;
        bool a_has;
    } const cases[] = {
        { "both absent", [](Block&, Block&) { }, true, false },
        { "absent against present", [&](Block&, Block& b) { b.typography = centred; }, false, false },
        { "present against absent", [&](Block& a, Block&) { a.typography = centred; }, false, true },
        { "equal values", [&](Block& a, Block& b) { a.typography = centred; b.typography.emplace(centred); }, true, true },
        { "different values", [&](Block& a, Block& b) { a.typography = centred; b.typography = left; }, false, true },
        { "a copy changed leaves its source",
            [&](Block& a, Block& b) {
                a.typography = centred;
                b = a;
                b.typography->align = "left";
            },
            false, true },
        { "a source changed leaves its copy",
            [&](Block& a, Block& b) {
                a.typography = centred;
                b = a;
                a.typography->align = "left";
            },
            false, true },
        { "a copy made changed leaves its source",
            [&](Block& a, Block& b) {
                // This goes through copy construction and then move assignment, where the cases
                // above use copy assignment. A box shared between copies would let the change
                // reach a.
                a.typography = centred;
                Block copy(a);
                copy.typography->align = "left";
                b = std::move(copy);
            },
            false, true },
        { "nullopt empties", [&](Block& a, Block&) { a.typography = centred; a.typography = std::nullopt; }, true, false },
        { "reset empties", [&](Block& a, Block&) { a.typography = centred; a.typography.reset(); }, true, false },
        { "copying an absent one empties", [&](Block& a, Block& b) { a.typography = centred; a = b; }, true, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets new blocks because act changes them.
        Block a { "b1", "p", "x", std::nullopt };
        Block b = a;
        c.act(a, b);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a.typography.has_value(), c.a_has);
    }
}

// Blocks are the most numerous records of a loaded book: one without typography costs its three
// strings, one pointer and its derived-text slot, nothing more.
TEST(BlockTypography, AbsentTypographyCostsOnePointer)
{
    // Holding the typography inside the block instead of behind a pointer would break this bound.
    EXPECT_LE(sizeof(Block), 3 * sizeof(std::string) + sizeof(void*) + sizeof(DerivedTextSlot));
}

}
}
