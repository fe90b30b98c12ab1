#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../core/dev_run.hpp"

namespace {

using mirefold::core::testing::run_dev;

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Two chapters (one per document) and a card that is no chapter: the people index, then each
// reader's hits and pairs in a fixed order.
TEST(ReadersCommand, EveryReaderInTurn)
{
    const auto run = run_dev("readers '" MIREFOLD_FIXTURES_DIR "/continuity/readers_project.json'");
    ASSERT_EQ(run.status, 0);
    const auto lines = lines_of(run.out);
    const std::vector<std::string> expected = {
        R"({"reader":"people","words":41,"chapters":2})",
        R"({"reader":"people","name":"Anna","gender":"unknown"})",
        R"({"reader":"ages","hit":0,"person":"Anna","chapter":0,"passage":1,"start":9,"end":21,)"
        R"("text":"about thirty","low":26,"high":34,"kind":"copula","noun":null})",
        R"({"reader":"ages","hit":1,"person":"Anna","chapter":0,"passage":2,"start":26,"end":31,)"
        R"("text":"fifty","low":50,"high":50,"kind":"copula","noun":null})",
        R"({"reader":"years","hit":0,"text":"Ten years later","kind":"later","chapter":0,"passage":2,"start":0,)"
        R"("end":15,"low":10,"high":10})",
        R"({"reader":"years","triple":[0,1,0],"subject":"Anna, 26 to 34, then 36 to 44","kind":"years",)"
        R"("excerptA":"Anna was about thirty.","excerptB":"Ten years later, Anna was fifty."})",
        R"({"reader":"deaths","death":0,"name":"Anna","phrase":"died","qualifier":{"title":"","words":[]},)"
        R"("chapter":0,"passage":3,"start":0,"end":9})",
        R"({"reader":"deaths","act":0,"name":"Anna","verb":"said","qualifier":{"title":"","words":[]},"kind":"tag",)"
        R"("chapter":1,"passage":0,"start":13,"end":22})",
        R"({"reader":"deaths","pair":[0,0],"subject":"Anna","kind":"death","excerptA":"Anna died.",)"
        R"("excerptB":"“Hello,” said Anna."})",
        R"({"reader":"weekdays","hit":0,"weekday":"Saturday","kind":"on_day","count":null,"chapter":1,"passage":1,)"
        R"("start":3,"end":11})",
        R"({"reader":"weekdays","hit":1,"weekday":"Monday","kind":"count_was","count":1,"chapter":1,"passage":1,)"
        R"("start":27,"end":50})",
        R"({"reader":"weekdays","pair":[0,1],"subject":"Saturday, then Sunday","kind":"day",)"
        R"("excerptA":"On Saturday they rode out. The next day was Monday.","excerptB":"The next day was Monday."})",
    };
    EXPECT_EQ(lines, expected);
}

TEST(ReadersCommand, UsageAndUnreadableFile)
{
    EXPECT_EQ(run_dev("readers").status, 2);
    EXPECT_NE(run_dev("readers /nonexistent/project.json").status, 0);
}

}
