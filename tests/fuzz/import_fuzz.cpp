// Feeds arbitrary bytes to the backup reader, the entry point of every file import. Beyond "never
// crash", whatever imports must back up, read back as the same project, and open again as a
// stored project does.
#include "core/backup.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace mirefold::core;

namespace {

IdGenerator counting_ids()
{
    return [n = 0]() mutable { return "fuzz-id-" + std::to_string(++n); };
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto imported = read_backup(text, counting_ids());
    if (!imported)
        return 0;
    if (!load_current_project(project_to_json(imported->project)))
        __builtin_trap();
    auto backup = write_backup(imported->project);
    if (!backup)
        __builtin_trap();
    auto again = read_backup(*backup, counting_ids());
    if (!again || !(again->project == imported->project) || !again->report.empty())
        __builtin_trap();
    return 0;
}
