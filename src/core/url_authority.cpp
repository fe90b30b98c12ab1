#include "core/url_authority.hpp"

#include "core/chars.hpp"

#include <algorithm>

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

// Labels of letters, digits, "-" and "_" (and characters beyond ASCII, which readers map to their
// ASCII form), joined by single dots, with at most one dot at the end.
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

bool is_host(std::string_view host)
{
    if (host.starts_with('['))
        return host.size() >= 2 && host.ends_with(']') && is_ipv6(host.substr(1, host.size() - 2));
    if (ends_in_number(host))
        return is_dotted_ipv4(host);
    return is_host_name(host);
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
        // Readers split "a@b@c" at different signs, so more than one names no single host.
        if (authority.find('@', at + 1) != NO_POSITION || !is_user_info(authority.substr(0, at)))
            return false;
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
