/*
 * Packs a linked program's binary into one byte string and unpacks it only when key, lengths and
 * digest all agree. The reader takes the fields in the order the writer puts them (magic, key
 * length, key, format, binary length, digest, binary), so a change to one function needs the same
 * change in the other.
 */
#include "ui/gui_program_cache.hpp"

#include "platform/sha256.hpp"
#include "ui/kept_bytes.hpp"

namespace mirefold::ui {

namespace {

constexpr std::string_view PROGRAM_MAGIC = "mirefold interface program 1\n";
// A SHA-256 digest written in hex is 64 characters, so it is stored without a length of its own.
constexpr std::size_t PROGRAM_DIGEST_SIZE = 64;

}

std::string save_gui_program(std::string_view key, std::uint32_t format, std::string_view binary)
{
    KeptBytesWriter out;
    out.put_bytes(PROGRAM_MAGIC);
    out.put(static_cast<std::uint32_t>(key.size()));
    out.put_bytes(key);
    out.put(format);
    out.put(static_cast<std::uint32_t>(binary.size()));
    out.put_bytes(platform::sha256_hex(binary));
    out.put_bytes(binary);
    return out.take();
}

std::optional<KeptProgram> load_gui_program(std::string_view bytes, std::string_view key)
{
    KeptBytesReader in(bytes);
    std::uint32_t key_size = 0, size = 0;
    KeptProgram kept;
    auto magic = in.get_bytes(PROGRAM_MAGIC.size());
    if (!magic || *magic != PROGRAM_MAGIC || !in.get(key_size))
        return std::nullopt;
    auto stored_key = in.get_bytes(key_size);
    if (!stored_key || *stored_key != key || !in.get(kept.format) || !in.get(size))
        return std::nullopt;
    auto digest = in.get_bytes(PROGRAM_DIGEST_SIZE);
    auto binary = in.get_bytes(size);
    if (!digest || !binary || !in.done() || binary->empty() || platform::sha256_hex(*binary) != *digest)
        return std::nullopt;
    kept.binary = *binary;
    return kept;
}

}
