#pragma once

// The compact JSON form of a fact.

#include <string>

#include "continuity/facts/facts.hpp"

namespace mirefold::continuity {

// One compact JSON object per fact, members in field order; optional members only when present and
// flags only when set, as in the reference form.
void write_fact_json(const Fact& fact, std::string& out);
std::string fact_json(const Fact& fact);

}
