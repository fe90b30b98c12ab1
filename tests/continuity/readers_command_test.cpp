/*
 * Runs the dev program's readers command on fixture projects and compares its whole output, one
 * JSON object per line. The comparison is exact, so the order of the readers, the order of keys
 * within a line and the numbering of hits are all part of what is pinned. A pair or triple refers
 * to hits by the numbers printed before it, which is why an added or lost hit also changes later
 * lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/dev_run.hpp"

namespace {

using mirefold::core::testing::lines_of;
using mirefold::core::testing::run_dev;

// Two chapters (one per document) and a card that is no chapter: the people index, then each
// reader's hits and pairs in a fixed order.
TEST(ReadersCommand, EveryReaderInTurn)
{
    const auto run = run_dev("readers '" MIREFOLD_FIXTURES_DIR "/continuity/readers_project.json'");
    ASSERT_EQ(run.status, 0);
    const auto lines = lines_of(run.out);
    // Adjacent literals join into one line, so only the commas separate entries. Offsets count
    // UTF-8 bytes within the passage: in “Hello,” said Anna. each curly quote takes three, so
    // "said Anna" runs from 13 to 22. The years triple names age hits 0 and 1 and year hit 0: 26
    // to 34 plus ten years is 36 to 44, which leaves out fifty. For the weekdays, Saturday plus a
    // count of one gives Sunday, which clashes with Monday.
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

// One man who cannot swim and swims, who is in two places in turn, and who loses his watch and winds it:
// the limits, places and objects readers between the deaths and weekday readers.
TEST(ReadersCommand, LimitsPlacesAndObjects)
{
    const auto run = run_dev("readers '" MIREFOLD_FIXTURES_DIR "/continuity/places_readers_project.json'");
    ASSERT_EQ(run.status, 0);
    const auto lines = lines_of(run.out);
    // A reader with nothing to report prints no line, so ages, years and weekdays are absent,
    // while the deaths reader still lists an act without any death. The span need not cover the
    // printed text: the limit spans all of "Tom could not swim", but the act "Tom swam" spans only
    // the verb, 4 to 8. The lost watch is found through "He", and its use in the next passage
    // makes the pair. Excerpts take in neighbouring sentences, so the places and objects pairs
    // quote passage 3 differently.
    const std::vector<std::string> expected = {
        R"({"reader":"people","words":46,"chapters":1})",
        R"({"reader":"people","name":"Tom","gender":"male"})",
        R"({"reader":"deaths","act":0,"name":"Tom","verb":"said","qualifier":{"title":"","words":[]},"kind":"tag",)"
        R"("chapter":0,"passage":0,"start":16,"end":24})",
        R"({"reader":"limits","limit":0,"person":"Tom","skills":["swim"],"text":"Tom could not swim","kind":"named",)"
        R"("chapter":0,"passage":1,"start":0,"end":18})",
        R"({"reader":"limits","act":0,"person":"Tom","skill":"swim","text":"Tom swam","kind":"named","chapter":0,)"
        R"("passage":4,"start":4,"end":8})",
        R"({"reader":"limits","pair":[0,0],"subject":"Tom","kind":"can't swim",)"
        R"("excerptA":"Tom could not swim. He was afraid of the water.","excerptB":"Tom swam across the bay."})",
        R"({"reader":"places","hit":0,"person":"Tom","place":"Oakford","kind":"copula","chapter":0,"passage":2,)"
        R"("start":11,"end":18})",
        R"({"reader":"places","hit":1,"person":"Tom","place":"Millbrook","kind":"copula","chapter":0,"passage":3,)"
        R"("start":11,"end":20})",
        R"({"reader":"places","pair":[0,1],"subject":"Tom","kind":"place","excerptA":"Tom was at Oakford. He lost his watch.",)"
        R"("excerptB":"He lost his watch. Tom was at Millbrook. Tom wound his watch."})",
        R"({"reader":"objects","hit":0,"person":"Tom","thing":"watch","role":"gone","kind":"pron_act","chapter":0,)"
        R"("passage":2,"start":32,"end":37,"loss":"L"})",
        R"({"reader":"objects","hit":1,"person":"Tom","thing":"watch","role":"use","kind":"use","chapter":0,)"
        R"("passage":3,"start":36,"end":41,"loss":null})",
        R"({"reader":"objects","pair":[0,1],"subject":"Tom","kind":"watch","excerptA":"Tom was at Oakford. He lost his watch.",)"
        R"("excerptB":"Tom was at Millbrook. Tom wound his watch.","recovery":false})",
    };
    EXPECT_EQ(lines, expected);
}

TEST(ReadersCommand, UsageAndUnreadableFile)
{
    EXPECT_EQ(run_dev("readers").status, 2);
    // Only failure is required here; the exact status 2 is pinned just for the call without a
    // path.
    EXPECT_NE(run_dev("readers /nonexistent/project.json").status, 0);
}

}
