// Feeds arbitrary bytes to the decoder of stored script values, as the earlier edition's browser
// database reader calls it: back references are kept only when their tag byte occurs at all.
#include "store/v8_value.hpp"
#include "fuzz_support.hpp"

using namespace mirefold::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = mirefold::fuzz::input_text(data, size);
    StoredValueReader reader { {}, bytes, 0, bytes.find('^') != std::string_view::npos };
    auto value = decode_v8_value(reader);
    if (value && reader.position > bytes.size())
        __builtin_trap();
    return 0;
}
