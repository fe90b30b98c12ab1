// Feeds arbitrary bytes to the LevelDB table reader as one table file.
#include "store/leveldb_read.hpp"
#include "fuzz_support.hpp"

using namespace mirefold::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LatestValues latest;
    apply_leveldb_table(latest, mirefold::fuzz::input_text(data, size));
    return 0;
}
