#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "models/pack_manifest.hpp"
#include "platform/result.hpp"

namespace mirefold::dev {

// A manifest read from a file: [{"name": …, "digest": …, "size": …}, …]; it owns the texts its
// entries point into.
struct ManifestFile {
    models::PackManifest manifest;
    std::deque<std::string> texts;
};

[[nodiscard]] Result<std::unique_ptr<ManifestFile>> read_manifest(const std::string& path);

// The developer's own runtime library, when ORT_DYLIB_PATH names one, as an absolute path.
std::optional<std::filesystem::path> developer_runtime();

}
