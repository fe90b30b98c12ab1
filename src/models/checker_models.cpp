#include "models/checker_models.hpp"

#include "platform/fs.hpp"
#include "platform/sha256.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace mirefold::models {

namespace {

// Largest labels.json read; a real one holds a few hundred bytes.
constexpr std::size_t MAX_LABELS_BYTES = 1024 * 1024;

// Largest model file read into memory; the largest real one is under 300 MB.
constexpr std::size_t MAX_MODEL_BYTES = std::size_t(1) << 30;

// Largest tokenizer.json read, as the tokenizer reader allows.
constexpr std::size_t MAX_PACK_TOKENIZER_BYTES = 64 * 1024 * 1024;

// The session from the model's bytes once their digest is the expected one. The bytes are read
// once and both hashed and handed to the runtime, so a file written after the check cannot slip
// other bytes in; they are released as soon as the session is made.
Result<ModelSession> verified_model_session(const std::shared_ptr<ModelRuntime>& runtime,
    const std::filesystem::path& model, std::string_view expected, unsigned threads)
{
    const std::string bytes = MF_TRY(read_checked_pack_file(model, MAX_MODEL_BYTES, expected, MODEL_CHANGED));
    return create_model_session_from_bytes(runtime, bytes, threads);
}

// Files that are the right size but carry no recorded digest are hashed and recorded now; the
// pack is then current only when every recorded digest is the manifest's.
Status verify_pack_digests(const CheckerModels& models)
{
    if (pack_has_unverified_files(models.pack)) {
        if (!models.write)
            return fail(std::string(PACK_NOT_INSTALLED));
        MF_TRY_STATUS(record_present_file_digests(models.pack, models.write));
    }
    if (!pack_is_current(models.pack))
        return fail(std::string(PACK_NOT_INSTALLED));
    return {};
}

// The pack's own library is loaded only with the digest its manifest gives; one it does not list
// has no digest that any file could match.
std::optional<std::string> expected_library_digest(const CheckerModels& models)
{
    if (models.runtime_path)
        return std::nullopt;
    const auto& files = models.pack.manifest->files;
    const auto entry = std::ranges::find(files, RUNTIME_LIBRARY_FILE, &PackFile::name);
    return entry == files.end() ? std::string() : std::string(entry->sha256);
}

bool json_equals_names(const core::Json& config, std::string_view key, std::span<const std::string_view> names)
{
    if (!config.is_object())
        return false;
    const auto found = config.find(key);
    if (found == config.end() || !found->is_array() || found->size() != names.size())
        return false;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!(*found)[i].is_string() || (*found)[i].get_ref<const std::string&>() != names[i])
            return false;
    return true;
}

constexpr std::array<std::string_view, 2> CHECKER_INPUTS { "input_ids", "attention_mask" };

bool is_usable_temperature(float temperature)
{
    return std::isfinite(temperature) && temperature > 0.0F;
}

// The tokenizer as the reader loads it, or with a digest from exactly the bytes that were hashed;
// read failures name the file either way.
Result<Tokenizer> checked_tokenizer(const std::filesystem::path& path, std::optional<std::string_view> sha256,
    std::string_view changed)
{
    if (!sha256)
        return load_tokenizer(path);
    auto bytes = read_checked_pack_file(path, MAX_PACK_TOKENIZER_BYTES, sha256, changed);
    if (!bytes)
        return fail(bytes.error() == changed ? bytes.error() : path.string() + ": " + bytes.error());
    return parse_tokenizer(*bytes);
}

}

Result<std::shared_ptr<ModelRuntime>> ensure_runtime(CheckerModels& models)
{
    if (models.runtime)
        return models.runtime;
    if (!pack_is_current(models.pack))
        return fail(std::string(PACK_NOT_INSTALLED));
    MF_TRY_STATUS(verify_pack_digests(models));
    const std::filesystem::path library = models.runtime_path.value_or(pack_file_path(models.pack, RUNTIME_LIBRARY_FILE));
    models.runtime = MF_TRY(load_runtime(library, expected_library_digest(models)));
    return models.runtime;
}

Result<double> config_number(const core::Json& config, std::string_view key)
{
    if (config.is_object())
        if (const auto found = config.find(key); found != config.end() && found->is_number())
            return found->get<double>();
    return fail(fmt::format("labels.json has no {}", key));
}

std::size_t token_limit_from_number(double value)
{
    if (!(value > 0.0))
        return 0;
    // 2^64 as a double; every double below it converts without overflow.
    constexpr double LIMIT = 18446744073709551616.0;
    if (value >= LIMIT)
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(value);
}

