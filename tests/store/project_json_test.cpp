#include "core/json_read.hpp"
#include "core/json_write.hpp"
#include "store/library_settings.hpp"
#include "store/project_json.hpp"
#include "store/recovery.hpp"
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

// Every writer gives the JSON library's complaint in one form, without the library's bracketed tag.
TEST(JsonWriteFailure, EveryWriterReportsInOneForm)
{
    const std::string bad = "\xFF";
    Json project = Json::object();
    project["projectName"] = bad;
    std::string out;
    RecoveryCopy copy;
    copy.name = bad;
    LibrarySettings settings;
    settings.active = bad;
    auto error_of = [](const auto& result) { return result ? std::string("no error") : result.error(); };
    struct Case {
        const char* subject;
        std::string error;
    } cases[] = {
        { "project", error_of(write_ordered_project_json(project, out)) },
        { "JSON", error_of(compact_json_text(Json(bad))) },
        { "recovery copy", error_of(recovery_copy_text(copy)) },
        { "settings", error_of(library_settings_text(settings)) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.subject);
        EXPECT_EQ(c.error, std::string(c.subject) + " serialize: invalid UTF-8 byte at index 0: 0xFF");
    }
}
