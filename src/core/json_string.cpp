/*
 * Puts quotes round a text and copies it byte by byte, letting the shared helpers pick and write
 * escapes.
 */
#include "core/json_string.hpp"

namespace mirefold::core {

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
