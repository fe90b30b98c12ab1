#pragma once

// The publication export: one self-contained HTML page, flowing or on virtual pages, with its numbered notes.

#include "export/document.hpp"
#include "export/html_build.hpp"
#include "platform/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace mirefold::exporter {

// The self-contained HTML page (also the print preview): flowing, or drawn on virtual pages of the
// preset's paper size. Fails only with "Unknown page preset".
[[nodiscard]] Result<std::string> build_publication_html(
    const ExportDocument& document, bool use_page_boundaries, std::string_view page_preset);

// Replaces the content of every note anchor by a link to its note, showing the note's number.
void number_note_references(std::vector<core::HtmlNode>& nodes, const std::vector<core::Note>& notes);

std::string escape_for_html(std::string_view text);

std::optional<core::PublicationLayout> governing_layout(const ExportDocument& document, const ExportedDocument& exported);

}
