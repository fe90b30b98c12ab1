#pragma once

#include <string>

namespace mirefold::test {

// The model digest the meaning caches of these tests are kept under: the SHA-256 of the bytes
// "tiny passage finder", as in the cache fixtures.
inline const std::string MEANING_MODEL_DIGEST = "96856dcef7c516ba6ccf2cc87e4ae0aa4031b02e1cf764830b09452915247d54";

}
