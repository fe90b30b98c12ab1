#include "core/url_authority.hpp"

#include "core/chars.hpp"

#include <unicode/normalizer2.h>
#include <unicode/bytestream.h>
#include <unicode/stringpiece.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::core {

namespace {

constexpr std::size_t NO_POSITION = std::string_view::npos;

bool is_non_ascii(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

bool is_hex(char c)
{
    return is_lower_hex_digit(static_cast<unsigned char>(c));
}

bool is_digit(char c)
{
    return is_ascii_digit(static_cast<unsigned char>(c));
}

// The user part as the URI grammar has it (letters, digits, "-._~", "!$&'()*+,;=", ":" and
// percent escapes), with characters beyond ASCII as an internationalised address may hold them.
bool is_user_info(std::string_view text)
{
    constexpr std::string_view MARKS = "-._~!$&'()*+,;=:";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (text.size() - i < 3 || !is_hex(text[i + 1]) || !is_hex(text[i + 2]))
                return false;
            i += 2;
        } else if (!(is_ascii_alnum(static_cast<unsigned char>(c)) || is_non_ascii(c) || MARKS.find(c) != NO_POSITION)) {
            return false;
        }
    }
    return true;
}

// Four decimal parts of 0 to 255 without leading zeros: the one IPv4 form that no reader takes
// for octal, for a shortened address or for a name.
bool is_dotted_ipv4(std::string_view text)
{
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == NO_POSITION ? NO_POSITION : dot - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') || !std::ranges::all_of(part, is_digit))
            return false;
        int value = 0;
        for (char c : part)
            value = value * 10 + (c - '0');
        if (value > 255)
            return false;
        ++parts;
        if (dot == NO_POSITION)
            return parts == 4;
        if (parts == 4)
            return false;
        start = dot + 1;
    }
}

// Up to eight groups of one to four hex digits, at most one "::" standing for at least one group,
// and optionally a dotted IPv4 address as the last two groups. No zone.
bool is_ipv6(std::string_view text)
{
    int groups = 0;
    bool compressed = false;
    std::size_t at = 0;
    if (text.starts_with("::")) {
        compressed = true;
        at = 2;
    } else if (text.starts_with(':')) {
        return false;
    }
    while (at < text.size()) {
        std::size_t colon = text.find(':', at);
        std::string_view group = text.substr(at, colon == NO_POSITION ? NO_POSITION : colon - at);
        if (colon == NO_POSITION && group.find('.') != NO_POSITION) {
            if (groups > 6 || !is_dotted_ipv4(group))
                return false;
            groups += 2;
            break;
        }
        if (groups == 8 || group.empty() || group.size() > 4 || !std::ranges::all_of(group, is_hex))
            return false;
        ++groups;
        if (colon == NO_POSITION)
            break;
        at = colon + 1;
        if (at == text.size())
            return false;
        if (text[at] == ':') {
            if (compressed)
                return false;
            compressed = true;
            ++at;
        }
    }
    return compressed ? groups < 8 : groups == 8;
}

// Browsers read a name whose last label is a decimal or "0x" number as an IPv4 address.
bool ends_in_number(std::string_view name)
{
    if (name.ends_with('.'))
        name.remove_suffix(1);
    std::string_view last = name.substr(name.rfind('.') + 1);
    if (last.starts_with("0x"))
        return std::ranges::all_of(last.substr(2), is_hex);
    return !last.empty() && std::ranges::all_of(last, is_digit);
}

// Labels of letters, digits, "-" and "_" (and characters beyond ASCII, which the mapping below
// judges), joined by single dots, with at most one dot at the end.
bool is_host_name(std::string_view name)
{
    if (name.ends_with('.'))
        name.remove_suffix(1);
    auto label_char = [](char c) { return is_ascii_alnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || is_non_ascii(c); };
    std::size_t start = 0;
    while (true) {
        std::size_t dot = name.find('.', start);
        std::string_view label = name.substr(start, dot == NO_POSITION ? NO_POSITION : dot - start);
        if (label.empty() || !std::ranges::all_of(label, label_char))
            return false;
        if (dot == NO_POSITION)
            return true;
        start = dot + 1;
    }
}

