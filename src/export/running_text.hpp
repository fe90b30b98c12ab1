#pragma once

// The running headers and footers of exported pages, with their placeholders filled in.

#include "export/document.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::exporter {

// Replaces every occurrence of `placeholder` by `value` read as an ECMAScript replacement pattern
// ("$$", "$&", "$`", "$'"; any other "$x" stays as written).
std::string replace_placeholder(std::string_view text, std::string_view placeholder, std::string_view value);

// The plain text of a virtual page's header or footer.
std::string expand_page_text(const std::optional<std::string>& template_text, const ExportDocument& document,
    const ExportedDocument& exported, const std::optional<core::PublicationLayout>& layout,
    std::uint64_t page_number);

// The CSS `content` value for a printed page's margin box: strings and counter(page).
std::string expand_page_placeholders(std::string_view template_text, const ExportDocument& document,
    const ExportedDocument& exported, const core::PublicationLayout& layout);

// A CSS string literal, quotes included, escaped the way CSS reads escapes.
std::string css_string(std::string_view text);

}