Result<std::string> read_checked_pack_file(const std::filesystem::path& path, std::size_t max_bytes,
    std::optional<std::string_view> sha256, std::string_view changed)
{
    auto bytes = platform::read_file_capped(path, max_bytes);
    if (!bytes)
        return fail(bytes.error().text);
    if (sha256 && platform::sha256_hex(*bytes) != *sha256)
        return fail(std::string(changed));
    return std::move(*bytes);
}

Result<Tokenizer> load_pack_tokenizer(const std::filesystem::path& path, std::size_t max_length,
    std::optional<std::string_view> sha256, std::string_view changed)
{
    Tokenizer tokenizer = MF_TRY(checked_tokenizer(path, sha256, changed));
    tokenizer.set_truncation(max_length);
    return tokenizer;
}

Result<CheckerModel> load_checker_model(const std::shared_ptr<ModelRuntime>& runtime, const std::filesystem::path& model,
    const std::filesystem::path& tokenizer, const std::filesystem::path& labels, const LabelList& expected,
    unsigned threads, const CheckerDigests& digests)
{
    const std::string bytes = MF_TRY(read_checked_pack_file(labels, MAX_LABELS_BYTES, digests.labels, PACK_FILE_CHANGED));
    const core::Json config = MF_TRY(core::parse_json_text(bytes));
    if (!json_equals_names(config, "labels", expected) || !json_equals_names(config, "inputs", CHECKER_INPUTS))
        return fail(std::string(PACK_MISMATCH));
    Tokenizer loaded = MF_TRY(checked_tokenizer(tokenizer, digests.tokenizer, PACK_FILE_CHANGED));
    loaded.set_truncation(token_limit_from_number(MF_TRY(config_number(config, "max_len"))));
    ModelSession session = MF_TRY(digests.model ? verified_model_session(runtime, model, *digests.model, threads)
                                                : create_model_session(runtime, model, threads));
    const auto temperature = static_cast<float>(MF_TRY(config_number(config, "temperature")));
    const auto threshold = static_cast<float>(MF_TRY(config_number(config, "threshold")));
    if (!is_usable_temperature(temperature))
        return fail(std::string(PACK_MISMATCH));
    return CheckerModel { std::move(loaded), std::move(session), runtime, temperature, threshold };
}

std::optional<std::string_view> manifest_sha256(const PackManifest& manifest, std::string_view name)
{
    const auto entry = std::ranges::find(manifest.files, name, &PackFile::name);
    if (entry == manifest.files.end())
        return std::nullopt;
    return entry->sha256;
}

bool checker_files_present(const CheckerModels& models, const CheckerFiles& files)
{
    return regular_file_size(pack_file_path(models.pack, files.model))
        && regular_file_size(pack_file_path(models.pack, files.labels));
}

bool has_relation_model(const CheckerModels& models) { return checker_files_present(models, RELATION_CHECKER); }
bool has_age_model(const CheckerModels& models) { return checker_files_present(models, AGE_CHECKER); }
bool has_place_model(const CheckerModels& models) { return checker_files_present(models, PLACE_CHECKER); }
bool has_day_model(const CheckerModels& models) { return checker_files_present(models, DAY_CHECKER); }
bool has_year_model(const CheckerModels& models) { return checker_files_present(models, YEAR_CHECKER); }
bool has_knowledge_model(const CheckerModels& models) { return checker_files_present(models, KNOWLEDGE_CHECKER); }
bool has_death_model(const CheckerModels& models) { return checker_files_present(models, DEATH_CHECKER); }
bool has_limit_model(const CheckerModels& models) { return checker_files_present(models, LIMIT_CHECKER); }
bool has_object_model(const CheckerModels& models) { return checker_files_present(models, OBJECT_CHECKER); }

void unload_checker_models(CheckerModels& models)
{
    models.colours.reset();
    models.linker.reset();
    models.extra.reset();
    models.relations.reset();
    models.ages.reset();
    models.places.reset();
    models.days.reset();
    models.years.reset();
    models.knowledge.reset();
    models.deaths.reset();
    models.limits.reset();
    models.objects.reset();
}

bool any_checker_model_loaded(const CheckerModels& models)
{
    return models.colours || models.linker || models.extra || models.relations || models.ages || models.places
        || models.days || models.years || models.knowledge || models.deaths || models.limits || models.objects;
}

}
