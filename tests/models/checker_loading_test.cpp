#include "models/checker_models.hpp"
#include "models/scorer.hpp"

#include "model_test_support.hpp"
#include "platform/process.hpp"
#include "platform/verified_library.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace mirefold::models {
namespace {

using namespace testing;

Result<CheckerModel> load_with_labels(const std::string& labels)
{
    TestPack pack;
    pack.add_root_checker(labels);
    auto runtime = ensure_runtime(pack.models);
    if (!runtime)
        return fail(runtime.error());
    const auto path = [&](std::string_view name) { return pack_file_path(pack.models.pack, name); };
    return load_checker_model(*runtime, path(COLOUR_CHECKER.model), path(PACK_TOKENIZER_FILE),
        path(COLOUR_CHECKER.labels), JUDGE_LABELS, 1);
}

TEST(CheckerLoading, LabelsFileFaultsGiveTheirSentences)
{
    struct Case {
        std::string name;
        std::string labels;
        std::string error;
    };
    const std::string swapped_inputs =
        R"({"labels":["conflict","explained","no_conflict"],"inputs":["attention_mask","input_ids"],"max_len":64,"temperature":1,"threshold":0.5})";
    const std::string no_max_len =
        R"({"labels":["conflict","explained","no_conflict"],"inputs":["input_ids","attention_mask"],"temperature":1,"threshold":0.5})";
    const Case cases[] = {
        { "labels in another order", labels_json("1", "0.5", "64", R"(["explained","conflict","no_conflict"])"),
            std::string(PACK_MISMATCH) },
        { "inputs swapped", swapped_inputs, std::string(PACK_MISMATCH) },
        { "no max_len", no_max_len, "labels.json has no max_len" },
        { "threshold as a string", labels_json("1", "\"0.5\""), "labels.json has no threshold" },
        { "temperature 0", labels_json("0"), std::string(PACK_MISMATCH) },
        { "temperature negative", labels_json("-1"), std::string(PACK_MISMATCH) },
        { "temperature that narrows to infinity", labels_json("1e300"), std::string(PACK_MISMATCH) },
        { "temperature that narrows to 0", labels_json("1e-300"), std::string(PACK_MISMATCH) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = load_with_labels(c.labels);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), c.error);
    }
}

TEST(CheckerLoading, MaxLenDropsItsFraction)
{
    struct Case {
        std::string_view max_len;
        std::size_t limit;
    };
    const Case cases[] = { { "256.9", 256 }, { "-3", 0 }, { "1e30", std::numeric_limits<std::size_t>::max() } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_len);
        auto loaded = load_with_labels(labels_json("1", "0.5", c.max_len));
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(loaded->tokenizer->truncation(), c.limit);
    }
}

TEST(CheckerLoading, ALongPairIsCutToMaxLen)
{
    TestPack pack;
    pack.add_root_checker(labels_json("1", "0.5", "16"));
    // Far more markers than fit: only those within 16 tokens count, so the run never fails.
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "one ";
    const std::vector<ScorerPair> pairs { { "Anna", "eyes", "x", many } };
    auto scored = score_colour_pairs(pack.models, pairs);
    ASSERT_TRUE(scored) << scored.error();
    // "anna | eyes | [UNK]" holds 5 tokens, under half of the 13 left after the 3 special tokens,
    // so it stays whole and the second text keeps 8 markers: logits (8, 0, 0).
    const float e8 = std::exp(8.0F);
    EXPECT_NEAR(scored->scores[0][0], e8 / (e8 + 2.0F), 1e-6);
}

TEST(EnsureRuntime, APartialDownloadIsNotInstalled)
{
    TestPack pack;
    pack.add_root_checker();
    pack.list("ages/model.fp16-weights.onnx", "not downloaded yet");
    put_file(part_file_path(pack_file_path(pack.models.pack, "ages/model.fp16-weights.onnx")), "not");
    auto runtime = ensure_runtime(pack.models);
    ASSERT_FALSE(runtime);
    EXPECT_EQ(runtime.error(), PACK_NOT_INSTALLED);
    EXPECT_FALSE(pack.models.runtime);
}

