/*
 * Loads the ONNX Runtime library through its C interface and runs models with it. load_runtime
 * opens the library once per process and makes one shared environment; sessions are created from
 * that environment and hold a share of it. With a session in hand, callers can list its inputs and
 * outputs or pass token values to run_model, which gives back one named output. Calls into the
 * runtime that return a status go through `checked`, which turns a failure into a Status carrying
 * the runtime's own message. Objects the runtime hands out are released through its function
 * table, so that table has to outlive them.
 */
#include "models/model_runtime.hpp"

#include "platform/shared_library.hpp"
#include "platform/verified_library.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
// The runtime keeps a few bytes of its own that it never frees, reachable only from its own
// memory, which the leak checker cannot see through; our environment is never released either.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libonnxruntime.so\n";
}
#endif

namespace mirefold::models {

namespace {

using namespace ort;

// What the process has loaded: the library's table once it answered, and the environment once it
// was made. Reached through a pointer that is never freed, so nothing is torn down at exit while
// sessions of other static objects may still exist.
struct RuntimeSlot {
    // Set before `environment`. When the library answered but making the environment failed, this
    // alone is filled, and the next load_runtime call goes straight to CreateEnv without opening
    // the library again.
    const Api* api = nullptr;
    RuntimeHandle environment;
};

// The slot has no lock of its own: load_runtime takes runtime_mutex before reading or writing it,
// and new code touching it must do the same.
RuntimeSlot& runtime_slot()
{
    static auto* slot = new RuntimeSlot();
    return *slot;
}

std::mutex& runtime_mutex()
{
    static auto* m = new std::mutex();
    return *m;
}

// Gives the failures of open_library one common sentence, for example "The ONNX Runtime library
// could not load (it has no OrtGetApiBase)."
std::string could_not_load(std::string_view reason)
{
    return fmt::format("The ONNX Runtime library could not load ({}).", reason);
}

// The runtime's message of a failed call; the status is released.
Status checked(const Api& api, OrtStatus* status)
{
    // The C interface reports success as a null status, so there is nothing to read or release
    // here.
    if (!status)
        return {};
    // The message text belongs to the status, so it is copied into a string before the status is
    // released.
    std::string message = api.GetErrorMessage(status);
    api.ReleaseStatus(status);
    return fail(std::move(message));
}

// The library with an expected digest is loaded from a sealed private copy of the very bytes that
// were hashed, so that nothing put at the path after the check, or served by a pipe to a second
// reader, can run. The developer's own library, named without a digest, is loaded as it stands.
Result<platform::LoadedLibrary> open_checked(const std::filesystem::path& library, const std::optional<std::string>& expected)
{
    if (!expected)
        return platform::LoadedLibrary::open(library.string());
    // The callback receives the digest computed from the file; a failed Status from it refuses the
    // library. An expected digest that is an empty string equals no SHA-256 digest, so it refuses
    // whatever file is there.
    return platform::load_verified_library(library, [&](std::string_view digest) -> Status {
        if (digest != *expected)
            return fail("the file's checksum does not match the pack");
        return {};
    });
}

Result<const Api*> open_library(const std::filesystem::path& library, const std::optional<std::string>& expected)
{
    std::error_code unresolved;
    // A bare file name would send the system loader through its search directories; an absolute
    // path names one particular file. The error_code overload reports failure as a value instead
    // of throwing.
    const std::filesystem::path absolute = std::filesystem::absolute(library, unresolved);
    if (unresolved)
        return fail(could_not_load(unresolved.message()));
    // Never closed: sessions and the environment live until the process ends.
    auto handle = open_checked(absolute, expected);
    if (!handle)
        return fail(could_not_load(handle.error()));
    const ApiBase* (*get_base)() = nullptr;
    // The entry point is called only if the symbol was found, so a library without it and one
    // returning null both end in the same message.
    const ApiBase* base = handle->bind(get_base, "OrtGetApiBase") ? get_base() : nullptr;
    if (!base)
        return fail(could_not_load("it has no OrtGetApiBase"));
    // The version is compared before the function table is requested, so a library that is too old
    // is reported by its version and not merely by a missing interface.
    const char* version = base->GetVersionString();
    if (!version || !runtime_version_supported(version, API_VERSION))
        return fail(could_not_load(fmt::format("version {} is older than 1.{}", version ? version : "unknown",
            API_VERSION)));
    const Api* api = base->GetApi(API_VERSION);
    if (!api)
        return fail(could_not_load(fmt::format("it does not offer interface version {}", API_VERSION)));
    return api;
}

// Owns one type information object and releases it on scope exit, which covers the early returns
// in output_declaration. Copying is disabled because two owners would release the same object
// twice.
class TypeInfo {
public:
    TypeInfo(const Api& api, OrtTypeInfo* info) : m_api(api), m_info(info) {}
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;
    ~TypeInfo() { m_api.ReleaseTypeInfo(m_info); }
    const OrtTypeInfo* get() const { return m_info; }

private:
    const Api& m_api;
    OrtTypeInfo* m_info;
};

// Asks for the number of dimensions first, then fills a vector of that size. A scalar gives an
// empty vector. In the declared type of a model output, a dimension the model leaves open, such as
// the batch size, is reported as -1.
Result<std::vector<std::int64_t>> tensor_dimensions(const Api& api, const OrtTensorTypeAndShapeInfo* info)
{
    std::size_t count = 0;
    MF_TRY_STATUS(checked(api, api.GetDimensionsCount(info, &count)));
    std::vector<std::int64_t> dims(count);
    MF_TRY_STATUS(checked(api, api.GetDimensions(info, dims.data(), dims.size())));
    return dims;
}

// Reads the name and type of one output; `index` must be below the session's output count. An
// output that is not a tensor, such as a sequence or map, comes back with its name and no
// dimensions.
Result<OutputDeclaration> output_declaration(const ModelSession& model, std::size_t index, OrtAllocator* allocator)
{
    const Api& api = *model.runtime->api;
    OutputDeclaration out;
    char* name = nullptr;
    MF_TRY_STATUS(checked(api, api.SessionGetOutputName(model.session.get(), index, allocator, &name)));
    out.name = name;
    // The runtime allocated the name with this allocator, so it goes back to the same one, after
    // the copy into `out.name`.
    MF_TRY_STATUS(checked(api, api.AllocatorFree(allocator, name)));
    OrtTypeInfo* raw = nullptr;
    MF_TRY_STATUS(checked(api, api.SessionGetOutputTypeInfo(model.session.get(), index, &raw)));
    const TypeInfo info(api, raw);
    ValueKind kind = ValueKind::Unknown;
    MF_TRY_STATUS(checked(api, api.GetOnnxTypeFromTypeInfo(info.get(), &kind)));
    out.is_tensor = kind == ValueKind::Tensor;
    if (!out.is_tensor)
        return out;
    // The table belongs to the type information; it is not released on its own.
    const OrtTensorTypeAndShapeInfo* tensor = nullptr;
    MF_TRY_STATUS(checked(api, api.CastTypeInfoToTensorInfo(info.get(), &tensor)));
    out.dimensions = MF_TRY(tensor_dimensions(api, tensor));
    return out;
}

// Owns the values a run makes and takes.
class ValueList {
public:
    explicit ValueList(const Api& api) : m_api(api) {}
    ValueList(const ValueList&) = delete;
    ValueList& operator=(const ValueList&) = delete;
    ~ValueList()
    {
        for (OrtValue* value : m_values)
            m_api.ReleaseValue(value);
    }
    void add(OrtValue* value) { m_values.push_back(value); }
    const std::vector<OrtValue*>& values() const { return m_values; }

private:
    const Api& m_api;
    std::vector<OrtValue*> m_values;
};

// Wraps each input's values as a 1 x n tensor, in the order of `inputs`. The tensors borrow the
// value buffers without copying them, so `inputs` must stay alive and unchanged until the run is
// over.
Status make_input_tensors(const Api& api, const std::vector<ModelInput>& inputs, ValueList& tensors,
    std::vector<std::array<std::int64_t, 2>>& shapes)
{
    OrtMemoryInfo* memory = nullptr;
    MF_TRY_STATUS(checked(api, api.CreateCpuMemoryInfo(ARENA_ALLOCATOR, MEM_TYPE_DEFAULT, &memory)));
    // Failures inside the loop are kept here and returned at the end, not at once, so that
    // `memory` is released on both paths.
    Status made;
    shapes.reserve(inputs.size());
    for (const ModelInput& input : inputs) {
        // One batch row holding all the values: 7 token ids give the shape {1, 7}.
        auto& shape = shapes.emplace_back(std::array<std::int64_t, 2> { 1, static_cast<std::int64_t>(input.values.size()) });
        OrtValue* value = nullptr;
        // The runtime only reads input data; the pointer is non-const in its interface alone.
        made = checked(api, api.CreateTensorWithDataAsOrtValue(memory, const_cast<std::int64_t*>(input.values.data()),
            input.values.size() * sizeof(std::int64_t), shape.data(), shape.size(), ElementType::Int64, &value));
        if (!made)
            break;
        tensors.add(value);
    }
    api.ReleaseMemoryInfo(memory);
    return made;
}

// Copies a result out of the runtime's value, which the caller still owns and may release
// afterwards. For element types other than float, the type and shape are filled in and `floats`
// stays empty.
Result<ModelOutput> read_output(const Api& api, OrtValue* value)
{
    OrtTensorTypeAndShapeInfo* info = nullptr;
    MF_TRY_STATUS(checked(api, api.GetTensorTypeAndShape(value, &info)));
    std::unique_ptr<OrtTensorTypeAndShapeInfo, void (*)(OrtTensorTypeAndShapeInfo*)> owned(info,
        api.ReleaseTensorTypeAndShapeInfo);
    ModelOutput out;
    MF_TRY_STATUS(checked(api, api.GetTensorElementType(info, &out.element_type)));
    out.shape = MF_TRY(tensor_dimensions(api, info));
    // The element count is the product of the dimensions, so shape {1, 3} gives 3 floats to copy.
    // A zero dimension gives 0, and the data pointer is then not used.
    std::size_t count = 0;
    MF_TRY_STATUS(checked(api, api.GetTensorShapeElementCount(info, &count)));
    // The data pointer comes without a type check, so only a float tensor is read as floats.
    if (out.element_type != ElementType::Float)
        return out;
    void* data = nullptr;
    MF_TRY_STATUS(checked(api, api.GetTensorMutableData(value, &data)));
    const auto* floats = static_cast<const float*>(data);
    if (count > 0)
        out.floats.assign(floats, floats + count);
    return out;
}

}

// Accepts major version 1 with a minor version of at least `minimum`, compared as numbers: with a
// minimum of 16, "1.17.1" leaves 17 and ".1" and passes, while "1.9.0" fails although "9" sorts
// after "16" as text. What follows the minor number must be nothing or a dot, so "1.17-dev" is
// refused.
bool runtime_version_supported(std::string_view version, std::uint32_t minimum)
{
    if (!version.starts_with("1."))
        return false;
    version.remove_prefix(2);
    std::uint32_t minor = 0;
    const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), minor);
    if (error != std::errc() || end == version.data())
        return false;
    const std::string_view rest(end, static_cast<std::size_t>(version.data() + version.size() - end));
    return (rest.empty() || rest.starts_with('.')) && minor >= minimum;
}

