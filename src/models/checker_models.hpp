#pragma once

// The continuity pack's checker models: loading each on first use and unloading them together.

#include "core/json_parse.hpp"
#include "models/model_runtime.hpp"
#include "models/pack_files.hpp"
#include "models/pack_manifest.hpp"
#include "models/tokenizer.hpp"
#include "platform/result.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::models {

// One loaded checker: the pack's tokenizer truncating at its max_len, its session, the share of
// the runtime that keeps the session alive, and what its labels.json sets. A default-made one has
// neither tokenizer nor session and scores nothing.
struct CheckerModel {
    std::optional<Tokenizer> tokenizer;
    ModelSession session;
    std::shared_ptr<ModelRuntime> runtime;
    float temperature = 1.0F;
    float threshold = 0.5F;
};

// A model of the second kind, which also keeps a list of texts; nothing loads one yet, but
// unloading empties it with the others.
struct ListedModel {
    std::shared_ptr<ModelRuntime> runtime;
    std::vector<std::string> texts;
};

// The checkers' shared state; at most one model slot is filled at a time.
struct CheckerModels {
    std::optional<CheckerModel> colours;
    std::optional<CheckerModel> linker;
    std::optional<ListedModel> extra;
    std::optional<CheckerModel> relations;
    std::optional<CheckerModel> ages;
    std::optional<CheckerModel> places;
    std::optional<CheckerModel> days;
    std::optional<CheckerModel> years;
    std::optional<CheckerModel> knowledge;
    std::optional<CheckerModel> deaths;
    std::optional<CheckerModel> limits;
    std::optional<CheckerModel> objects;
    InstalledPack pack;
    // A runtime library to load instead of the pack's own.
    std::optional<std::filesystem::path> runtime_path;
    std::shared_ptr<ModelRuntime> runtime;
    unsigned threads = 2;
    // How the digests of pack files found without one are recorded before the runtime loads.
    PackFileWriter write;
};

// A checker's two files, relative to the pack folder.
struct CheckerFiles {
    std::string_view model;
    std::string_view labels;
};

inline constexpr std::string_view RUNTIME_LIBRARY_FILE = "onnxruntime.dll";
inline constexpr std::string_view PACK_TOKENIZER_FILE = "tokenizer.json";

inline constexpr CheckerFiles COLOUR_CHECKER { "model.int8.onnx", "labels.json" };
inline constexpr CheckerFiles LINKER_CHECKER { "linker/model.int8.onnx", "linker/labels.json" };
inline constexpr CheckerFiles RELATION_CHECKER { "relations/model.fp16-weights.onnx", "relations/labels.json" };
inline constexpr CheckerFiles AGE_CHECKER { "ages/model.fp16-weights.onnx", "ages/labels.json" };
inline constexpr CheckerFiles PLACE_CHECKER { "places/model.fp16-weights.onnx", "places/labels.json" };
inline constexpr CheckerFiles DAY_CHECKER { "days/model.int8.onnx", "days/labels.json" };
inline constexpr CheckerFiles YEAR_CHECKER { "years/model.int8.onnx", "years/labels.json" };
inline constexpr CheckerFiles KNOWLEDGE_CHECKER { "knowledge/model.fp16-weights.onnx", "knowledge/labels.json" };
inline constexpr CheckerFiles DEATH_CHECKER { "deaths/model.fp16-weights.onnx", "deaths/labels.json" };
inline constexpr CheckerFiles LIMIT_CHECKER { "limits/model.fp16-weights.onnx", "limits/labels.json" };
inline constexpr CheckerFiles OBJECT_CHECKER { "objects/model.fp16-weights.onnx", "objects/labels.json" };

using LabelList = std::array<std::string_view, 3>;
inline constexpr LabelList JUDGE_LABELS { "conflict", "explained", "no_conflict" };
inline constexpr LabelList LINKER_LABELS { "refers", "other", "none" };