TEST(EnsureRuntime, FilesWithoutDigestsAreHashedAndRecordedFirst)
{
    TestPack pack;
    pack.add_root_checker();
    pack.add("ages/labels.json", "right size");
    // Same size, other bytes: counted current until hashed.
    put_file(pack_file_path(pack.models.pack, "ages/labels.json"), "wrong size");
    ASSERT_TRUE(pack_is_current(pack.models.pack));
    auto runtime = ensure_runtime(pack.models);
    ASSERT_FALSE(runtime);
    EXPECT_EQ(runtime.error(), PACK_NOT_INSTALLED);
    const PackChecksums recorded = read_pack_checksums(pack.models.pack.folder);
    EXPECT_EQ(recorded.size(), 4u) << "every present file is recorded, matching or not";
    EXPECT_EQ(recorded.at("ages/labels.json"), platform::sha256_hex("wrong size"));
}

TEST(EnsureRuntime, TheRuntimeOutlivesUnloading)
{
    TestPack pack;
    pack.add_root_checker();
    const std::vector<ScorerPair> pairs { { "Anna", "eyes", "one", "b" } };
    ASSERT_TRUE(score_colour_pairs(pack.models, pairs));
    const auto runtime = pack.models.runtime;
    unload_checker_models(pack.models);
    EXPECT_EQ(pack.models.runtime, runtime);
    // Another library path is never loaded once the process has its environment.
    pack.models.runtime_path = pack.tmp.path / "no such library.so";
    ASSERT_TRUE(score_colour_pairs(pack.models, pairs));
    TestPack other;
    other.add_root_checker();
    other.models.runtime_path = pack.tmp.path / "no such library.so";
    auto shared = ensure_runtime(other.models);
    ASSERT_TRUE(shared) << shared.error();
    EXPECT_EQ(*shared, runtime);
}

TEST(RuntimeVersion, OnlyOneDotAtLeastTheInterfaceVersion)
{
    struct Case {
        std::string_view version;
        bool supported;
    };
    const Case cases[] = { { "1.30.0", true }, { "1.16", true }, { "1.15.1", false }, { "2.16.0", false },
        { "1.x", false }, { "1.16rc", false }, { "", false } };
    for (const Case& c : cases)
        EXPECT_EQ(runtime_version_supported(c.version, 16), c.supported) << c.version;
}

// The process-wide environment can be made once, so what must happen before it exists runs in a
// fresh process: this test program again, running only the current test, in which the numbered
// scenario runs and exits 0 when every check held, else 1 with the first failure on stderr.
constexpr const char* SCENARIO_VARIABLE = "MIREFOLD_FRESH_SCENARIO";

[[noreturn]] void finish(const std::string& failure)
{
    if (!failure.empty())
        std::fprintf(stderr, "%s\n", failure.c_str());
    std::fflush(stderr);
    std::_Exit(failure.empty() ? 0 : 1);
}

