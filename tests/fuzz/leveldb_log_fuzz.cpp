// Feeds arbitrary bytes to the LevelDB log reader as a log file, and each record it gives to the
// write-batch reader, as the folder reader does.
#include "store/leveldb_read.hpp"
#include "fuzz_support.hpp"

using namespace mirefold::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LatestValues latest;
    for (const auto& batch : read_leveldb_log(mirefold::fuzz::input_text(data, size)))
        apply_leveldb_batch(latest, batch);
    return 0;
}
