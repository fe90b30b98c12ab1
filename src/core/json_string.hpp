#pragma once

// The escapes of bytes inside a JSON string, shared by the project writer's byte loop.

#include <string>
#include <string_view>

namespace mirefold::core {

// Whether a byte stands escaped in a JSON string: a control below U+0020, '"' or '\'.
inline bool needs_json_escape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

// Appends the escape of a byte that needs one: \" \\ \b \t \n \f \r for those, \u00 and two
// lower-case hex digits for the other controls. Inline, as the project writer calls it from its
// byte loop.
inline void append_json_escape(std::string& out, unsigned char c)
{
    static constexpr char HEX[] = "0123456789abcdef";
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default:
        out += "\\u00";
        out += HEX[c >> 4];
        out += HEX[c & 0xF];
    }
}

// Appends the text as a compact JSON string: the escapes above for the bytes that need them,
// every other byte unchanged (UTF-8 or not). Fingerprints, signatures and stored settings hash or
// compare this form, so it is written here rather than left to a library's choices.
void append_json_string(std::string& out, std::string_view text);

}
