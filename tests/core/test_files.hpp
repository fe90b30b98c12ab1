/*
 * Reads whole files for tests, as raw text or as parsed JSON from the import fixtures.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <string>

namespace mirefold::core::testing {

inline std::string read_text(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which the JSON parser then rejects by
    // throwing.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string import_fixture_path(const std::string& name)
{
    return std::string(MIREFOLD_FIXTURES_DIR) + "/import/" + name;
}

inline nlohmann::json read_import_fixture(const std::string& name)
{
    return nlohmann::json::parse(read_text(import_fixture_path(name)));
}

}
