/*
 * Computes SHA-256 digests with libsodium and returns them as hex text. Bytes in memory go to the
 * hash in one update, while paths and open descriptors share hash_blocks, which feeds it block by
 * block and differs only in the reader it is handed.
 */
#include "platform/sha256.hpp"

#include "platform/fs.hpp"
#include "platform/hex.hpp"

#include <sodium.h>

#include <array>
#include <functional>
#include <span>
#include <vector>

namespace mirefold::platform {

namespace {

constexpr std::size_t HASH_BLOCK = 1024 * 1024;

// One digest fed in pieces; the one-shot and the file digest both go through it.
class Sha256 {
public:
    Sha256() { crypto_hash_sha256_init(&state_); }

    void update(std::string_view bytes)
    {
        crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }

    // Finalizing uses up the state, so call this once, after the last update; a further digest
    // needs a new Sha256.
    std::string hex()
    {
        std::array<unsigned char, crypto_hash_sha256_BYTES> digest {};
        crypto_hash_sha256_final(&state_, digest.data());
        std::string out;
        hex_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()), out);
        return out;
    }

private:
    crypto_hash_sha256_state state_;
};

// Digests what `read` hands over, through one buffer of HASH_BLOCK bytes.
template<class Read>
Result<std::string> hash_blocks(const Read& read)
{
    // A vector keeps this 1 MiB buffer on the heap, off the calling thread's stack.
    std::vector<char> buffer(HASH_BLOCK, 0);
    Sha256 hash;
    // A read that fails part-way discards the partial digest, and only the text of its error is
    // passed on.
    if (auto done = read(std::span<char>(buffer), [&](std::string_view block) { hash.update(block); }); !done)
        return fail(done.error().text);
    return hash.hex();
}

}

std::string sha256_hex(std::string_view bytes)
{
    Sha256 hash;
    hash.update(bytes);
    return hash.hex();
}

Result<std::string> file_sha256_hex(const std::filesystem::path& path)
{
    return hash_blocks([&](std::span<char> buffer, const std::function<void(std::string_view)>& consume) {
        return read_file_blocks(path, buffer, consume);
    });
}

Result<std::string> descriptor_sha256_hex(const UniqueFd& fd)
{
    return hash_blocks([&](std::span<char> buffer, const std::function<void(std::string_view)>& consume) {
        return read_descriptor_blocks(fd, buffer, consume);
    });
}

}
