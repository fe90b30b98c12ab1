#pragma once

#include "export/document.hpp"
#include "platform/result.hpp"

namespace mirefold::dev {

// The Word document of `document` stamped with the current UTC time, for `export docx FILE OUT`.
[[nodiscard]] Result<std::string> export_docx_now(const exporter::ExportDocument& document);

}
