// Feeds arbitrary bytes to the pack checksum reader as a pack's checksums.txt. Whatever reads must
// write out as a file that reads back as the same digests, except for names that end in a carriage
// return, which the reader takes for the end of a line written with CRLF.
#include "models/pack_files.hpp"
#include "fuzz_support.hpp"

#include <algorithm>

using namespace mirefold::models;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& folder = mirefold::fuzz::scratch_folder();
    mirefold::fuzz::put_scratch_file(folder / CHECKSUMS_FILE, mirefold::fuzz::input_text(data, size));
    const PackChecksums checksums = read_pack_checksums(folder);
    if (std::ranges::any_of(checksums, [](const auto& entry) { return entry.first.ends_with('\r'); }))
        return 0;
    mirefold::fuzz::put_scratch_file(folder / CHECKSUMS_FILE, checksums_text(checksums));
    if (!(read_pack_checksums(folder) == checksums))
        __builtin_trap();
    return 0;
}
