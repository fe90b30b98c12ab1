// The continuity check of a generated 200k-word project with the tiny test pack, its score caches
// cold, beside the same check without a pack; ratio: the first over the second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "models/pack_files.hpp"
#include "models/pack_runtime.hpp"
#include "continuity/scan/continuity_worker.hpp"
#include "gen_project.hpp"
#include "paired_timing.hpp"
#include "store/atomic_write.hpp"

using namespace mirefold;
using namespace mirefold::continuity;

namespace {

const std::filesystem::path PACK_DIR = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "continuity_pack" / "pack";

const core::Project& generated_project()
{
    // Built on the first call and held by a reference to a heap object that is never deleted, so
    // later calls share one project and no destructor runs at exit.
    static const core::Project& project = *new const core::Project(*gen::gen_project(200'000, 1));
    return project;
}

// The fixture pack as current: its recorded digests, each file at its size on disk.
const models::PackManifest& tiny_pack_manifest()
{
    // The manifest's lambda iterates over these digests, so this static has to be initialized
    // before the next one.
    static const models::PackChecksums& digests = *new const models::PackChecksums(models::read_pack_checksums(PACK_DIR));
    static const models::PackManifest& manifest = *new const models::PackManifest([] {
        models::PackManifest out;
        out.id = "tiny";
        out.display_name = "tiny pack";
        for (const auto& [name, digest] : digests)
            out.files.push_back({name, digest, std::filesystem::file_size(PACK_DIR / name)});
        return out;
    }());
    return manifest;
}

// A runtime as a new session starts it: nothing loaded, every score cache empty.
models::PackRuntimeHandle cold_pack()
{
    // The runtime is handed the manifest's address, which stays valid because the manifest is a
    // static that is never freed.
    models::PackRuntime runtime = models::new_pack_runtime({PACK_DIR, &tiny_pack_manifest()}, 1);
    runtime.checker_models.runtime_path = std::filesystem::path(MIREFOLD_ORT_LIBRARY);
    runtime.checker_models.threads = 1;
    runtime.checker_models.write = store::write_file_atomic;
    return std::make_shared<models::SharedPackRuntime>(std::move(runtime));
}

ContinuityRequest request_with(models::PackRuntimeHandle pack)
{
    ContinuityRequest request;
    request.request_id = 1;
    // Assigned from the shared project on every request. Both sides of the comparison go through
    // here, so the cost falls on each alike.
    request.project_copy = generated_project();
    request.cancel = new_cancel_token();
    request.pack_handle = std::move(pack);
    request.scan_preferences.enabled = true;
    return request;
}

std::size_t check(models::PackRuntimeHandle pack, benchmark::State& state)
{
    const ContinuityRequest request = request_with(std::move(pack));
    // A new worker state for each call keeps anything one check stores in it from helping the
    // next.
    WorkerState fresh;
    const ContinuityOutcome outcome = check_request(request, fresh);
    // get_if gives null when the outcome holds another alternative than a finished scan; the
    // benchmark is then marked as failed and the count is 0.
    const auto* result = std::get_if<ScanResult>(&outcome.outcome);
    if (!result) {
        state.SkipWithError("the check did not complete");
        return 0;
    }
    return result->findings.size();
}

// The project is generated before the paired run, so that its one-time cost does not land in the
// first callable. Each call of the first callable builds its own runtime through cold_pack, while
// the second passes a null handle.
void BM_ContinuityCheckWithTinyPack200k(benchmark::State& state)
{
    (void)generated_project();
    std::size_t with_pack = 0;
    std::size_t without_pack = 0;
    mirefold::bench::run_against(
        state, [&] { with_pack = check(cold_pack(), state); }, [&] { without_pack = check(nullptr, state); },
        "with_pack_ms", "without_pack_ms");
    // Each call overwrites the two counts, so the counters show the last check of each kind.
    state.counters["findings_with_pack"] = static_cast<double>(with_pack);
    state.counters["findings_without_pack"] = static_cast<double>(without_pack);
}
BENCHMARK(BM_ContinuityCheckWithTinyPack200k)->Unit(benchmark::kMillisecond)->Iterations(3);

}

BENCHMARK_MAIN();
