/*
 * Turns a JSON list of files into a pack manifest that owns its texts, and reads from the
 * environment which runtime library a developer has chosen.
 */
#include "pack_manifest_file.hpp"

#include <cstdlib>

#include "core/json_parse.hpp"
#include "registry.hpp"

namespace mirefold::dev {

Result<std::unique_ptr<ManifestFile>> read_manifest(const std::string& path)
{
    std::string bytes;
    std::string error;
    if (!dev::read_file(path, bytes, error))
        return fail(error);
    const core::Json entries = MF_TRY(core::parse_json_text(bytes));
    auto out = std::make_unique<ManifestFile>();
    out->manifest.id = "manifest";
    out->manifest.display_name = "pack";
    if (!entries.is_array())
        return fail(path + ": not an array of files");
    for (const core::Json& entry : entries) {
        // A missing key yields null and fails the type test just as a wrong type does. The size
        // must be a non-negative integer: -1 and 1.5 are refused.
        if (!entry.is_object() || !entry.value("name", core::Json()).is_string()
            || !entry.value("digest", core::Json()).is_string() || !entry.value("size", core::Json()).is_number_unsigned())
            return fail(path + ": each file needs a name, a digest and a size");
        // A deque keeps its elements in place as it grows at the end, so the texts that earlier
        // entries point into stay valid.
        const std::string& name = out->texts.emplace_back(entry["name"].get<std::string>());
        const std::string& digest = out->texts.emplace_back(entry["digest"].get<std::string>());
        out->manifest.files.push_back({ name, digest, entry["size"].get<std::uint64_t>() });
    }
    return out;
}

std::optional<std::filesystem::path> developer_runtime()
{
    // Unset and empty both count as no choice.
    const char* path = std::getenv("ORT_DYLIB_PATH");
    if (!path || !*path)
        return std::nullopt;
    std::error_code unresolved;
    std::filesystem::path absolute = std::filesystem::absolute(path, unresolved);
    // If the path cannot be made absolute, it is returned as given.
    return unresolved ? std::filesystem::path(path) : absolute;
}

}
