#include "docx_commands.hpp"
#include "registry.hpp"

#include "core/json_read.hpp"
#include "export/docx.hpp"
#include "export/file_name.hpp"
#include "export/scope.hpp"
#include "platform/clock.hpp"
#include "store/atomic_write.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cstdio>

namespace mirefold::dev {

namespace {

std::string utc_timestamp()
{
    auto const now = platform::now_utc();
    auto const millis = platform::unix_millis(now) % 1000;
    auto const seconds = std::chrono::floor<std::chrono::seconds>(now);
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z", seconds, millis);
}

}

int export_docx_command(std::span<const std::string> args)
{
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: mirefold-dev export docx FILE OUT [TIMESTAMP]\n");
        return 2;
    }
    std::string text;
    std::string error;
    if (!read_file(args[0], text, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto json = core::Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        std::fprintf(stderr, "%s is not JSON.\n", args[0].c_str());
        return 1;
    }
    auto project = core::project_from_json_value(std::move(json));
    if (!project) {
        std::fprintf(stderr, "%s\n", project.error().c_str());
        return 1;
    }
    auto document = exporter::build_export_document(*project, project->tree.id, false);
    if (!document) {
        std::fprintf(stderr, "%s\n", document.error().c_str());
        return 1;
    }
    auto bytes = exporter::export_docx(*document, args.size() == 3 ? args[2] : utc_timestamp());
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().c_str());
        return 1;
    }
    if (auto written = store::write_file_atomic(args[1], *bytes); !written) {
        std::fprintf(stderr, "Could not write %s: %s\n", args[1].c_str(), written.error().text.c_str());
        return 1;
    }
    std::printf("%s\n", exporter::export_file_name(document->title, "docx").c_str());
    return 0;
}

}
