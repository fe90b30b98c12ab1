/*
 * Forwards to core's writer, so no escaping rules live here.
 */
#include "continuity/text/compact_json.hpp"

#include "core/json_string.hpp"

namespace mirefold::continuity {

void append_json_string(std::string& out, std::string_view text)
{
    core::append_json_string(out, text);
}

}
