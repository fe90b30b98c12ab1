/*
 * Reads a project file and parses its text; the one-argument overload passes a local buffer to the
 * other, and a reading failure skips the parse.
 */
#include "registry.hpp"

#include "core/load.hpp"

namespace mirefold::dev {

Result<core::Project> load_project_file(const std::string& path)
{
    std::string text;
    return load_project_file(path, text);
}

Result<core::Project> load_project_file(const std::string& path, std::string& text)
{
    std::string error;
    if (!read_file(path, text, error))
        return fail(error);
    return core::load_project_json_text(text);
}

}