inline constexpr std::string_view PACK_NOT_INSTALLED = "The continuity pack is not installed.";
inline constexpr std::string_view PACK_MISMATCH = "The continuity pack does not match this version of Mirefold.";

// The shared runtime, loaded on first use: the pack must be current, and every pack file's
// recorded digest must equal the manifest's, a file without one being hashed and recorded first,
// so that no file is trusted for its size alone. The library is `runtime_path` when set (the
// developer's own, taken as it is) and otherwise the pack's, hashed again just before it loads.
[[nodiscard]] Result<std::shared_ptr<ModelRuntime>> ensure_runtime(CheckerModels& models);

// The digests a checker's files must have to be used; nothing for a file taken as it stands.
struct CheckerDigests {
    std::optional<std::string_view> model;
    std::optional<std::string_view> tokenizer;
    std::optional<std::string_view> labels;
};

// A checker from its model, the pack tokenizer and its labels.json. The labels must be `expected`
// and the inputs "input_ids", "attention_mask"; the temperature must be a finite number above 0
// as a 32-bit float, since any other makes the softmax meaningless. Each file with a digest is
// read whole once and used as exactly the bytes that were hashed, which must have that digest: a
// record in checksums.txt only says what the file was when it was recorded, and anyone who can
// write the data folder can write that record too.
[[nodiscard]] Result<CheckerModel> load_checker_model(const std::shared_ptr<ModelRuntime>& runtime,
    const std::filesystem::path& model, const std::filesystem::path& tokenizer, const std::filesystem::path& labels,
    const LabelList& expected, unsigned threads, const CheckerDigests& digests = {});

// The sentence for a checker model whose bytes are not the ones its manifest lists.
inline constexpr std::string_view MODEL_CHANGED
    = "A model file of the continuity pack does not match its checksum. Remove the pack, then download it again.";
// The same for the tokenizer or a labels.json.
inline constexpr std::string_view PACK_FILE_CHANGED
    = "A file of the continuity pack does not match its checksum. Remove the pack, then download it again.";

// The manifest's digest of a pack file; nothing for a name the manifest does not list (a file an
// earlier version of the pack left behind).
std::optional<std::string_view> manifest_sha256(const PackManifest& manifest, std::string_view name);

// The number under a key of labels.json, or "labels.json has no {}".
[[nodiscard]] Result<double> config_number(const core::Json& config, std::string_view key);

// A token limit from a configured number: the fraction dropped, negatives 0, the too large capped.
std::size_t token_limit_from_number(double value);

// The pack's tokenizer truncating at `max_length` tokens, longest first, cut at the end. With a
// digest, it is parsed from exactly the bytes that were hashed, and other bytes give `changed`.
[[nodiscard]] Result<Tokenizer> load_pack_tokenizer(const std::filesystem::path& path, std::size_t max_length,
    std::optional<std::string_view> sha256 = std::nullopt, std::string_view changed = PACK_FILE_CHANGED);

// A pack file's bytes of at most `max_bytes`, read once; with a digest, they must have it, else the
// `changed` sentence. What the caller parses is then exactly what was hashed.
[[nodiscard]] Result<std::string> read_checked_pack_file(const std::filesystem::path& path, std::size_t max_bytes,
    std::optional<std::string_view> sha256, std::string_view changed);

// Both files of the checker are present as regular files; sizes and digests are not looked at.
bool checker_files_present(const CheckerModels& models, const CheckerFiles& files);
bool has_relation_model(const CheckerModels& models);
bool has_age_model(const CheckerModels& models);
bool has_place_model(const CheckerModels& models);
bool has_day_model(const CheckerModels& models);
bool has_year_model(const CheckerModels& models);
bool has_knowledge_model(const CheckerModels& models);
bool has_death_model(const CheckerModels& models);
bool has_limit_model(const CheckerModels& models);
bool has_object_model(const CheckerModels& models);

// Empties all twelve model slots.
void unload_checker_models(CheckerModels& models);

// Whether any model slot is filled.
bool any_checker_model_loaded(const CheckerModels& models);

}
