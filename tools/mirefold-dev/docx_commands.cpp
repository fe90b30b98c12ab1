/*
 * Exports a document to Word with the current UTC time as its stamp.
 */
#include "docx_commands.hpp"

#include "export/docx.hpp"
#include "platform/clock.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace mirefold::dev {

Result<std::string> export_docx_now(const exporter::ExportDocument& document)
{
    auto const now = platform::now_utc();
    // Whole seconds keep %S from printing a fraction, which is appended separately.
    auto const seconds = std::chrono::floor<std::chrono::seconds>(now);
    auto const millis = (now - seconds).count();
    return exporter::export_docx(document, fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z", seconds, millis));
}

}
