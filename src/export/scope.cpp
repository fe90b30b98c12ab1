/*
 * Builds the export document for a chosen folder or file in two walks over the manuscript tree.
 * The first covers the whole tree and records, by file id, the layout and section title each file
 * takes from the folders above it. The second covers only the chosen scope and lists its files in
 * export order with their paths. The two are then joined by file id, so a file keeps its inherited
 * layout even when the scope starts below the folder that sets it.
 */
#include "export/scope.hpp"

#include "export/parse.hpp"
#include "export/text.hpp"

#include "core/collation.hpp"
#include "core/lookup.hpp"

#include <algorithm>
#include <unordered_map>

namespace mirefold::exporter {

namespace {

struct FileContext {
    std::optional<core::PublicationLayout> layout;
    std::string section;
};

using ContextTable = std::unordered_map<std::string, FileContext>;

// A folder's own publication replaces the inherited one as a whole; the two are not merged. The
// section is the title of the folder that directly holds the file, however deep it lies.
void collect_contexts(const core::Folder& folder, const std::optional<core::PublicationLayout>& inherited,
    const std::string& parent_title, ContextTable& table)
{
    for (const core::ManuscriptNode& child : folder.children) {
        if (const auto* sub = std::get_if<core::Folder>(&child)) {
            collect_contexts(*sub, sub->publication ? sub->publication : inherited, sub->title, table);
        } else if (const auto* file = std::get_if<core::File>(&child)) {
            // If an id occurs twice, the first file met in tree order sets the context for both.
            table.emplace(file->id, FileContext { inherited, parent_title });
        }
    }
}

// `file` points into the project's tree, so the project must outlive the list.
struct Collected {
    const core::File* file;
    std::string path;
};

// Declared ahead because folders and nodes collect each other recursively.
void collect_folder(const core::Folder& folder, bool sort_by_title, std::vector<std::string>& titles,
    std::vector<Collected>& out);

// `titles` is the stack of titles from the scope down to the current node; whatever a call pushes
// it pops again, so siblings start from the same stack. A file in folder "Part" of scope "Book"
// gets "Book / Part / Chapter"; a file chosen as the scope itself gets just its title.
void collect_node(const core::ManuscriptNode& node, bool sort_by_title, std::vector<std::string>& titles,
    std::vector<Collected>& out)
{
    if (const auto* folder = std::get_if<core::Folder>(&node)) {
        collect_folder(*folder, sort_by_title, titles, out);
    } else if (const auto* file = std::get_if<core::File>(&node)) {
        titles.push_back(file->title);
        out.push_back({ file, join(titles, " / ") });
        titles.pop_back();
    }
}

const std::string& node_title(const core::ManuscriptNode& node)
{
    if (const auto* folder = std::get_if<core::Folder>(&node))
        return folder->title;
    return std::get<core::File>(node).title;
}

void collect_folder(const core::Folder& folder, bool sort_by_title, std::vector<std::string>& titles,
    std::vector<Collected>& out)
{
    // Pointers are sorted instead of nodes, which leaves the project's own order as it is and
    // copies no subtree.
    std::vector<const core::ManuscriptNode*> children;
    for (const core::ManuscriptNode& child : folder.children)
        children.push_back(&child);
    if (sort_by_title) {
        // Sorting works within one folder at a time, with subfolders and files mixed. Equal titles
        // are ordered by id, and if those compare equal too, the stable sort keeps manuscript
        // order.
        std::ranges::stable_sort(children, [](const core::ManuscriptNode* a, const core::ManuscriptNode* b) {
            int by_title = core::locale_compare(node_title(*a), node_title(*b));
            if (by_title != 0)
                return by_title < 0;
            return core::locale_compare(core::node_id(*a), core::node_id(*b)) < 0;
        });
    }
    titles.push_back(folder.title);
    for (const core::ManuscriptNode* child : children)
        collect_node(*child, sort_by_title, titles, out);
    titles.pop_back();
}

}

Result<ExportDocument> build_export_document(const core::Project& project, std::string_view scope_id, bool sort_by_title)
{
    const core::Folder& root = project.tree;
    ContextTable contexts;
    // This starts at the root whatever the scope is, with the project's publication as the
    // fallback for a root that has none.
    collect_contexts(root, root.publication ? root.publication : project.publication, root.title, contexts);

    std::vector<std::string> titles;
    std::vector<Collected> files;
    // The root is compared on its own because the lookup that follows is for nodes below it. A
    // folder without files is no failure: it gives a document with an empty list.
    if (root.id == scope_id) {
        collect_folder(root, sort_by_title, titles, files);
    } else if (const core::ManuscriptNode* scope = core::find_node_below(root, std::string(scope_id))) {
        collect_node(*scope, sort_by_title, titles, files);
    } else {
        return fail("The export scope is no longer available.");
    }

    ExportDocument document;
    document.title = project.project_name;
    // The document as a whole carries the project's publication, even if the scope's folder has
    // its own; that one reaches the files through `layout`.
    document.publication = project.publication;
    for (const Collected& entry : files) {
        ExportedDocument exported;
        exported.id = entry.file->id;
        exported.title = entry.file->title;
        exported.path = entry.path;
        if (auto context = contexts.find(entry.file->id); context != contexts.end()) {
            exported.layout = context->second.layout;
            exported.section = context->second.section;
        }
        if (entry.file->notes)
            exported.notes = *entry.file->notes;
        exported.body = convert_file_blocks(entry.file->blocks);
        document.documents.push_back(std::move(exported));
    }
    return document;
}

}
