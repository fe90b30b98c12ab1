#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/dev_run.hpp"
#include "core/json_parse.hpp"
#include "models/model_test_support.hpp"

namespace {

using mirefold::core::testing::lines_of;
using mirefold::models::testing::TestPack;
using mirefold::models::testing::put_file;

using mirefold::models::testing::Scratch;
using mirefold::models::testing::fixture_bytes;

const std::filesystem::path PACK_FIXTURES = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "continuity_pack";

// The command takes the runtime library from ORT_DYLIB_PATH, as a developer's shell would give it.
std::string run_with_runtime(const std::string& arguments, int& status)
{
    setenv("ORT_DYLIB_PATH", MIREFOLD_ORT_LIBRARY, 1);
    const auto run = mirefold::core::testing::run_dev("continuity '" + std::string(MIREFOLD_FIXTURES_DIR) +
                                                      "/continuity/readers_project.json' " + arguments);
    status = run.status;
    return run.out;
}

// A pack with the years and weekdays checkers: those two networks are offered and answer their one
// pair each; life and death is never offered, the others are not installed.
TEST(ContinuityPackCommand, OneLinePerNetworkBeforeTheCounters)
{
    TestPack pack;
    pack.add_root_checker();
    pack.add_checker(mirefold::models::YEAR_CHECKER);
    pack.add_checker(mirefold::models::DAY_CHECKER);
    put_file(pack.tmp.path / "manifest.json", pack.manifest_json());
    int status = -1;
    const std::string out = run_with_runtime("--pack '" + pack.models.pack.folder.string() + "' --manifest '" +
                                                 (pack.tmp.path / "manifest.json").string() + "'",
                                             status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<std::string> lines = lines_of(out);
    ASSERT_GE(lines.size(), 11u);
    const std::vector<std::string> networks(lines.end() - 11, lines.end() - 1);
    std::size_t kept = 0;
    const char* names[] = {"EyeAndHair", "Ages", "Places", "Weekdays", "Years", "Knowledge", "NamesAndRelations",
                           "LifeAndDeath", "StatedLimits", "Objects"};
    for (std::size_t i = 0; i < networks.size(); ++i) {
        SCOPED_TRACE(networks[i]);
        const std::string name = names[i];
        const auto answered = [&](int findings) {
            return R"({"network":")" + name + R"(","answered":true,"pairs_sent":1,"findings_kept":)" +
                   std::to_string(findings) + R"(,"message":null})";
        };
        if (name == "Years" || name == "Weekdays") {
            EXPECT_TRUE(networks[i] == answered(0) || networks[i] == answered(1));
            kept += networks[i] == answered(1);
        } else {
            EXPECT_EQ(networks[i], R"({"network":")" + name + R"(","answered":false,"message":null})");
        }
    }
    std::size_t scored = 0;
    for (std::size_t i = 0; i + 11 < lines.size(); ++i)
        scored += lines[i].find(R"("model":{"conflict":)") != std::string::npos;
    EXPECT_EQ(scored, kept);
    EXPECT_NE(lines.back().find("\"sourcesOffered\""), std::string::npos);
}

TEST(ContinuityPackCommand, AManifestNeedsAPack)
{
    int status = -1;
    run_with_runtime("--manifest x.json", status);
    EXPECT_EQ(status, 2);
    run_with_runtime("--pack", status);
    EXPECT_EQ(status, 2);
}

mirefold::core::testing::DevRun run_tiny_pack_check(const std::string& pack, const std::string& manifest)
{
    setenv("ORT_DYLIB_PATH", MIREFOLD_ORT_LIBRARY, 1);
    return mirefold::core::testing::run_dev("continuity '" + (PACK_FIXTURES / "project.json").string() + "' --pack '" +
                                            pack + "' --manifest '" + manifest + "'");
}

// A copy of the tiny pack, without the files under `left_out` when given: checking a pack records
// its files' identities in its checksum list, which must not touch the committed fixture.
std::filesystem::path copy_tiny_pack(const Scratch& tmp, const std::string& left_out = {})
{
    const auto pack = tmp.path / "pack";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PACK_FIXTURES / "pack")) {
        const auto name = std::filesystem::relative(entry.path(), PACK_FIXTURES / "pack");
        if (entry.is_regular_file() && (left_out.empty() || *name.begin() != left_out))
            mirefold::models::testing::put_file(pack / name, fixture_bytes(entry.path()));
    }
    return pack;
}

// The tiny pack scores a pair by its words alone: "softly" once gives about 0.576, which only the
// networks deciding at 0.5 keep, "plainly" gives over 0.98, which every network keeps, and a pair
// with neither gives 1/3. Each offered network meets one of each.
TEST(ContinuityPackCommand, TinyPackKeepsWhatEachNetworksThresholdAllows)
{
    Scratch tmp;
    const std::string pack = copy_tiny_pack(tmp).string();
    const std::string manifest = (PACK_FIXTURES / "manifest.json").string();
    const auto run = run_tiny_pack_check(pack, manifest);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, fixture_bytes(PACK_FIXTURES / "expected.jsonl"));
}

// The same pack with neither the ages checker's files nor their manifest lines: the ages network
// is not offered, so its findings are gone and it stays unanswered; every other line is as before.
TEST(ContinuityPackCommand, APackWithoutTheAgesCheckerLeavesAgesUnanswered)
{
    Scratch tmp;
    const auto pack = copy_tiny_pack(tmp, "ages");
    auto listed = mirefold::core::parse_json_text(fixture_bytes(PACK_FIXTURES / "manifest.json"));
    ASSERT_TRUE(listed);
    mirefold::core::Json kept = mirefold::core::Json::array();
    for (const mirefold::core::Json& listed_file : *listed)
        if (!listed_file.value("name", std::string()).starts_with("ages/"))
            kept.push_back(listed_file);
    ASSERT_EQ(kept.size() + 2, listed->size());
    mirefold::models::testing::put_file(tmp.path / "manifest.json", kept.dump());

    const auto run = run_tiny_pack_check(pack.string(), (tmp.path / "manifest.json").string());
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, fixture_bytes(PACK_FIXTURES / "expected_without_ages.jsonl"));
}

}
