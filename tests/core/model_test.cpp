#include "core/model.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

Link make_link(std::string id, std::string from, std::string to)
{
    return Link { std::move(id), Endpoint { "file", std::move(from) }, Endpoint { "node", std::move(to) }, "", std::nullopt };
}

TEST(LinkTouchesIdSet, DecidesByEndpointIdsOnly)
{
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
    b.notes.emplace();
    EXPECT_NE(a, b);

    Folder root;
    root.children.push_back(Folder {});
    root.children.push_back(a);
    Folder copy = root;
    EXPECT_EQ(copy, root);
    std::get<File>(copy.children[1]).notes.emplace();
    EXPECT_NE(copy, root);
}

}
}