void expect_in_fresh_process(int number, const std::function<std::string()>& scenario)
{
    if (const char* running = std::getenv(SCENARIO_VARIABLE)) {
        if (std::to_string(number) == running)
            finish(scenario());
        return;
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    ASSERT_EQ(setenv(SCENARIO_VARIABLE, std::to_string(number).c_str(), 1), 0);
    auto child = platform::ChildProcess::spawn({ "/proc/self/exe", filter });
    unsetenv(SCENARIO_VARIABLE);
    ASSERT_TRUE(child) << child.error().text;
    auto ended = child->wait_for(std::chrono::minutes(3));
    ASSERT_TRUE(ended && *ended) << "the scenario did not end";
    EXPECT_EQ(**ended, 0) << "scenario " << number << ": " << child->error_output();
}

// A copy of the real runtime library with one byte of its version text changed: the same size,
// still a library that would load.
std::string tampered_runtime()
{
    std::string bytes = fixture_bytes(ORT_LIBRARY);
    const auto at = bytes.find("1.30.0");
    if (at != std::string::npos)
        bytes[at + 5] = '1';
    return bytes;
}

bool is_mapped(const fs::path& library)
{
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

std::string tampered_library_refused(bool forge_recorded_digest, std::string_view expected)
{
    TestPack pack;
    pack.add_root_checker();
    const std::string real = fixture_bytes(ORT_LIBRARY);
    pack.list(RUNTIME_LIBRARY_FILE, real);
    const std::string other = tampered_runtime();
    const fs::path library = pack_file_path(pack.models.pack, RUNTIME_LIBRARY_FILE);
    put_file(library, other);
    // A forged record names the tampered file's identity too, so that it is trusted as it stands.
    if (forge_recorded_digest)
        (void)record_pack_checksum(pack.models.pack.folder, RUNTIME_LIBRARY_FILE, platform::sha256_hex(real),
            atomic_writer(), hashed_identity(platform::file_identity(library).value()));
    pack.models.runtime_path.reset();
    auto runtime = ensure_runtime(pack.models);
    if (other.size() != real.size() || other == real)
        return "the tampered copy is not a same-sized other file";
    if (runtime)
        return "the tampered library loaded";
    if (runtime.error() != expected)
        return "unexpected text: " + runtime.error();
    if (is_mapped(library))
        return "the tampered library was mapped";
    return "";
}

TEST(FreshProcess, ASameSizedRuntimeOfOtherBytesIsNeverLoaded)
{
    expect_in_fresh_process(1, [] { return tampered_library_refused(false, PACK_NOT_INSTALLED); });
    expect_in_fresh_process(2, [] {
        return tampered_library_refused(true,
            "The ONNX Runtime library could not load (the file's checksum does not match the pack).");
    });
}

// Whether the process's memory map holds a line with `text`.
bool memory_map_holds(std::string_view text)
{
    auto maps = platform::read_file_capped("/proc/self/maps", std::size_t(64) << 20);
    return maps && maps->find(text) != std::string::npos;
}

TEST(FreshProcess, ThePacksOwnRuntimeLoadsWhenItsDigestMatches)
{
    expect_in_fresh_process(1, [] {
        TestPack pack;
        pack.add_root_checker();
        pack.add(RUNTIME_LIBRARY_FILE, fixture_bytes(ORT_LIBRARY));
        pack.models.runtime_path.reset();
        const std::vector<ScorerPair> pairs { { "Anna", "eyes", "one one", "b" } };
        auto scored = score_colour_pairs(pack.models, pairs);
        if (!scored)
            return scored.error();
        // What runs is the sealed copy of the bytes that were hashed, not the file at the path.
        if (!memory_map_holds("memfd:" + std::string(platform::VERIFIED_LIBRARY_COPY_NAME)))
            return std::string("the runtime was not loaded from its checked copy");
        if (memory_map_holds(pack_file_path(pack.models.pack, RUNTIME_LIBRARY_FILE).string()))
            return std::string("the library was mapped from its path");
        return std::string();
    });
}

// Another library, swapped in for the runtime between its check and its load, whose constructor
// leaves a marker file: what it does once it runs is anyone's, so it must never run at all.
const fs::path SUBSTITUTE_LIBRARY = MIREFOLD_SUBSTITUTE_LIBRARY;

struct SwapScene {
    Scratch tmp;
    fs::path library = tmp.path / "onnxruntime.dll";
    fs::path substitute = tmp.path / "substitute.so";
    fs::path marker = tmp.path / "substitute ran";
    std::string genuine = fixture_bytes(ORT_LIBRARY);
    std::atomic<bool> loaded { false };

    SwapScene()
    {
        put_file(substitute, fixture_bytes(SUBSTITUTE_LIBRARY));
        ::setenv("MIREFOLD_SUBSTITUTE_MARKER", marker.c_str(), 1);
    }

    Result<RuntimeHandle> load()
    {
        auto runtime = load_runtime(library, platform::sha256_hex(genuine));
        loaded = true;
        return runtime;
    }

    std::string substitute_ran() const
    {
        return regular_file_size(marker) ? "the substitute library's code ran" : "";
    }
};

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A pipe at the library's path serves the genuine bytes to whoever reads it first, and before that
// reader sees the end, the substitute is renamed into the path: a second open of the path gets it.
std::string pipe_then_rename_runs_no_substitute()
{
    SwapScene scene;
    if (::mkfifo(scene.library.c_str(), 0600) != 0)
        return "no pipe could be made";
    std::signal(SIGPIPE, SIG_IGN);
    std::thread feeder([&] {
        platform::UniqueFd pipe;
        // Opened only once a reader has the pipe open, which the loader may never do.
        while (!pipe && !scene.loaded) {
            pipe = platform::UniqueFd(::open(scene.library.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            if (!pipe)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!pipe)
            return;
        (void)::fcntl(pipe.get(), F_SETFL, 0);
        (void)write_all(pipe.get(), scene.genuine);
        (void)::rename(scene.substitute.c_str(), scene.library.c_str());
    });
    auto runtime = scene.load();
    feeder.join();
    if (auto ran = scene.substitute_ran(); !ran.empty())
        return ran;
    if (runtime)
        return "a runtime loaded from a pipe";
    const std::string want = "The ONNX Runtime library could not load (it is not a regular file).";
    return runtime.error() == want ? "" : "unexpected text: " + runtime.error();
}

// The substitute is renamed into the path the moment the library file is first opened, as a watcher
// of the folder could: the genuine bytes are being read then, and a second open gets the substitute.
std::string rename_at_first_open_runs_no_substitute()
{
    SwapScene scene;
    put_file(scene.library, scene.genuine);
    const platform::UniqueFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!watch || ::inotify_add_watch(watch.get(), scene.library.c_str(), IN_OPEN) < 0)
        return "no watch could be set";
    std::atomic<bool> swapped { false };
    std::thread watcher([&] {
        pollfd wait { watch.get(), POLLIN, 0 };
        while (!scene.loaded) {
            if (::poll(&wait, 1, 10) == 1) {
                swapped = ::rename(scene.substitute.c_str(), scene.library.c_str()) == 0;
                return;
            }
        }
    });
    auto runtime = scene.load();
    watcher.join();
    if (auto ran = scene.substitute_ran(); !ran.empty())
        return ran;
    if (!swapped)
        return "the library was never opened by its path";
    if (!runtime)
        return "the genuine library did not load: " + runtime.error();
    return "";
}

TEST(FreshProcess, ALibrarySwappedInBetweenTheCheckAndTheLoadNeverRuns)
{
    expect_in_fresh_process(1, pipe_then_rename_runs_no_substitute);
    expect_in_fresh_process(2, rename_at_first_open_runs_no_substitute);
}

std::string load_failure(const fs::path& library, const std::string& expected)
{
    auto runtime = load_runtime(library, std::nullopt);
    if (runtime)
        return "it loaded";
    return runtime.error() == expected ? "" : "unexpected text: " + runtime.error();
}

TEST(FreshProcess, ALibraryThatIsNoRuntimeIsRefusedWithTheReason)
{
    Scratch tmp;
    const fs::path missing = tmp.path / "missing.so";
    expect_in_fresh_process(1, [&] {
        const std::string reason = dlopen(missing.c_str(), RTLD_NOW) ? "" : dlerror();
        return load_failure(missing, "The ONNX Runtime library could not load (" + reason + ").");
    });
    // A real library without the runtime's entry point.
    expect_in_fresh_process(2, [] {
        Dl_info info {};
        if (!dladdr(reinterpret_cast<void*>(&std::printf), &info))
            return std::string("no library holds printf");
        return load_failure(info.dli_fname, "The ONNX Runtime library could not load (it has no OrtGetApiBase).");
    });
}

}
}
