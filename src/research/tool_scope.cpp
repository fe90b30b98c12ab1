/*
 * Turns a tool call's JSON arguments into the manuscript excerpts the call works on. The scope id
 * is resolved first, the scope's documents are gathered, and their pages are joined into one list
 * whose positions give the page numbers. A chosen page yields that page's entries; otherwise the
 * documents' passages are taken, whole or cut to a range. The steps hand each other pointers into
 * the snapshot, so it must outlive the returned scope.
 */
#include "research/tool_scope.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <unordered_set>

#include "research/keyword_search.hpp"
#include "research/question_router.hpp"
#include "research/tool_arguments.hpp"

namespace mirefold::research {

namespace {

struct DocumentPage {
    const SnapshotDocument* document;
    const SnapshotPage* page;
};

// Without a set "scopeId" the manuscript's own id is looked up, and it too must be among the
// snapshot's scopes or the call fails with the same sentence as an unknown id.
Result<const SnapshotScope*> find_scope(const ResearchSnapshot& snapshot, const nlohmann::json& arguments)
{
    const nlohmann::json* value = argument_value(arguments, "scopeId");
    std::string id = snapshot.manuscript_id;
    if (value_is_set(value)) {
        if (!value->is_string())
            return fail(std::string(NO_MANUSCRIPT_SCOPE));
        id = value->get<std::string>();
    }
    const auto found = std::ranges::find(snapshot.scopes, id, &SnapshotScope::id);
    if (found == snapshot.scopes.end())
        return fail(std::string(NO_MANUSCRIPT_SCOPE));
    return &*found;
}

// The result follows the snapshot's document order, not that of `document_ids`; page and passage
// numbers depend on it. An id listed twice adds its document once, and an id without a document
// adds nothing.
std::vector<const SnapshotDocument*> documents_in_scope(const ResearchSnapshot& snapshot, const SnapshotScope& scope)
{
    const std::unordered_set<std::string> wanted(scope.document_ids.begin(), scope.document_ids.end());
    std::vector<const SnapshotDocument*> documents;
    for (const SnapshotDocument& document : snapshot.documents)
        if (wanted.contains(document.id))
            documents.push_back(&document);
    return documents;
}

// With documents of 3 and 2 pages, page 4 of the scope is the second document's first page, at
// index 3.
std::vector<DocumentPage> scope_pages(const std::vector<const SnapshotDocument*>& documents)
{
    std::vector<DocumentPage> pages;
    for (const SnapshotDocument* document : documents)
        for (const SnapshotPage& page : document->pages)
            pages.push_back({document, &page});
    return pages;
}

std::vector<ScopeExcerpt> page_excerpts(const SnapshotScope& scope, const DocumentPage& page, std::uint64_t number)
{
    std::vector<ScopeExcerpt> excerpts;
    for (const PageEntry& entry : page.page->entries) {
        ResearchSourceRef location = entry.source;
        location.label = fmt::format("{} · Scope page {} · {}", scope.path, number, entry.source.label);
        excerpts.push_back({std::move(location), entry.text, entry.block_id, page.document->id});
    }
    return excerpts;
}

std::vector<ScopeExcerpt> scope_excerpts(const std::vector<const SnapshotDocument*>& documents)
{
    std::vector<ScopeExcerpt> excerpts;
    for (const SnapshotDocument* document : documents)
        for (const SnapshotPassage& passage : document->passages)
            excerpts.push_back({passage.source, passage.text, passage.id, document->id});
    return excerpts;
}

bool argument_is_set(const nlohmann::json& arguments, std::string_view key)
{
    return value_is_set(argument_value(arguments, key));
}

Result<std::uint64_t> read_first_passage(const nlohmann::json& arguments, std::uint64_t count)
{
    if (!argument_is_set(arguments, "blockFrom"))
        return 1;
    return bounded_whole_number(*argument_value(arguments, "blockFrom"), "First passage", 1, count);
}

// The lower bound is the first passage already read, so "blockFrom" 5 with "blockTo" 3 is refused
// and the cut never gets an end before its start.
Result<std::uint64_t> read_last_passage(const nlohmann::json& arguments, std::uint64_t first, std::uint64_t count)
{
    if (!argument_is_set(arguments, "blockTo"))
        return count;
    return bounded_whole_number(*argument_value(arguments, "blockTo"), "Last passage", first, count);
}

Result<ToolScope> chosen_page(ToolScope scope, const std::vector<DocumentPage>& pages, const nlohmann::json& arguments)
{
    // A scope without pages still gets the range 1 to 1, so that asking for page 1 reaches the
    // sentence about having no pages instead of a range error with an upper bound of 0.
    const std::uint64_t max = std::max<std::uint64_t>(scope.page_count, 1);
    const std::uint64_t number = MF_TRY(bounded_whole_number(*argument_value(arguments, "page"), "Page", 1, max));
    if (number > scope.page_count)
        return fail(std::string(SCOPE_HAS_NO_PAGES));
    if (argument_is_set(arguments, "blockFrom") || argument_is_set(arguments, "blockTo"))
        return fail(std::string(PAGE_OR_RANGE));
    scope.excerpts = page_excerpts(*scope.scope, pages[number - 1], number);
    return scope;
}

}

Result<ToolScope> resolve_tool_scope(const ResearchSnapshot& snapshot, const nlohmann::json& arguments)
{
    ToolScope scope;
    scope.scope = MF_TRY(find_scope(snapshot, arguments));
    const std::vector<const SnapshotDocument*> documents = documents_in_scope(snapshot, *scope.scope);
    const std::vector<DocumentPage> pages = scope_pages(documents);
    scope.page_count = pages.size();
    // Any value but null counts as choosing a page, so a page of 0 goes to the bounds check
    // instead of being taken as absent.
    if (const nlohmann::json* page = argument_value(arguments, "page"); page != nullptr && !page->is_null())
        return chosen_page(std::move(scope), pages, arguments);
    scope.excerpts = scope_excerpts(documents);
    if (!argument_is_set(arguments, "blockFrom") && !argument_is_set(arguments, "blockTo"))
        return scope;
    if (scope.scope->kind != "file")
        return fail(std::string(RANGE_NEEDS_DOCUMENT));
    const std::uint64_t count = scope.excerpts.size();
    const std::uint64_t first = MF_TRY(read_first_passage(arguments, count));
    const std::uint64_t last = MF_TRY(read_last_passage(arguments, first, count));
    // Numbers start at 1 and the last is included: first 2 and last 4 copy indexes 1 to 3, the
    // second to fourth passages.
    scope.excerpts = std::vector<ScopeExcerpt>(scope.excerpts.begin() + static_cast<std::ptrdiff_t>(first - 1),
                                               scope.excerpts.begin() + static_cast<std::ptrdiff_t>(last));
    return scope;
}

}
