#pragma once

// Checking a download against its minisign signature and the program's public key.

#include "platform/result.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::update {

inline constexpr std::string_view SIGNATURE_MISMATCH_TEXT
    = "The download does not match its signature, so it was not installed.";

std::string signature_mismatch_text();

// The lines of a minisign file given as base64 text (the public key, or a release's signature):
// trimmed, decoded (standard alphabet, canonical padding), UTF-8, split at "\n" with a "\r"
// before it dropped.
[[nodiscard]] std::optional<std::vector<std::string>> decode_minisign_text(std::string_view text);

struct Ed25519Key {
    std::array<unsigned char, 32> bytes {};
};

// The 32 bytes of a public key, when they are a point of the curve.
[[nodiscard]] Result<Ed25519Key> ed25519_key_from_bytes(std::string_view bytes);

// Whether `bytes` are what the key's owner signed for `release_version`: both signatures of the
// minisign file (over the bytes, or over their BLAKE2b-512 digest for "ED"), the key id, and the
// trusted comment's first "version:" field equal to the release's version. Gives the sentence to
// show when they are not.
[[nodiscard]] std::optional<std::string> verify_release_signature(std::string_view bytes,
    std::string_view signature_text, std::string_view public_key_text, std::string_view release_version);

}
