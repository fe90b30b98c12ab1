// Feeds arbitrary bytes to the project loader, the reader of every stored project file. Beyond
// "never crash", whatever loads must write out as JSON that loads again as the same project, and
// the direct reading of a text may answer only where the JSON value path reads the same project.
#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "core/project_text.hpp"
#include "fuzz_support.hpp"

using namespace mirefold::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = mirefold::fuzz::input_text(data, size);
    if (auto direct = read_project_text(text)) {
        auto value = parse_json_text(text);
        if (!value)
            __builtin_trap();
        auto through_value = load_current_project(*value);
        if (through_value ? !(*through_value == *direct) : validation_error_of(*direct) == std::nullopt)
            __builtin_trap();
    }
    auto project = load_project_json_text(text);
    if (!project)
        return 0;
    auto again = load_current_project(project_to_json(*project));
    if (!again || !(*again == *project))
        __builtin_trap();
    return 0;
}