// The lock is held for the whole load, so simultaneous first calls cannot open the library twice.
// Once an environment exists it is returned as it is, without looking at the arguments again.
Result<RuntimeHandle> load_runtime(const std::filesystem::path& library, const std::optional<std::string>& expected_sha256)
{
    std::lock_guard lock(runtime_mutex());
    RuntimeSlot& slot = runtime_slot();
    if (slot.environment)
        return slot.environment;
    if (!slot.api)
        slot.api = MF_TRY(open_library(library, expected_sha256));
    OrtEnv* env = nullptr;
    MF_TRY_STATUS(checked(*slot.api, slot.api->CreateEnv(LOGGING_LEVEL_ERROR, RUNTIME_ENVIRONMENT_NAME.data(), &env)));
    slot.environment = std::make_shared<ModelRuntime>(ModelRuntime { slot.api, env });
    return slot.environment;
}

namespace {

using SessionOptions = std::unique_ptr<OrtSessionOptions, void (*)(OrtSessionOptions*)>;

// The raw options get an owner before the thread count is set, so a failure there still releases
// them. Both session makers hold the result until their session is created.
Result<SessionOptions> session_options(const Api& api, unsigned threads)
{
    OrtSessionOptions* raw_options = nullptr;
    MF_TRY_STATUS(checked(api, api.CreateSessionOptions(&raw_options)));
    SessionOptions options(raw_options, api.ReleaseSessionOptions);
    MF_TRY_STATUS(checked(api, api.SetIntraOpNumThreads(options.get(), static_cast<int>(threads))));
    return options;
}

}

