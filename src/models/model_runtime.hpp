#pragma once

// The process's one ONNX Runtime environment, and the model sessions run on it.

#include "models/ort_api.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::models {

// The process's one ONNX Runtime environment with the function table it came from. Neither is
// ever released: the runtime allows one environment per process, and the library stays loaded.
struct ModelRuntime {
    const ort::Api* api = nullptr;
    ort::OrtEnv* env = nullptr;
};

using RuntimeHandle = std::shared_ptr<ModelRuntime>;

// The name the environment is created with.
inline constexpr std::string_view RUNTIME_ENVIRONMENT_NAME = "mirefold-checkers";

// The process-wide environment, made on the first successful call from the library at `library`
// and shared by every later one whatever path it gives. With an expected digest, the library file
// is read once, and what loads is a sealed copy of exactly the bytes that were hashed, refused when
// they differ; a link at the path's last component, or anything but a regular file, is refused
// too. The path is made absolute first,
// so no folder is ever searched. Failures to load give "The ONNX Runtime library could not load
// ({})." with the reason; a failure to create the environment gives the runtime's own text.
[[nodiscard]] Result<RuntimeHandle> load_runtime(const std::filesystem::path& library,
    const std::optional<std::string>& expected_sha256);

// Whether the runtime's version text "1.M" or "1.M.P" is at least 1.`minimum`.
bool runtime_version_supported(std::string_view version, std::uint32_t minimum);

struct SessionRelease {
    const ort::Api* api = nullptr;
    void operator()(ort::OrtSession* session) const { api->ReleaseSession(session); }
};

// One model's session; holds a share of the environment, which must outlive it.
struct ModelSession {
    RuntimeHandle runtime;
    std::unique_ptr<ort::OrtSession, SessionRelease> session;
};

// A session from a model file with only the intra-op thread count set. Failures give the runtime's
// text.
[[nodiscard]] Result<ModelSession> create_model_session(const RuntimeHandle& runtime,
    const std::filesystem::path& model, unsigned threads);

// The same from a model's bytes in memory, which the session no longer needs once it is made.
[[nodiscard]] Result<ModelSession> create_model_session_from_bytes(const RuntimeHandle& runtime,
    std::string_view model, unsigned threads);

// How a model declares one of its outputs.
struct OutputDeclaration {
    std::string name;
    bool is_tensor = false;
    // For tensors: the declared dimensions, with -1 where a dimension is dynamic.
    std::vector<std::int64_t> dimensions;
};

[[nodiscard]] Result<std::vector<std::string>> session_input_names(const ModelSession& session);
[[nodiscard]] Result<std::vector<OutputDeclaration>> session_outputs(const ModelSession& session);

// One 64-bit integer input of shape [1, n].
struct ModelInput {
    std::string name;
    std::vector<std::int64_t> values;
};

// One output as a run produced it; `floats` is filled only for 32-bit float tensors.
struct ModelOutput {
    ort::ElementType element_type = ort::ElementType::Undefined;
    std::vector<std::int64_t> shape;
    std::vector<float> floats;
};

// Runs the session once with the inputs by name and reads the one named output. Failures give
// the runtime's text.
[[nodiscard]] Result<ModelOutput> run_model(const ModelSession& session, const std::vector<ModelInput>& inputs,
    const std::string& output_name);

// Widens the tokenizer's unsigned 32-bit values for a model input.
std::vector<std::int64_t> widen_token_values(const std::vector<std::uint32_t>& values);

}
