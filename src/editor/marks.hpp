#pragma once

// Inline marks and links over a selection.

#include "document/document.hpp"
#include "editor/session.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::editor {

// One unit's share of a cross selection, in bytes; never empty.
struct UnitSpan {
    std::size_t block = 0;
    std::size_t unit = 0;
    std::size_t byte_start = 0;
    std::size_t byte_end = 0;

    bool operator==(const UnitSpan&) const = default;
};

inline constexpr std::string_view SELECT_WORDS_TO_LINK = "Select the words to link first.";
inline constexpr std::string_view NO_LINKS_HERE = "Links can't go in this kind of paragraph.";
inline constexpr std::string_view ENTER_A_LINK = "Enter an http, https, or mailto link.";

// The shares of the units that take marks, in document order.
std::vector<UnitSpan> selection_unit_spans(const std::vector<document::EditorBlock>& blocks, const CrossSelection& selection);

// Whether the selection (or the text typed next at a collapsed caret) carries the mark. Note
// markers never take a mark, so they are passed over wherever other text is selected.
bool selection_has_mark(const document::EditorDocument& document, const Session& session, document::InlineMarks mark);

// Switches the mark on over the selection unless it is on throughout, then off; at a collapsed
// caret the mark goes into the pending style. A mark that would make a paragraph longer than the
// project stores is not set, and its sentence comes back.
std::optional<std::string_view> toggle_inline_mark(document::EditorDocument& document, Session& session, document::InlineMarks mark);

// Sets the link over the selection, or removes links when no text is given; the sentence says why
// nothing changed (a link that would make a paragraph longer than the project stores among them).
std::optional<std::string_view> apply_link(document::EditorDocument& document, Session& session, const std::optional<std::string>& link_text);

}
