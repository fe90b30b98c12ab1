#pragma once

// The parts of a Word document whose text never depends on the manuscript.

#include <string>
#include <string_view>

namespace mirefold::exporter::docx_fixed {

inline constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
inline constexpr std::string_view DECLARATION_STANDALONE =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The run font of code, in the Code style and on code runs of the body.
inline constexpr std::string_view CODE_FONT =
    "<w:rFonts w:ascii=\"Consolas\" w:cs=\"Consolas\" w:eastAsia=\"Consolas\" w:hAnsi=\"Consolas\"/>";

// Namespace declarations, each list separated by single blanks.
extern const std::string NS_A;
extern const std::string NS_B;
extern const std::string NS_C;

inline constexpr std::string_view REL_BASE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view RELS_OPEN =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";

std::string empty_relationships();
std::string package_relationships();
std::string app_properties();
std::string custom_properties();
std::string settings();
std::string font_table();
std::string styles();
std::string theme();
// The nine-level bullet definition number 1 that opens "word/numbering.xml".
std::string bullet_definition();
// "[Content_Types].xml" up to (not including) the header and footer overrides and "</Types>".
std::string content_types_head();

}
