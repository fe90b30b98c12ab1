#include "core/json_read.hpp"
#include "core/json_write.hpp"
#include "store/project_json.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::store;

TEST(OrderedProjectJson, EveryRecordInDeclarationOrder)
{
    const std::string golden = test::fixture("project-file.json");
    const std::string prefix = "{\"id\":\"proj-1\",\"revision\":7,\"project\":";
    ASSERT_TRUE(golden.starts_with(prefix));
    const std::string project_text = golden.substr(prefix.size(), golden.size() - prefix.size() - 1);
    // The in-memory value sorts members by key; the writer puts them back in declaration order.
    Json sorted = Json::parse(project_text);
    std::string out = "x";
    ASSERT_TRUE(write_ordered_project_json(sorted, out));
    EXPECT_EQ(out, "x" + project_text);
}

TEST(OrderedProjectJson, UndeclaredMembersFollowInKeyOrder)
{
    Json value = Json::parse(R"({"zeta":1,"id":"p","alpha":{"b":1,"a":2},"version":3})");
    std::string out;
    ASSERT_TRUE(write_ordered_project_json(value, out));
    EXPECT_EQ(out, R"({"version":3,"id":"p","alpha":{"a":2,"b":1},"zeta":1})");
}

TEST(OrderedProjectJson, TextThatIsNotUtf8FailsWithoutThrowing)
{
    Json value = Json::object();
    value["projectName"] = std::string("\xFF");
    std::string out;
    EXPECT_FALSE(write_ordered_project_json(value, out));
}

TEST(OrderedProjectJson, ModelValueGivesTheStoredForm)
{
    const std::string golden = test::fixture("project-file.json");
    auto project = core::project_from_json_ref(Json::parse(golden).at("project"));
    ASSERT_TRUE(project) << project.error();
    std::string out;
    ASSERT_TRUE(write_ordered_project_json(core::project_to_json(*project), out));
    EXPECT_EQ("{\"id\":\"proj-1\",\"revision\":7,\"project\":" + out + "}", golden);
}
