#include "../store/session_fixture.hpp"

#include "app/app_state.hpp"
#include "app/project_title.hpp"
#include "core/progress.hpp"
#include "store/autosave.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::app;

namespace {

class ProgressSummaryTest : public test::SessionTest { };

}

// The sidebar's and the status bar's figures for today are the project's ledger: words typed count
// there once a save has merged them, not while they wait unsaved.
TEST_F(ProgressSummaryTest, TodaysFiguresAreTheSavedLedger)
{
    AppState state;
    state.store = std::move(store);
    auto summary = writing_progress_summary(state);
    ASSERT_TRUE(summary);
    const std::int64_t saved_before = summary->today.net;

    ASSERT_TRUE(store::apply_project_command(*state.store, write_text("Reeds along the dyke bent low"), "doc:" + file_id));
    ASSERT_FALSE(state.store->pending_progress.empty()) << "the typing waits to be merged";
    summary = writing_progress_summary(state);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->today.net, saved_before) << "unsaved words are not yet today's";

    ASSERT_TRUE(store::save_project_checked(*state.store));
    ASSERT_TRUE(state.store->pending_progress.empty());
    summary = writing_progress_summary(state);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->today.net, saved_before + 6) << "the save brings them into the ledger";
    store = std::move(*state.store);
}
