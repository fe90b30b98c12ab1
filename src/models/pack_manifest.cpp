/*
 * Defines the two built-in pack manifests and works out where their files lie on disk. pack_folder
 * turns a manifest and a data folder into an InstalledPack, pack_file_path adds one of the
 * manifest's file names to it, and part_file_path or part_file_name gives the partial file beside
 * the result. These functions only build paths and names; the disk is not touched. The two
 * references are set by dynamic initialisation, so static initialisers in other source files must
 * not read them.
 */
#include "models/pack_manifest.hpp"

#include <string>

namespace mirefold::models {

namespace {

// The digests of the files that the download host publishes go here, one per file, before the
// packs are offered; until then every download fails its checksum test and nothing is installed.
constexpr std::string_view UNPUBLISHED = "0000000000000000000000000000000000000000000000000000000000000000";

}

// The download host, a build setting.
#define MIREFOLD_PACK_HOST "https://downloads.mirefold.invalid"

// Never destroyed: a detached worker may still read the manifest while exit runs static destructors.
const PackManifest& CONTINUITY_PACK = *new const PackManifest{
    .id = "character-details-2",
    .root = "models",
    .folder = "checkers",
    .base_url = MIREFOLD_PACK_HOST "/models/checkers/character-details-2/",
    .files = {
        { "onnxruntime.dll", UNPUBLISHED, 19'288'376 },
        { "model.int8.onnx", UNPUBLISHED, 172'317'008 },
        { "tokenizer.json", UNPUBLISHED, 8'339'876 },
        { "labels.json", UNPUBLISHED, 255 },
        { "linker/model.int8.onnx", UNPUBLISHED, 172'317'008 },
        { "linker/labels.json", UNPUBLISHED, 242 },
        { "knowledge/model.fp16-weights.onnx", UNPUBLISHED, 284'387'107 },
        { "knowledge/labels.json", UNPUBLISHED, 273 },
        { "years/model.int8.onnx", UNPUBLISHED, 172'317'008 },
        { "years/labels.json", UNPUBLISHED, 273 },
        { "days/model.int8.onnx", UNPUBLISHED, 172'317'008 },
        { "days/labels.json", UNPUBLISHED, 266 },
        { "limits/model.fp16-weights.onnx", UNPUBLISHED, 284'387'107 },
        { "limits/labels.json", UNPUBLISHED, 310 },
        { "objects/model.fp16-weights.onnx", UNPUBLISHED, 284'387'107 },
        { "objects/labels.json", UNPUBLISHED, 311 },
        { "places/model.fp16-weights.onnx", UNPUBLISHED, 284'387'107 },
        { "places/labels.json", UNPUBLISHED, 277 },
        { "ages/model.fp16-weights.onnx", UNPUBLISHED, 284'387'107 },
        { "ages/labels.json", UNPUBLISHED, 310 },
    },
    .old_files = {
        "relations/model.fp16-weights.onnx",
        "relations/labels.json",
        "places/model.int8.onnx",
        "ages/model.int8.onnx",
        "deaths/model.fp16-weights.onnx",
        "deaths/labels.json",
        "knowledge/model.int8.onnx",
    },
    .subfolders = { "linker", "relations", "knowledge", "ages", "places", "deaths", "days", "years", "limits", "objects" },
    .display_name = "continuity pack",
};

// No file name here has a "/", so the whole pack lies directly in its folder and subfolders stays
// empty. base_url ends in a slash because a file's name is appended to it as it stands.
const PackManifest& PASSAGE_FINDER_PACK = *new const PackManifest{
    .id = "passage-finder-1",
    .root = "models",
    .folder = "search",
    .base_url = MIREFOLD_PACK_HOST "/models/search/passage-finder-1/",
    .files = {
        { "onnxruntime.dll", UNPUBLISHED, 19'288'376 },
        { "model.fp16-weights.onnx", UNPUBLISHED, 66'735'341 },
        { "tokenizer.json", UNPUBLISHED, 711'396 },
        { "passage.json", UNPUBLISHED, 394 },
    },
    .old_files = {},
    .subfolders = {},
    .display_name = "passage finder",
};

#undef MIREFOLD_PACK_HOST

// With data folder "data", CONTINUITY_PACK gives "data/models/checkers/character-details-2". The
// id is the last component, so packs with different ids never share a folder, even under the same
// root and folder.
InstalledPack pack_folder(const PackManifest& manifest, const std::filesystem::path& data_dir)
{
    return { data_dir / manifest.root / manifest.folder / manifest.id, &manifest, data_dir };
}

std::filesystem::path pack_file_path(const InstalledPack& pack, std::string_view name)
{
    // "linker/labels.json" is cut at offset 6: "linker" is appended, start becomes 7, and the
    // rest, having no slash, is appended and ends the loop. Appending piece by piece puts the
    // platform's own separator between them.
    std::filesystem::path path = pack.folder;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        path /= name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (slash == std::string_view::npos)
            return path;
        start = slash + 1;
    }
}

// Folders in the name are kept: "linker/labels.json" becomes "linker/labels.json.part", in the
// same folder as the finished file.
std::string part_file_name(std::string_view name)
{
    return std::string(name).append(PART_FILE_SUFFIX);
}

std::filesystem::path part_file_path(const std::filesystem::path& path)
{
    std::filesystem::path part = path;
    // += extends the last component, while /= would make ".part" an entry inside a folder of that
    // name.
    part += PART_FILE_SUFFIX;
    return part;
}

}
