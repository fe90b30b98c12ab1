#pragma once

// The scope and analysis the writer chose to narrow a research question.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "research/snapshot.hpp"

namespace mirefold::research {

// What the writer chose to narrow a question, kept as typed; the research engine reads and
// checks every value when the question runs.
struct ResearchScope {
    std::string scope_id;
    std::string mode = "auto";
    std::string term;
    std::string page;
    std::string block_from;
    std::string block_to;
    std::string proximity = "25";
    bool case_sensitive = false;
    std::string entity_id;
    std::string depth = "1";
    bool include_tags = false;
    // Absent until the writer picks which sources a search reads.
    std::optional<std::string> kinds;
    friend bool operator==(const ResearchScope&, const ResearchScope&) = default;
};

struct ScopeChoice {
    std::string value;
    std::string label;
    friend bool operator==(const ScopeChoice&, const ScopeChoice&) = default;
};

struct ScopePages {
    std::uint64_t pages = 0;
    bool is_file = false;
    friend bool operator==(const ScopePages&, const ScopePages&) = default;
};

inline constexpr std::string_view ALL_SOURCES = "manuscript,card";
inline constexpr std::string_view FIND_IN_PROSE = "Find entities in scoped prose";

ResearchScope default_research_scope(std::string scope_id);
// The question's argument object: every field by its key, the depth as a number, "kinds" only once chosen.
nlohmann::json research_scope_arguments(const ResearchScope& scope);
// The pages of the chosen scope, or of the manuscript root when the chosen one is gone.
ScopePages scope_page_count(const research::ResearchSnapshot& snapshot, std::string_view scope_id);
// A new scope empties the page and the passage range; the same one keeps them.
void select_scope(ResearchScope& scope, std::string scope_id);

std::vector<ScopeChoice> scope_choices(const research::ResearchSnapshot& snapshot);
std::vector<ScopeChoice> analysis_choices(bool meaning_available);
void collect_entity_choices(const research::ResearchSnapshot& snapshot, std::vector<ScopeChoice>& choices);
// The starting-entity list: no entity first, then every item but passages.
std::vector<ScopeChoice> entity_choices(const research::ResearchSnapshot& snapshot);
std::vector<ScopeChoice> pair_choices(const std::vector<std::pair<std::string_view, std::string_view>>& table);
std::vector<ScopeChoice> static_choices(const std::vector<std::string_view>& values);
std::vector<ScopeChoice> search_source_choices();
std::vector<ScopeChoice> depth_choices();

}
