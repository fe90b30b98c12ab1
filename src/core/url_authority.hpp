#pragma once

#include <string_view>

namespace mirefold::core {

// Whether the authority of a web address (what stands between the slashes after the scheme and
// the path) names a host: an optional user part before one "@", then a host name, a dotted IPv4
// address or a bracketed IPv6 address, then an optional ":" and port. Only forms that every URL
// reader takes for the same host pass; anything a reader might resolve differently is refused.
// The text is expected in lower case.
bool is_host_authority(std::string_view authority);

}
