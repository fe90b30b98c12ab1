#pragma once

// The export document of the part of the manuscript the writer chose.

#include "export/document.hpp"
#include "platform/result.hpp"

#include <string_view>

namespace mirefold::exporter {

// The export document of one scope (the root folder, any folder or any file of the manuscript).
// Fails only with "The export scope is no longer available.".
[[nodiscard]] Result<ExportDocument> build_export_document(
    const core::Project& project, std::string_view scope_id, bool sort_by_title);

}
