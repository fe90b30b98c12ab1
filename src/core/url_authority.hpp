#pragma once

// Whether a web address's authority names a host every reader takes alike, so that links stay safe.

#include <string_view>

namespace mirefold::core {

// Whether the authority of a web address (what stands between the slashes after the scheme and
// the path) names a host: an optional user part before one "@", then a host name, a dotted IPv4
// address or a bracketed IPv6 address, then an optional ":" and port. Only forms that every URL
// reader takes for the same host pass; anything a reader might resolve differently is refused.
// A host name beyond ASCII passes only when it is its own UTS-46 form (nontransitional and
// transitional alike, with the checks on joiners and bidirectional labels and the host-name rules
// but for "_") and its own NFKC form, so that nothing a browser maps first (full stops, full-width
// digits, signs that stand for "/", "?", "#", "@" or ":") can turn it into another host or a
// number; every name must keep to 253 bytes and labels to 63 in its ASCII form. The text is
// expected in lower case.
bool is_host_authority(std::string_view authority);

}