Result<ModelSession> create_model_session(const RuntimeHandle& runtime, const std::filesystem::path& model, unsigned threads)
{
    const Api& api = *runtime->api;
    const SessionOptions options = MF_TRY(session_options(api, threads));
    OrtSession* session = nullptr;
    MF_TRY_STATUS(checked(api, api.CreateSession(runtime->env, model.c_str(), options.get(), &session)));
    // The session keeps a share of the runtime beside its handle, and its deleter holds a pointer
    // to the function table. That table stays valid because the library is never closed.
    return ModelSession { runtime, { session, SessionRelease { &api } } };
}

// Differs from create_model_session in taking the model's content instead of a path, which lets a
// caller hash and load the same bytes.
Result<ModelSession> create_model_session_from_bytes(const RuntimeHandle& runtime, std::string_view model, unsigned threads)
{
    const Api& api = *runtime->api;
    const SessionOptions options = MF_TRY(session_options(api, threads));
    OrtSession* session = nullptr;
    MF_TRY_STATUS(checked(api, api.CreateSessionFromArray(runtime->env, model.data(), model.size(), options.get(), &session)));
    return ModelSession { runtime, { session, SessionRelease { &api } } };
}

Result<std::vector<std::string>> session_input_names(const ModelSession& model)
{
    const Api& api = *model.runtime->api;
    OrtAllocator* allocator = nullptr;
    // This is the runtime's shared default allocator; it is borrowed and must not be released.
    MF_TRY_STATUS(checked(api, api.GetAllocatorWithDefaultOptions(&allocator)));
    std::size_t count = 0;
    MF_TRY_STATUS(checked(api, api.SessionGetInputCount(model.session.get(), &count)));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        char* name = nullptr;
        MF_TRY_STATUS(checked(api, api.SessionGetInputName(model.session.get(), i, allocator, &name)));
        // The name is copied before the runtime's buffer is freed on the next line. The list
        // follows the model's own input order.
        names.emplace_back(name);
        MF_TRY_STATUS(checked(api, api.AllocatorFree(allocator, name)));
    }
    return names;
}

