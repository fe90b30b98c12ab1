#pragma once

// Minisign keys and signatures made at test time, in the files' own format: a public-key file of
// two lines and a signature file of four, each handed over as the base64 text of the whole file.

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

namespace mirefold::update::signing {

inline std::string base64(std::string_view bytes)
{
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
        sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

inline std::string_view as_text(const unsigned char* bytes, std::size_t size)
{
    return { reinterpret_cast<const char*>(bytes), size };
}

struct SigningKey {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key {};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key {};
    std::string key_id = "\x01\x02\x03\x04\x05\x06\x07\x08";

    SigningKey()
    {
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair(public_key.data(), secret_key.data());
    }

    // The 152-character text the build setting holds.
    std::string public_key_text() const
    {
        const std::string record = "Ed" + key_id + std::string(as_text(public_key.data(), public_key.size()));
        return base64("untrusted comment: minisign public key 0807060504030201\n" + base64(record) + "\n");
    }

    std::string sign(std::string_view message) const
    {
        std::array<unsigned char, crypto_sign_BYTES> signature {};
        crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
            message.size(), secret_key.data());
        return std::string(as_text(signature.data(), signature.size()));
    }

    // A signature file of `bytes`: "Ed" signs the bytes, "ED" their BLAKE2b-512 digest.
    std::string signature_text(std::string_view bytes, std::string_view trusted_comment, std::string_view algorithm = "ED",
        std::string_view comment_prefix = "trusted comment: ") const
    {
        std::string message(bytes);
        if (algorithm == "ED") {
            std::array<unsigned char, crypto_generichash_BYTES_MAX> digest {};
            crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                bytes.size(), nullptr, 0);
            message = std::string(as_text(digest.data(), digest.size()));
        }
        const std::string signature = sign(message);
        const std::string global = sign(signature + std::string(trusted_comment));
        return base64("untrusted comment: signature from minisign secret key\n"
            + base64(std::string(algorithm) + key_id + signature) + "\n" + std::string(comment_prefix)
            + std::string(trusted_comment) + "\n" + base64(global) + "\n");
    }
};

}
