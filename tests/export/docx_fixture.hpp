#pragma once

// The fixture project tests/fixtures/docx/tides.json: two documents under one publication layout
// that touch every part of a Word document (headings, marks, a link, a footnote, an endnote, nested
// lists, code, a quotation, a table, a rule, paragraph styles and running text with page numbers).

#include "core/json_read.hpp"
#include "export/scope.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace mirefold::exporter::testing {

inline const std::filesystem::path DOCX_FIXTURE = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "docx" / "tides.json";

inline ExportDocument docx_fixture()
{
    std::ifstream in(DOCX_FIXTURE, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto project = core::project_from_json_value(core::Json::parse(text));
    if (!project)
        throw std::runtime_error(project.error());
    auto document = build_export_document(*project, project->tree.id, false);
    if (!document)
        throw std::runtime_error(document.error());
    return *document;
}

inline constexpr std::string_view FIXTURE_STAMP = "2026-03-01T09:05:07.250Z";

}