Result<std::vector<OutputDeclaration>> session_outputs(const ModelSession& model)
{
    const Api& api = *model.runtime->api;
    OrtAllocator* allocator = nullptr;
    MF_TRY_STATUS(checked(api, api.GetAllocatorWithDefaultOptions(&allocator)));
    std::size_t count = 0;
    MF_TRY_STATUS(checked(api, api.SessionGetOutputCount(model.session.get(), &count)));
    std::vector<OutputDeclaration> outputs;
    for (std::size_t i = 0; i < count; ++i)
        outputs.push_back(MF_TRY(output_declaration(model, i, allocator)));
    return outputs;
}

// Runs the model once and returns the output called `output_name`. Inputs are matched by name, and
// `names` and `tensors` are built in the same order so that position i in both refers to the same
// input.
Result<ModelOutput> run_model(const ModelSession& model, const std::vector<ModelInput>& inputs, const std::string& output_name)
{
    const Api& api = *model.runtime->api;
    ValueList tensors(api);
    std::vector<std::array<std::int64_t, 2>> shapes;
    MF_TRY_STATUS(make_input_tensors(api, inputs, tensors, shapes));
    std::vector<const char*> names;
    for (const ModelInput& input : inputs)
        names.push_back(input.name.c_str());
    const char* output_names[] = { output_name.c_str() };
    // Passing a null value asks the runtime to allocate the output itself.
    OrtValue* output = nullptr;
    MF_TRY_STATUS(checked(api, api.Run(model.session.get(), nullptr, names.data(), tensors.values().data(),
        names.size(), output_names, 1, &output)));
    // The output gets its owner before it is read, so it is released even when read_output fails;
    // the returned ModelOutput holds its own copy of the data.
    ValueList outputs(api);
    outputs.add(output);
    return read_output(api, output);
}

// Input tensors are made as 64-bit integers, while the values here are unsigned 32-bit. Each one
// fits without changing: 4294967295 stays positive.
std::vector<std::int64_t> widen_token_values(const std::vector<std::uint32_t>& values)
{
    return { values.begin(), values.end() };
}

}
