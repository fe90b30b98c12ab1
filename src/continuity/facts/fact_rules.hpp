#pragma once

// Reading the world's rules, their exceptions and the travel times from rule lines.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "continuity/facts/fact_context.hpp"

namespace mirefold::continuity {

struct WorldRuleReading {
    std::vector<WorldRule> rules;
    std::vector<TravelRule> travel;
};

// The exception an exception line states ("Unless: invited." is "invited").
std::optional<std::string> rule_exception_text(std::string_view line);
std::vector<std::string> collect_rule_exceptions(const std::vector<std::string_view>& lines);

// The rule and travel-time lines of one passage, line by line. Outside cards a rule needs its
// "Rule:"-style prefix; travel lines never do.
WorldRuleReading read_world_rules(FactContext& context, const Passage& passage);

// Adds the passage's rules to the scan's lists, one record per key; nothing for links, and nothing
// for cards unless cards are included.
void collect_world_rules(FactContext& context, const Passage& passage);

}