std::vector<std::string_view> split_labels(std::string_view name)
{
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = name.find('.', start);
        labels.push_back(name.substr(start, dot == NO_POSITION ? NO_POSITION : dot - start));
        if (dot == NO_POSITION)
            return labels;
        start = dot + 1;
    }
}

// Hyphens at the ends of a label or in its third and fourth places make no reader take the name
// for another one, and browsers accept them.
constexpr std::uint32_t IGNORED_IDNA_ERRORS
    = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// The three ways a name is mapped: as browsers map it; by the transitional rules of older readers;
// and by the host-name rules that bar ASCII characters but letters, digits and "-".
enum class Rules { nontransitional, transitional, host_name };

enum class Form { ascii, unicode };

// The mappings are immutable once opened and safe to share between threads.
const UIDNA* mapping(Rules rules)
{
    struct Mapping {
        UIDNA* handle = nullptr;
        explicit Mapping(std::uint32_t options)
        {
            UErrorCode status = U_ZERO_ERROR;
            handle = uidna_openUTS46(options | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
            if (U_FAILURE(status))
                handle = nullptr;
        }
        ~Mapping() { uidna_close(handle); }
        Mapping(const Mapping&) = delete;
        Mapping& operator=(const Mapping&) = delete;
    };
    constexpr std::uint32_t NONTRANSITIONAL = UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
    static const Mapping nontransitional(NONTRANSITIONAL);
    static const Mapping transitional(0);
    static const Mapping host_name(NONTRANSITIONAL | UIDNA_USE_STD3_RULES);
    switch (rules) {
    case Rules::nontransitional:
        return nontransitional.handle;
    case Rules::transitional:
        return transitional.handle;
    case Rules::host_name:
        return host_name.handle;
    }
    return nullptr;
}

struct Mapped {
    std::string text;
    std::uint32_t errors = 0;
};

constexpr std::uint32_t FAILED = ~std::uint32_t {0};

// The name as the mapping gives it; a failure of the library itself counts as an error.
Mapped map_name(std::string_view name, Rules rules, Form form)
{
    Mapped out;
    const UIDNA* idna = mapping(rules);
    if (!idna) {
        out.errors = FAILED;
        return out;
    }
    out.text.resize(name.size() * 4 + 64);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        auto length = static_cast<std::int32_t>(name.size());
        auto capacity = static_cast<std::int32_t>(out.text.size());
        std::int32_t written = form == Form::ascii
            ? uidna_nameToASCII_UTF8(idna, name.data(), length, out.text.data(), capacity, &info, &status)
            : uidna_nameToUnicodeUTF8(idna, name.data(), length, out.text.data(), capacity, &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
            out.text.resize(static_cast<std::size_t>(written));
            continue;
        }
        if (U_FAILURE(status))
            break;
        out.text.resize(static_cast<std::size_t>(written));
        out.errors = info.errors & ~IGNORED_IDNA_ERRORS;
        return out;
    }
    out.errors = FAILED;
    return out;
}

