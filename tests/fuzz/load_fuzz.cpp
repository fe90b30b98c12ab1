// Feeds arbitrary bytes to the project loader, the reader of every stored project file. Beyond
// "never crash", whatever loads must write out as JSON that loads again as the same project.
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "fuzz_support.hpp"

using namespace mirefold::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto project = load_project_json_text(mirefold::fuzz::input_text(data, size));
    if (!project)
        return 0;
    auto again = load_current_project(project_to_json(*project));
    if (!again || !(*again == *project))
        __builtin_trap();
    return 0;
}
