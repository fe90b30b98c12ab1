/*
 * Turns the choices that narrow a research question into its JSON arguments, and builds the value
 * and label lists for those choices. A scope starts from its defaults, select_scope moves it to
 * another part of the manuscript, and research_scope_arguments writes it out. The list builders
 * and the page count read a ResearchSnapshot without changing it. Choice values are strings in the
 * form the scope's fields hold, so numbers and source lists are parsed when the arguments are
 * written.
 */
#include "research/research_scope.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace mirefold::research {

namespace {

constexpr std::uint64_t FALLBACK_DEPTH = 1;

// An unsigned decimal with one optional leading "+"; anything else, or too large, is 1.
std::uint64_t depth_number(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    // The empty test is needed because all_of is true for no characters, as after a lone "+". A
    // second sign fails here too, so "++2" gives 1.
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return FALLBACK_DEPTH;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits can still overflow: 18446744073709551616 is one past the 64-bit maximum and gives 1.
    // A typed "0" stays 0, since no range is applied here.
    if (error != std::errc{} || end != text.data() + text.size())
        return FALLBACK_DEPTH;
    return value;
}

// Empty parts are kept: "manuscript,card" gives two entries, "card," gives "card" and "", and an
// empty text gives one empty string.
nlohmann::json split_kinds(std::string_view text)
{
    nlohmann::json kinds = nlohmann::json::array();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is npos - start, which substr cuts to the rest of the
        // text.
        kinds.push_back(std::string(text.substr(start, comma - start)));
        if (comma == std::string_view::npos)
            return kinds;
        // After a trailing comma this equals the text's size, still a valid start for substr, so
        // the next pass adds "" and returns.
        start = comma + 1;
    }
}

}

ResearchScope default_research_scope(std::string scope_id)
{
    ResearchScope scope;
    scope.scope_id = std::move(scope_id);
    return scope;
}

nlohmann::json research_scope_arguments(const ResearchScope& scope)
{
    nlohmann::json arguments = nlohmann::json::object();
    arguments["scopeId"] = scope.scope_id;
    arguments["mode"] = scope.mode;
    arguments["term"] = scope.term;
    arguments["page"] = scope.page;
    arguments["blockFrom"] = scope.block_from;
    arguments["blockTo"] = scope.block_to;
    arguments["proximity"] = scope.proximity;
    arguments["caseSensitive"] = scope.case_sensitive;
    arguments["entityId"] = scope.entity_id;
    // Depth alone is converted to a number; page, block range and proximity go out as the strings
    // they are held in.
    arguments["depth"] = depth_number(scope.depth);
    arguments["includeTags"] = scope.include_tags;
    if (scope.kinds)
        arguments["kinds"] = split_kinds(*scope.kinds);
    return arguments;
}

ScopePages scope_page_count(const research::ResearchSnapshot& snapshot, std::string_view scope_id)
{
    auto found = std::ranges::find(snapshot.scopes, scope_id, &research::SnapshotScope::id);
    if (found == snapshot.scopes.end())
        found = std::ranges::find(snapshot.scopes, snapshot.manuscript_id, &research::SnapshotScope::id);
    if (found == snapshot.scopes.end())
        return {};
    // A set makes each membership test cheap and counts a document once even if the scope lists
    // its id twice.
    const std::unordered_set<std::string> ids(found->document_ids.begin(), found->document_ids.end());
    // The kind comes from the scope actually found, so a fallback to the manuscript reports that
    // scope's kind, not the requested one's.
    ScopePages pages{0, found->kind == "file"};
    for (const research::SnapshotDocument& document : snapshot.documents)
        if (ids.contains(document.id))
            pages.pages += document.pages.size();
    return pages;
}

void select_scope(ResearchScope& scope, std::string scope_id)
{
    // Must come before the clearing below, so choosing the current scope again keeps the typed
    // page and range.
    if (scope_id == scope.scope_id)
        return;
    scope.scope_id = std::move(scope_id);
    scope.page.clear();
    scope.block_from.clear();
    scope.block_to.clear();
}

// Keeps the snapshot's order. build_research_snapshot adds a folder's scope after its children's,
// so the manuscript root comes last there.
std::vector<ScopeChoice> scope_choices(const research::ResearchSnapshot& snapshot)
{
    std::vector<ScopeChoice> choices;
    for (const research::SnapshotScope& scope : snapshot.scopes)
        choices.push_back({scope.id, scope.kind + ": " + scope.path});
    return choices;
}

std::vector<ScopeChoice> analysis_choices(bool meaning_available)
{
    std::vector<ScopeChoice> choices = pair_choices({{"auto", "Interpret a supported question"},
                                                     {"lexical", "Word counts & repetition"},
                                                     {"graph", "World & relationships"},
                                                     {"context", "Exact source context"},
                                                     {"thesaurus", "Local thesaurus"},
                                                     {"search", "Search the project"}});
    if (meaning_available)
        choices.push_back({"meaning", "Find passages by meaning"});
    return choices;
}

// Appends without clearing, so entries the caller put in first stay in front.
void collect_entity_choices(const research::ResearchSnapshot& snapshot, std::vector<ScopeChoice>& choices)
{
    for (const research::SnapshotEntity& entity : snapshot.entities)
        if (entity.kind != "block")
            choices.push_back({entity.id, entity.kind + ": " + entity.source.label});
}

std::vector<ScopeChoice> entity_choices(const research::ResearchSnapshot& snapshot)
{
    // The empty value equals the default entity_id, so a fresh scope matches this first entry.
    std::vector<ScopeChoice> choices{{"", std::string(FIND_IN_PROSE)}};
    collect_entity_choices(snapshot, choices);
    return choices;
}

std::vector<ScopeChoice> pair_choices(const std::vector<std::pair<std::string_view, std::string_view>>& table)
{
    std::vector<ScopeChoice> choices;
    for (const auto& [value, label] : table)
        choices.push_back({std::string(value), std::string(label)});
    return choices;
}

std::vector<ScopeChoice> static_choices(const std::vector<std::string_view>& values)
{
    std::vector<ScopeChoice> choices;
    for (const std::string_view value : values)
        choices.push_back({std::string(value), std::string(value)});
    return choices;
}

std::vector<ScopeChoice> search_source_choices()
{
    // The first value holds both sources in one string, which split_kinds later turns into two
    // array entries.
    return pair_choices({{ALL_SOURCES, "Manuscript and cards"}, {"manuscript", "Manuscript only"}, {"card", "Cards only"}});
}

std::vector<ScopeChoice> depth_choices()
{
    return static_choices({"1", "2", "3"});
}

}
