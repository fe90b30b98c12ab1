/*
 * Declares the typed function table through which C++ code drives the runtime, with compile-time
 * checks and no running code of its own. The way in is ApiBase, whose GetApi takes a version
 * number and hands back an Api table. From there CreateEnv makes the environment,
 * CreateSessionOptions and SetIntraOpNumThreads prepare the options, CreateSession or
 * CreateSessionFromArray makes a session, and Run turns input values into output values. A
 * returned OrtStatus pointer is null on success; otherwise GetErrorMessage gives its text and
 * ReleaseStatus frees it.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The part of ONNX Runtime's C interface that the checkers and the passage finder call. The
// runtime ships no headers with the library we load, so the function table is declared here: its
// slots follow the published order of the interface version we ask for, every slot we do not call
// is a placeholder of pointer size, and every slot we call has its index pinned below so that a
// slip in the order fails to compile instead of calling the wrong function.
namespace mirefold::models::ort {

// The interface version asked of the library: the table below is a prefix of its layout.
inline constexpr std::uint32_t API_VERSION = 16;

// Incomplete types, so code here handles them by pointer and can neither create nor copy one.
// Having separate types lets the compiler reject a session passed where a value is expected.
struct OrtStatus;
struct OrtEnv;
struct OrtSession;
struct OrtSessionOptions;
struct OrtValue;
struct OrtMemoryInfo;
struct OrtTypeInfo;
struct OrtTensorTypeAndShapeInfo;
struct OrtRunOptions;
struct OrtAllocator;

// The runtime writes these through an out pointer, so the underlying type must have the size of
// its C enumeration. It can also store a number that has no name here, so a comparison must allow
// for values outside the list.
enum class ElementType : int { Undefined = 0, Float = 1, Int64 = 7 };
enum class ValueKind : int { Unknown = 0, Tensor = 1 };

// Numeric values of the runtime's enumerations that we pass.
inline constexpr int LOGGING_LEVEL_ERROR = 3;
// The two arguments of CreateCpuMemoryInfo, allocator type first and then memory type. Both are
// plain ints, so the compiler would accept them swapped.
inline constexpr int ARENA_ALLOCATOR = 1;
inline constexpr int MEM_TYPE_DEFAULT = 0;

using Placeholder = void (*)();

// A member's position decides which function is called, and its name has no effect. Adding or
// removing one shifts every slot after it. To start calling a placeholder, give it its real
// signature in place and pin its index below; its present type must not be used for a call.
struct Api {
    Placeholder CreateStatus;
    Placeholder GetErrorCode;
    // The text belongs to the status, so copy it before ReleaseStatus.
    const char* (*GetErrorMessage)(const OrtStatus* status);
    OrtStatus* (*CreateEnv)(int logging_level, const char* log_id, OrtEnv** out);
    Placeholder CreateEnvWithCustomLogger;
    Placeholder EnableTelemetryEvents;
    Placeholder DisableTelemetryEvents;
    // The path is narrow characters, as the runtime takes it outside Windows.
    OrtStatus* (*CreateSession)(const OrtEnv* env, const char* model_path, const OrtSessionOptions* options,
        OrtSession** out);
    OrtStatus* (*CreateSessionFromArray)(const OrtEnv* env, const void* model_data, std::size_t model_data_length,
        const OrtSessionOptions* options, OrtSession** out);
    // The arrays run in parallel: input_names[i] names inputs[i], and output_names[i] names
    // outputs[i]. An outputs entry that is null on entry is filled with a value the caller must
    // pass to ReleaseValue. Null run_options means the defaults.
    OrtStatus* (*Run)(OrtSession* session, const OrtRunOptions* run_options, const char* const* input_names,
        const OrtValue* const* inputs, std::size_t input_count, const char* const* output_names,
        std::size_t output_count, OrtValue** outputs);
    OrtStatus* (*CreateSessionOptions)(OrtSessionOptions** out);
    Placeholder SetOptimizedModelFilePath;
    Placeholder CloneSessionOptions;
    Placeholder SetSessionExecutionMode;
    Placeholder EnableProfiling;
    Placeholder DisableProfiling;
    Placeholder EnableMemPattern;
    Placeholder DisableMemPattern;
    Placeholder EnableCpuMemArena;
    Placeholder DisableCpuMemArena;
    Placeholder SetSessionLogId;
    Placeholder SetSessionLogVerbosityLevel;
    Placeholder SetSessionLogSeverityLevel;
    Placeholder SetSessionGraphOptimizationLevel;
    OrtStatus* (*SetIntraOpNumThreads)(OrtSessionOptions* options, int threads);
    Placeholder SetInterOpNumThreads;
    Placeholder CreateCustomOpDomain;
    Placeholder CustomOpDomain_Add;
    Placeholder AddCustomOpDomain;
    Placeholder RegisterCustomOpsLibrary;
    OrtStatus* (*SessionGetInputCount)(const OrtSession* session, std::size_t* out);
    OrtStatus* (*SessionGetOutputCount)(const OrtSession* session, std::size_t* out);
    Placeholder SessionGetOverridableInitializerCount;
    Placeholder SessionGetInputTypeInfo;
    // The caller owns the type info and gives it back with ReleaseTypeInfo.
    OrtStatus* (*SessionGetOutputTypeInfo)(const OrtSession* session, std::size_t index, OrtTypeInfo** out);
    Placeholder SessionGetOverridableInitializerTypeInfo;
    // The name is allocated from the given allocator and must go back through AllocatorFree with
    // that same allocator, not through free or delete. SessionGetOutputName works the same way.
    OrtStatus* (*SessionGetInputName)(const OrtSession* session, std::size_t index, OrtAllocator* allocator,
        char** out);
    OrtStatus* (*SessionGetOutputName)(const OrtSession* session, std::size_t index, OrtAllocator* allocator,
        char** out);
    Placeholder SessionGetOverridableInitializerName;
    Placeholder CreateRunOptions;
    Placeholder RunOptionsSetRunLogVerbosityLevel;
    Placeholder RunOptionsSetRunLogSeverityLevel;
    Placeholder RunOptionsSetRunTag;
    Placeholder RunOptionsGetRunLogVerbosityLevel;
    Placeholder RunOptionsGetRunLogSeverityLevel;
    Placeholder RunOptionsGetRunTag;
    Placeholder RunOptionsSetTerminate;
    Placeholder RunOptionsUnsetTerminate;
    Placeholder CreateTensorAsOrtValue;
    // Wraps the caller's buffer without copying it, so the buffer must outlive the value. The two
    // sizes use different units: an Int64 tensor of shape [1, 5] has data_bytes 40 and shape_count
    // 2.
    OrtStatus* (*CreateTensorWithDataAsOrtValue)(const OrtMemoryInfo* info, void* data, std::size_t data_bytes,
        const std::int64_t* shape, std::size_t shape_count, ElementType type, OrtValue** out);
    Placeholder IsTensor;
    // Hands out the data pointer of any tensor whatever its element type; callers check the type.
    OrtStatus* (*GetTensorMutableData)(OrtValue* value, void** out);
    Placeholder FillStringTensor;
    Placeholder GetStringTensorDataLength;
    Placeholder GetStringTensorContent;
    // The result is a view into the type info: it is not released separately and is valid until
    // ReleaseTypeInfo.
    OrtStatus* (*CastTypeInfoToTensorInfo)(const OrtTypeInfo* info, const OrtTensorTypeAndShapeInfo** out);
    OrtStatus* (*GetOnnxTypeFromTypeInfo)(const OrtTypeInfo* info, ValueKind* out);
    Placeholder CreateTensorTypeAndShapeInfo;
    Placeholder SetTensorElementType;
    Placeholder SetDimensions;
    OrtStatus* (*GetTensorElementType)(const OrtTensorTypeAndShapeInfo* info, ElementType* out);
    OrtStatus* (*GetDimensionsCount)(const OrtTensorTypeAndShapeInfo* info, std::size_t* out);
    // Here count is the room in values, so ask GetDimensionsCount first; three dimensions need a
    // buffer of three 64-bit integers.
    OrtStatus* (*GetDimensions)(const OrtTensorTypeAndShapeInfo* info, std::int64_t* values, std::size_t count);
    Placeholder GetSymbolicDimensions;
    // Counts elements, not bytes: shape [2, 3] gives 6, and a scalar with no dimensions gives 1.
    OrtStatus* (*GetTensorShapeElementCount)(const OrtTensorTypeAndShapeInfo* info, std::size_t* out);
    // Unlike the view from CastTypeInfoToTensorInfo, this object is the caller's and needs
    // ReleaseTensorTypeAndShapeInfo.
    OrtStatus* (*GetTensorTypeAndShape)(const OrtValue* value, OrtTensorTypeAndShapeInfo** out);
    Placeholder GetTypeInfo;
    Placeholder GetValueType;
    Placeholder CreateMemoryInfo;
    OrtStatus* (*CreateCpuMemoryInfo)(int allocator_type, int mem_type, OrtMemoryInfo** out);
    Placeholder CompareMemoryInfo;
    Placeholder MemoryInfoGetName;
    Placeholder MemoryInfoGetId;
    Placeholder MemoryInfoGetMemType;
    Placeholder MemoryInfoGetType;
    Placeholder AllocatorAlloc;
    OrtStatus* (*AllocatorFree)(OrtAllocator* allocator, void* pointer);
    Placeholder AllocatorGetInfo;
    // Hands out the runtime's shared default allocator, which the caller must not release.
    OrtStatus* (*GetAllocatorWithDefaultOptions)(OrtAllocator** out);
    Placeholder AddFreeDimensionOverride;
    Placeholder GetValue;
    Placeholder GetValueCount;
    Placeholder CreateValue;
    Placeholder CreateOpaqueValue;
    Placeholder GetOpaqueValue;
    Placeholder KernelInfoGetAttribute_float;
    Placeholder KernelInfoGetAttribute_int64;
    Placeholder KernelInfoGetAttribute_string;
    Placeholder KernelContext_GetInputCount;
    Placeholder KernelContext_GetOutputCount;
    Placeholder KernelContext_GetInput;
    Placeholder KernelContext_GetOutput;
    // The environment lives until the process ends, so it is never released.
    Placeholder ReleaseEnv;
    void (*ReleaseStatus)(OrtStatus* status);
    void (*ReleaseMemoryInfo)(OrtMemoryInfo* info);
    void (*ReleaseSession)(OrtSession* session);
    void (*ReleaseValue)(OrtValue* value);
    Placeholder ReleaseRunOptions;
    void (*ReleaseTypeInfo)(OrtTypeInfo* info);
    void (*ReleaseTensorTypeAndShapeInfo)(OrtTensorTypeAndShapeInfo* info);
    void (*ReleaseSessionOptions)(OrtSessionOptions* options);
};

// What the library exports under OrtGetApiBase.
struct ApiBase {
    // Gives null when the library does not know the requested version, so the result must be
    // checked before a slot is read.
    const Api* (*GetApi)(std::uint32_t version);
    const char* (*GetVersionString)();
};

// Turns a byte offset into a table index: with 8-byte pointers, CreateEnv at offset 24 is slot 3.
constexpr std::size_t slot(std::size_t offset) { return offset / sizeof(Placeholder); }

// The index arithmetic holds only if function pointers are as wide as data pointers. Each line
// after this one catches a shift above its member: losing one placeholder between slots 10 and 24
// would put SetIntraOpNumThreads at 23 and stop the build. Two placeholders swapped with each
// other go unnoticed, which is harmless while neither is called.
static_assert(sizeof(Placeholder) == sizeof(void*));
static_assert(slot(offsetof(Api, GetErrorMessage)) == 2);
static_assert(slot(offsetof(Api, CreateEnv)) == 3);
static_assert(slot(offsetof(Api, CreateSession)) == 7);
static_assert(slot(offsetof(Api, CreateSessionFromArray)) == 8);
static_assert(slot(offsetof(Api, Run)) == 9);
static_assert(slot(offsetof(Api, CreateSessionOptions)) == 10);
static_assert(slot(offsetof(Api, SetIntraOpNumThreads)) == 24);
static_assert(slot(offsetof(Api, SessionGetInputCount)) == 30);
static_assert(slot(offsetof(Api, SessionGetOutputCount)) == 31);
static_assert(slot(offsetof(Api, SessionGetOutputTypeInfo)) == 34);
static_assert(slot(offsetof(Api, SessionGetInputName)) == 36);
static_assert(slot(offsetof(Api, SessionGetOutputName)) == 37);
static_assert(slot(offsetof(Api, CreateTensorWithDataAsOrtValue)) == 49);
static_assert(slot(offsetof(Api, GetTensorMutableData)) == 51);
static_assert(slot(offsetof(Api, CastTypeInfoToTensorInfo)) == 55);
static_assert(slot(offsetof(Api, GetOnnxTypeFromTypeInfo)) == 56);
static_assert(slot(offsetof(Api, GetTensorElementType)) == 60);
static_assert(slot(offsetof(Api, GetDimensionsCount)) == 61);
static_assert(slot(offsetof(Api, GetDimensions)) == 62);
static_assert(slot(offsetof(Api, GetTensorShapeElementCount)) == 64);
static_assert(slot(offsetof(Api, GetTensorTypeAndShape)) == 65);
static_assert(slot(offsetof(Api, CreateCpuMemoryInfo)) == 69);
static_assert(slot(offsetof(Api, AllocatorFree)) == 76);
static_assert(slot(offsetof(Api, GetAllocatorWithDefaultOptions)) == 78);
static_assert(slot(offsetof(Api, ReleaseStatus)) == 93);
static_assert(slot(offsetof(Api, ReleaseMemoryInfo)) == 94);
static_assert(slot(offsetof(Api, ReleaseSession)) == 95);
static_assert(slot(offsetof(Api, ReleaseValue)) == 96);
static_assert(slot(offsetof(Api, ReleaseTypeInfo)) == 98);
static_assert(slot(offsetof(Api, ReleaseTensorTypeAndShapeInfo)) == 99);
static_assert(slot(offsetof(Api, ReleaseSessionOptions)) == 100);

}
