#include "core/json_string.hpp"

namespace mirefold::core {

void append_json_escape(std::string& out, unsigned char c)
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

void append_json_string(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (needs_json_escape(c))
            append_json_escape(out, c);
        else
            out.push_back(ch);
    }
    out.push_back('"');
}

}
