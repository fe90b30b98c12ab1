// Feeds arbitrary bytes to the browser database reader as one write batch, framed as the only
// record of the folder's log file: the fuzzer then works on keys and values rather than on the
// log's framing, which the LevelDB log target covers.
#include "store/indexeddb_read.hpp"
#include "fuzz_support.hpp"
#include "leveldb_writer.hpp"

using namespace mirefold::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& folder = mirefold::fuzz::scratch_folder();
    mirefold::fuzz::put_scratch_file(folder / "000003.log",
        mirefold::test::log_file({ std::string(mirefold::fuzz::input_text(data, size)) }));
    auto outcome = read_indexeddb_folder(folder);
    if (outcome.unreadable)
        __builtin_trap();
    return 0;
}
