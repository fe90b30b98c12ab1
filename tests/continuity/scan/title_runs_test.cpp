#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <variant>

#include "storyreaders/corpus_paragraphs.hpp"
#include "continuity/scan/continuity_worker.hpp"
#include "models/model_test_support.hpp"
#include "../scan_fixture.hpp"

namespace mirefold::continuity {
namespace {

// Processor time of the whole process: a busy machine does not stretch it, and the pack's model
// threads count too.
double process_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

ContinuityRequest one_paragraph_request(std::string paragraph, models::PackRuntimeHandle pack)
{
    ContinuityRequest request;
    request.request_id = 1;
    request.project_copy = testing::project_with({testing::file("f1", "One", {testing::block("b1", std::move(paragraph))})});
    request.cancel = new_cancel_token();
    request.pack_handle = std::move(pack);
    request.scan_preferences.enabled = true;
    return request;
}

models::PackRuntimeHandle every_checker_pack(models::testing::TestPack& pack)
{
    pack.add_root_checker();
    for (const auto* files : {&models::LINKER_CHECKER, &models::RELATION_CHECKER, &models::AGE_CHECKER,
                              &models::PLACE_CHECKER, &models::DAY_CHECKER, &models::YEAR_CHECKER,
                              &models::KNOWLEDGE_CHECKER, &models::DEATH_CHECKER, &models::LIMIT_CHECKER,
                              &models::OBJECT_CHECKER})
        pack.add_checker(*files);
    models::PackRuntime runtime;
    runtime.checker_models = std::move(pack.models);
    return std::make_shared<models::SharedPackRuntime>(std::move(runtime));
}

// A paragraph of 48 KB made only of titles used to be split by reading the whole sentence so far at
// every full stop, which joins them all into one: 4 s without a pack and near 10 s with one. Split
// in linear time it takes a few hundredths of a second; the bounds leave room for a sanitizer build.
TEST(TitleRuns, AParagraphOfTitlesIsCheckedInLinearTime)
{
    models::testing::TestPack files;
    const models::PackRuntimeHandle pack = every_checker_pack(files);
    {
        // The models load on first use; that is not what is measured.
        WorkerState warm;
        ASSERT_TRUE(std::holds_alternative<ScanResult>(
            check_request(one_paragraph_request("Mr. Grey was at Oakford.", pack), warm).outcome));
    }
    for (const char* run : {"Mr. ", "Dr. St. "}) {
        const std::string paragraph = storyreaders::testing::repeated_to(run, 48 * 1024);
        for (const bool with_pack : {false, true}) {
            SCOPED_TRACE(::testing::Message() << run << (with_pack ? "with the pack" : "without a pack"));
            WorkerState state;
            const double start = process_cpu_seconds();
            const ContinuityOutcome outcome =
                check_request(one_paragraph_request(paragraph, with_pack ? pack : nullptr), state);
            const double seconds = process_cpu_seconds() - start;
            ASSERT_TRUE(std::holds_alternative<ScanResult>(outcome.outcome));
            EXPECT_EQ(std::get<ScanResult>(outcome.outcome).sources_checked, 1u);
            EXPECT_LT(seconds, with_pack ? 1.0 : 0.5);
        }
    }
}

}
}
