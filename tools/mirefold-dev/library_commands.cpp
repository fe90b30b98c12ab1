/*
 * Lists the projects of a library directory as tab-separated lines on stdout, through a subcommand
 * registered during static initialization.
 */
#include "registry.hpp"

#include "store/library_store.hpp"
#include "store/project_files.hpp"

#include <cstdio>

namespace {

using namespace mirefold;

// Rows: id, name and revision separated by tabs, in the order of the projects page.
int run_library(std::span<const std::string> args)
{
    // DIR comes before the word list, so args[0] is the directory and args[1] the action.
    if (args.size() != 2 || args[1] != "list") {
        std::fprintf(stderr, "usage: mirefold-dev library DIR list\n");
        return 2;
    }
    store::LibraryStore library;
    library.root = args[0];
    auto rows = store::list_projects(library);
    if (!rows) {
        std::fprintf(stderr, "%s\n", rows.error().to_string().c_str());
        return 1;
    }
    // An empty library prints nothing and still exits with 0.
    for (const auto& row : *rows)
        std::printf("%s\t%s\t%llu\n", row.id.c_str(), row.name.c_str(), static_cast<unsigned long long>(row.revision));
    return 0;
}

const dev::Registrar library_command("library", "library DIR list", run_library);

}
