#include "../store/session_fixture.hpp"

#include "app/startup.hpp"
#include "store/legacy_import.hpp"

#include <fstream>

using namespace mirefold;
using namespace mirefold::app;

namespace {

class EarlierEditionTest : public test::SessionTest {
protected:
    std::filesystem::path marker(std::string_view name) const { return root / name; }
    bool all_markers() const
    {
        for (auto name : { store::PREVIOUS_VERSION_MARKER, store::PREVIOUS_RESEARCH_MARKER, store::PREVIOUS_REVIEWS_MARKER })
            if (!std::filesystem::is_regular_file(marker(name)))
                return false;
        return true;
    }
    // A profile whose one database cannot be read: its log file is a folder.
    std::filesystem::path broken_profile() const
    {
        auto profile = tmp.path() / "EBWebView" / "Default";
        std::filesystem::create_directories(profile / "IndexedDB" / "https_mirefold.localhost_0.indexeddb.leveldb" / "000003.log");
        return profile;
    }
};

}

TEST_F(EarlierEditionTest, NothingFoundStillWritesTheMarkersAndShowsNothing)
{
    auto outcome = bring_over_earlier_edition(store, std::nullopt);
    EXPECT_FALSE(outcome.notice);
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(outcome.settings);
    ASSERT_TRUE(all_markers());
    std::string stamp = test::read_bytes(marker(store::PREVIOUS_VERSION_MARKER));
    EXPECT_EQ(stamp.size(), 24u);
    EXPECT_EQ(stamp.back(), 'Z');
}

TEST_F(EarlierEditionTest, UnreadableDataIsReportedOnceAndNotRetried)
{
    auto profile = broken_profile();
    auto outcome = bring_over_earlier_edition(store, profile);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->starts_with("Projects from the previous version could not be read: ")) << *outcome.error;
    EXPECT_TRUE(all_markers());

    auto again = bring_over_earlier_edition(store, profile);
    EXPECT_FALSE(again.error) << "with every marker present the earlier data is not read again";
}

namespace {

const auto TEST_PROGRAM_LOADED = std::chrono::steady_clock::now();

}

// The process's age counts from the kernel's start of it, so it is at least the time since this
// program's own statics were set up, and at most that plus the loading before them and a tick.
TEST(ProcessAge, CountsFromTheProcessStart)
{
    auto age = seconds_since_process_start();
    double since_loaded = std::chrono::duration<double>(std::chrono::steady_clock::now() - TEST_PROGRAM_LOADED).count();
    ASSERT_TRUE(age);
    EXPECT_GE(*age + 0.001, since_loaded);
    EXPECT_LT(*age, since_loaded + 30.0);
    EXPECT_EQ(first_frame_line(0.1834, 0.15), "first frame shown at 0.183s, 0.150s of processor time\n");
}
