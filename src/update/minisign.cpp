/*
 * Decides whether downloaded bytes carry a valid minisign signature made for a given release
 * version. Key and signature texts are base64 twice over: the outer layer gives lines of text, and
 * some of those lines hold base64 records of raw bytes. The first gate checks both signatures and
 * hands back the trusted comment; only then does the second gate read the version from it.
 * Malformed text and a bad signature end in the same mismatch sentence.
 */
#include "update/minisign.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "update/release_version.hpp"

#include <fmt/format.h>
#include <sodium.h>

namespace mirefold::update {

namespace {

constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";
// Two algorithm letters, eight key id bytes and 32 key bytes: 2 + 8 + 32 = 42. A signature record
// ends in 64 signature bytes instead: 2 + 8 + 64 = 74.
constexpr std::size_t KEY_RECORD_SIZE = 42;
constexpr std::size_t SIGNATURE_RECORD_SIZE = 74;

std::optional<std::string> base64_decode(std::string_view text)
{
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium reports success even when it stops early at a foreign
    // character, so the comparison of `end` is what refuses trailing text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
            &length, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Reads 64 bytes at `signature` whatever its length, so callers check the record sizes first.
bool ed25519_verify(std::string_view signature, std::string_view message, const Ed25519Key& key)
{
    return crypto_sign_verify_detached(bytes_of(signature), bytes_of(message), message.size(), key.bytes.data()) == 0;
}

// The signature check proper; false for any failure of it.
bool signatures_hold(std::string_view bytes, std::string_view signature_text, std::string_view public_key_text,
    std::string& trusted_comment)
{
    const auto key_lines = decode_minisign_text(public_key_text);
    if (!key_lines || key_lines->size() < 2)
        return false;
    const auto key_record = base64_decode(core::trim_unicode_white((*key_lines)[1]));
    const auto lines = decode_minisign_text(signature_text);
    if (!key_record || !lines || lines->size() < 4)
        return false;
    const auto signature_record = base64_decode(core::trim_unicode_white((*lines)[1]));
    const auto global = base64_decode(core::trim_unicode_white((*lines)[3]));
    const std::string& comment_line = (*lines)[2];
    if (!signature_record || !global || !comment_line.starts_with(TRUSTED_PREFIX))
        return false;
    // Filled in before anything is verified, so it means something only when the function returns
    // true.
    trusted_comment = comment_line.substr(TRUSTED_PREFIX.size());
    // The sizes are tested first because compare throws when a record is shorter than its offset,
    // and the fixed offsets further down rely on them too.
    if (key_record->size() != KEY_RECORD_SIZE || !key_record->starts_with("Ed")
        || signature_record->size() != SIGNATURE_RECORD_SIZE || global->size() != crypto_sign_BYTES
        || key_record->compare(2, 8, *signature_record, 2, 8) != 0)
        return false;
    // This call also initialises sodium ahead of the hashing and verifying below.
    const auto key = ed25519_key_from_bytes(std::string_view(*key_record).substr(10));
    if (!key || (*signature_record)[0] != 'E')
        return false;
    const std::string_view signature = std::string_view(*signature_record).substr(10);
    bool signed_ok = false;
    if ((*signature_record)[1] == 'D') {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest {};
        crypto_generichash(digest.data(), digest.size(), bytes_of(bytes), bytes.size(), nullptr, 0);
        signed_ok = ed25519_verify(signature,
            std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()), *key);
    } else if ((*signature_record)[1] == 'd') {
        signed_ok = ed25519_verify(signature, bytes, *key);
    }
    // The second signature covers the 64 raw signature bytes followed by the comment without its
    // prefix, which ties the version in the comment to this very file.
    return signed_ok && ed25519_verify(*global, std::string(signature) + trusted_comment, *key);
}

bool signed_as_version(std::string_view trusted_comment, std::string_view release_version)
{
    constexpr std::string_view FIELD = "version:";
    // The first version field decides, even when it does not parse. For file:a, a tab and
    // version:v0.5.0, the first pass drops seven characters and the second compares 0.5.0 as
    // numbers, so the leading v does not matter.
    while (true) {
        const std::size_t tab = trusted_comment.find('\t');
        const std::string_view field = trusted_comment.substr(0, tab);
        if (field.size() >= FIELD.size() && field.starts_with(FIELD)) {
            const auto signed_version = parse_release_version(field.substr(FIELD.size()));
            const auto expected = parse_release_version(release_version);
            return signed_version && expected && *signed_version == *expected;
        }
        if (tab == std::string_view::npos)
            return false;
        trusted_comment.remove_prefix(tab + 1);
    }
}

}

std::string signature_mismatch_text()
{
    return std::string(SIGNATURE_MISMATCH_TEXT);
}

std::optional<std::vector<std::string>> decode_minisign_text(std::string_view text)
{
    auto decoded = base64_decode(core::trim_unicode_white(text));
    if (!decoded || !core::is_valid_utf8(*decoded))
        return std::nullopt;
    std::vector<std::string> lines;
    std::string_view rest = *decoded;
    // Text ending in a newline yields one more, empty line, so callers test for a least number of
    // lines and not an exact one.
    while (true) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

Result<Ed25519Key> ed25519_key_from_bytes(std::string_view bytes)
{
    if (sodium_init() < 0)
        return fail("the signature library could not start");
    Ed25519Key key;
    // The length test must come first, since the point check reads 32 bytes from the pointer.
    if (bytes.size() != key.bytes.size() || crypto_core_ed25519_is_valid_point(bytes_of(bytes)) != 1)
        return fail("not a point of the curve");
    std::copy(bytes.begin(), bytes.end(), key.bytes.begin());
    return key;
}

std::optional<std::string> verify_release_signature(std::string_view bytes, std::string_view signature_text,
    std::string_view public_key_text, std::string_view release_version)
{
    std::string trusted_comment;
    if (!signatures_hold(bytes, signature_text, public_key_text, trusted_comment))
        return signature_mismatch_text();
    if (!signed_as_version(trusted_comment, release_version))
        return fmt::format("The download is not signed as version {}, so it was not installed.", release_version);
    return std::nullopt;
}

}
