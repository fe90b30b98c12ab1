#include "ui/gui_program_cache.hpp"

#include "platform/sha256.hpp"

#include <cstring>

namespace mirefold::ui {

namespace {

constexpr std::string_view PROGRAM_MAGIC = "mirefold interface program 1\n";
constexpr std::size_t PROGRAM_DIGEST_SIZE = 64;

void put_word(std::string& out, std::uint32_t value)
{
    char bytes[4];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof bytes);
}

bool take_word(std::string_view& rest, std::uint32_t& value)
{
    if (rest.size() < sizeof value)
        return false;
    std::memcpy(&value, rest.data(), sizeof value);
    rest.remove_prefix(sizeof value);
    return true;
}

std::optional<std::string_view> take_bytes(std::string_view& rest, std::size_t size)
{
    if (rest.size() < size)
        return std::nullopt;
    auto bytes = rest.substr(0, size);
    rest.remove_prefix(size);
    return bytes;
}

}

std::string save_gui_program(std::string_view key, std::uint32_t format, std::string_view binary)
{
    std::string out(PROGRAM_MAGIC);
    put_word(out, static_cast<std::uint32_t>(key.size()));
    out += key;
    put_word(out, format);
    put_word(out, static_cast<std::uint32_t>(binary.size()));
    out += platform::sha256_hex(binary);
    out += binary;
    return out;
}

std::optional<KeptProgram> load_gui_program(std::string_view bytes, std::string_view key)
{
    std::string_view rest = bytes;
    std::uint32_t key_size = 0, size = 0;
    KeptProgram kept;
    auto magic = take_bytes(rest, PROGRAM_MAGIC.size());
    if (!magic || *magic != PROGRAM_MAGIC || !take_word(rest, key_size))
        return std::nullopt;
    auto stored_key = take_bytes(rest, key_size);
    if (!stored_key || *stored_key != key || !take_word(rest, kept.format) || !take_word(rest, size))
        return std::nullopt;
    auto digest = take_bytes(rest, PROGRAM_DIGEST_SIZE);
    auto binary = take_bytes(rest, size);
    if (!digest || !binary || !rest.empty() || binary->empty() || platform::sha256_hex(*binary) != *digest)
        return std::nullopt;
    kept.binary = *binary;
    return kept;
}

}
