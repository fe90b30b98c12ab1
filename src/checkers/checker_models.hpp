#pragma once

#include "checkers/pack_manifest.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::checkers {

// The process's one model-runtime environment; defined where the runtime library is loaded.
struct ModelRuntime;

// One loaded checker: what its labels.json sets, and the share of the runtime that keeps its
// session alive. The tokenizer and the session join it with model loading.
struct CheckerModel {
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
};

// Empties all twelve model slots.
void unload_checker_models(CheckerModels& models);

// Whether any model slot is filled.
bool any_checker_model_loaded(const CheckerModels& models);

}