// The compatibility (NFKC) form, or nothing when the library fails.
std::optional<std::string> compatibility_form(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string out;
    icu::StringByteSink<std::string> sink(&out);
    nfkc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink, nullptr, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

// Whether every reader resolves the name to the name itself. A browser maps a name by UTS-46
// (compatibility forms, full stops such as "\u3002", full-width digits, characters that stand for
// "/", "?", "#", "@" or ":") before it looks it up or reads it as a number; an older reader maps
// by the transitional rules, which drop the joiners and turn "\u00DF" into "ss". A name passes only
// when it is already in the one form that all of these give back: nothing mapped, nothing refused
// by the checks on joiners, bidirectional labels and length, no character the host-name rules bar.
bool maps_to_itself(std::string_view name)
{
    // Every character is at least one of the ASCII form, which keeps to 253 bytes (254 with the
    // final dot), and takes at most four bytes here: a longer text cannot pass.
    constexpr std::size_t MAX_NAME_BYTES = 4 * 254;
    if (name.size() > MAX_NAME_BYTES)
        return false;
    std::string lower = ascii_lower(name);
    Mapped ascii = map_name(lower, Rules::nontransitional, Form::ascii);
    if (ascii.errors != 0)
        return false;
    if (is_ascii(lower))
        return ascii.text == lower;
    if (compatibility_form(lower) != lower)
        return false;
    Mapped unicode = map_name(lower, Rules::nontransitional, Form::unicode);
    Mapped transitional = map_name(lower, Rules::transitional, Form::unicode);
    // The host-name rules also bar the few characters beyond ASCII that decompose into a barred
    // ASCII one ("=", "<", ">"). "_" stays allowed, as browsers allow it, so a digit stands in for
    // it in this one check.
    std::string digits_for_underscores = lower;
    std::ranges::replace(digits_for_underscores, '_', '0');
    Mapped host_name = map_name(digits_for_underscores, Rules::host_name, Form::ascii);
    if (unicode.errors != 0 || transitional.errors != 0 || (host_name.errors & UIDNA_ERROR_DISALLOWED) != 0)
        return false;
    // Label by label, since an ASCII label ("xn--" ones too) stands as written in the ASCII form
    // and any other stands as written in the Unicode forms.
    std::vector<std::string_view> labels = split_labels(lower);
    std::vector<std::string_view> ascii_labels = split_labels(ascii.text);
    std::vector<std::string_view> unicode_labels = split_labels(unicode.text);
    std::vector<std::string_view> transitional_labels = split_labels(transitional.text);
    if (ascii_labels.size() != labels.size() || unicode_labels.size() != labels.size()
        || transitional_labels.size() != labels.size())
        return false;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        bool same = is_ascii(labels[i]) ? ascii_labels[i] == labels[i]
                                        : unicode_labels[i] == labels[i] && transitional_labels[i] == labels[i];
        if (!same)
            return false;
    }
    return true;
}

bool is_host(std::string_view host)
{
    if (host.starts_with('['))
        return host.size() >= 2 && host.ends_with(']') && is_ipv6(host.substr(1, host.size() - 2));
    // A name that maps to itself has the last label of its ASCII form as written (an "xn--" label
    // when it is not ASCII), so the number test on the text as written is the one on that form.
    if (ends_in_number(host))
        return is_dotted_ipv4(host);
    return is_host_name(host) && maps_to_itself(host);
}

// Digits only, empty allowed (the scheme's own port), up to 65535.
bool is_port(std::string_view port)
{
    unsigned value = 0;
    for (char c : port) {
        if (!is_digit(c))
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 65535)
            return false;
    }
    return true;
}

}

bool is_host_authority(std::string_view authority)
{
    std::size_t at = authority.find('@');
    if (at != NO_POSITION) {
        // Readers split "a@b@c" at different signs, so more than one names no single host. A
        // reader that takes the compatibility form of the text would end the authority at a
        // character that stands for "/", "?", "#" or "@" in the user part, so that form must be a
        // user part too.
        std::string_view user = authority.substr(0, at);
        if (authority.find('@', at + 1) != NO_POSITION || !is_user_info(user))
            return false;
        if (!is_ascii(user)) {
            std::optional<std::string> compatible = compatibility_form(user);
            if (!compatible || !is_user_info(*compatible))
                return false;
        }
        authority.remove_prefix(at + 1);
    }
    std::size_t host_end = authority.find(':');
    if (authority.starts_with('[')) {
        host_end = authority.find(']');
        if (host_end == NO_POSITION)
            return false;
        ++host_end;
    }
    std::string_view host = authority.substr(0, host_end);
    std::string_view rest = host_end == NO_POSITION ? std::string_view {} : authority.substr(host_end);
    if (!rest.empty() && (rest[0] != ':' || !is_port(rest.substr(1))))
        return false;
    return is_host(host);
}

}
