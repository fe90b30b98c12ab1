/*
 * Turns a stored project into one of several output formats and writes the result to a path given
 * on the command line. The arguments are sorted into options and positionals, the format is looked
 * up in a table, and the project is loaded, reshaped into an export document and handed to that
 * format's writer. The first failing step prints to stderr and ends the run: 2 for a bad command
 * line or format, 1 for later failures.
 */
#include "store/atomic_write.hpp"
#include "docx_commands.hpp"
#include "registry.hpp"

#include "core/model.hpp"
#include "export/file_name.hpp"
#include "export/publication.hpp"
#include "export/scope.hpp"
#include "export/markdown.hpp"
#include "export/text.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using mirefold::Result;
using mirefold::exporter::ExportDocument;

struct ExportOptions {
    // Read only by the html and print writers; the other formats accept --page and ignore it.
    std::string page_preset = "a4";
};

// One entry per export format; a new format is one more line here.
struct ExportFormat {
    std::string key;
    // Used only to build the printed file name, so two keys may share one: print and html both
    // give "html".
    std::string extension;
    std::function<Result<std::string>(const ExportDocument&, const ExportOptions&)> write;
};

const std::vector<ExportFormat>& export_formats()
{
    // Static, so pointers to its entries stay valid after the call; run_export keeps one until its
    // last line.
    static const std::vector<ExportFormat> formats {
        { "txt", "txt", [](const ExportDocument& d, const ExportOptions&) -> Result<std::string> {
             return mirefold::exporter::export_plain_text(d);
         } },
        { "md", "md", [](const ExportDocument& d, const ExportOptions&) -> Result<std::string> {
             return mirefold::exporter::export_markdown(d);
         } },
        { "html", "html", [](const ExportDocument& d, const ExportOptions& o) {
             return mirefold::exporter::build_publication_html(d, false, o.page_preset);
         } },
        { "print", "html", [](const ExportDocument& d, const ExportOptions& o) {
             return mirefold::exporter::build_publication_html(d, true, o.page_preset);
         } },
        { "docx", "docx", [](const ExportDocument& d, const ExportOptions&) { return mirefold::dev::export_docx_now(d); } },
    };
    return formats;
}

int run_export(std::span<const std::string> args)
{
    std::vector<std::string> positional;
    ExportOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --page counts as an option only when a value follows. In "txt in out --page" it becomes
        // a fourth positional, and the count check below answers with the usage text.
        if (args[i] == "--page" && i + 1 < args.size())
            options.page_preset = args[++i];
        else
            positional.push_back(args[i]);
    }
    if (positional.size() != 3) {
        std::fprintf(stderr, "usage: mirefold-dev export txt|md|html|print|docx FILE OUT [--page a4|letter]\n");
        return 2;
    }
    const ExportFormat* format = nullptr;
    for (const ExportFormat& candidate : export_formats()) {
        if (candidate.key == positional[0])
            format = &candidate;
    }
    if (!format) {
        std::fprintf(stderr, "unknown export format %s\n", positional[0].c_str());
        return 2;
    }
    auto project = mirefold::dev::load_project_file(positional[1]);
    if (!project) {
        std::fprintf(stderr, "%s\n", project.error().c_str());
        return 1;
    }
    auto document = mirefold::exporter::build_export_document(*project, project->tree.id, false);
    if (!document) {
        std::fprintf(stderr, "%s\n", document.error().c_str());
        return 1;
    }
    // The whole output is built in memory first, so a failing writer returns before OUT is
    // touched.
    auto bytes = format->write(*document, options);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().c_str());
        return 1;
    }
    if (auto written = mirefold::store::write_file_atomic(positional[2], *bytes); !written) {
        std::fprintf(stderr, "could not write %s: %s\n", positional[2].c_str(), written.error().text.c_str());
        return 1;
    }
    // Prints a name made from the document's title and the format's extension, not the OUT path
    // just written.
    std::printf("%s\n", mirefold::exporter::export_file_name(document->title, format->extension).c_str());
    return 0;
}

const mirefold::dev::Registrar export_command("export", "export txt|md|html|print|docx FILE OUT [--page a4|letter]",
    run_export);

}
