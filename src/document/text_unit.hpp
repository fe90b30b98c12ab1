#pragma once

// A paragraph's text with its runs of inline marks and links, and the edits that keep the runs in step with
// the text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_offsets.hpp"

namespace mirefold::document {

// Inline marks of a run, as bits.
using InlineMarks = std::uint8_t;
inline constexpr InlineMarks MARK_BOLD = 1;
inline constexpr InlineMarks MARK_ITALIC = 2;
inline constexpr InlineMarks MARK_UNDERLINE = 4;
inline constexpr InlineMarks MARK_STRIKETHROUGH = 8;
inline constexpr InlineMarks MARK_CODE = 16;
inline constexpr InlineMarks MARK_SUBSCRIPT = 32;
inline constexpr InlineMarks MARK_SUPERSCRIPT = 64;

struct InlineLink {
    std::string href;
    // An absent title and an empty title are different values.
    std::optional<std::string> title;

    bool operator==(const InlineLink&) const = default;
};

struct TextStyle {
    std::optional<InlineLink> link;
    // A run with a note id is a note marker: its text is U+2020 once per marker.
    std::optional<std::string> note_id;
    InlineMarks marks = 0;
};

// Two rules compare styles, so neither is an operator==. The editing rule: marks and links equal,
// and neither a note marker (a note marker equals nothing, itself included, so markers never merge).
bool same_style(const TextStyle& a, const TextStyle& b);
// The value rule: every field equal, note ids included (a copy of a style is identical to it).
bool identical_style(const TextStyle& a, const TextStyle& b);

inline constexpr std::string_view NOTE_MARKER = "\xE2\x80\xA0";

struct TextRun {
    TextStyle style;
    // Bytes of the unit's text the run covers.
    std::uint64_t len = 0;

    // Value equality: the styles identical, note ids included.
    bool operator==(const TextRun& other) const { return len == other.len && identical_style(style, other.style); }
};

// One editable paragraph: text plus runs that cover it from the start. Offsets into a unit are
// UTF-8 byte offsets on character boundaries.
struct TextUnit {
    std::string text;
    std::vector<TextRun> runs;

    bool operator==(const TextUnit&) const = default;
};

TextUnit new_text_unit(std::string text, const TextStyle& style);
TextUnit plain_text_unit(std::string text);
void push_styled_text(TextUnit& unit, std::string_view text, const TextStyle& style);

// No empty runs, lengths adding up to the text, neighbours with different styles. Note markers
// side by side stay apart, since each stands for its own note.
void normalize_runs(TextUnit& unit);
void split_run_at(TextUnit& unit, std::size_t offset);
TextStyle find_run_at(const std::vector<TextRun>& runs, std::size_t offset);
bool range_has_mark(const TextUnit& unit, std::size_t start, std::size_t end, InlineMarks mark);
// As range_has_mark, but note markers, which never take a mark, are passed over while other text
// overlaps the range; a range of markers alone is read as range_has_mark reads it.
bool range_text_has_mark(const TextUnit& unit, std::size_t start, std::size_t end, InlineMarks mark);
bool holds_note_marker(const TextUnit& unit);
void set_mark_in_range(TextUnit& unit, std::size_t start, std::size_t end, InlineMarks mark, bool on);
void set_link_in_range(TextUnit& unit, std::size_t start, std::size_t end, const std::optional<InlineLink>& link);

// The runs for an edited text, keeping the styling of the unchanged prefix and suffix. Where the
// edit could have been made at several places (a "b" typed before "biscuits" reads as typed after
// its "b"), `caret`, the byte offset in the new text where the edit left the caret, tells which:
// text typed or deleted there takes the style of the place it was typed at.
std::vector<TextRun> apply_text_diff(const TextUnit& unit, std::string_view new_text, const std::optional<TextStyle>& style,
    std::optional<std::size_t> caret = std::nullopt);
void replace_unit_text(TextUnit& unit, std::string new_text, const std::optional<TextStyle>& style, std::optional<std::size_t> caret = std::nullopt);
TextUnit split_unit_at(TextUnit& unit, std::size_t offset);
void append_unit(TextUnit& unit, const TextUnit& other);

// Byte offset of the n-th character (the byte length when the text is shorter). The editor's offsets
// are plain sizes; these name the kind at the edge where they meet core's typed conversions.
inline std::size_t char_to_byte_offset(std::string_view text, std::size_t n)
{
    return core::to_size(core::byte_offset_of(text, core::CharIndex{n}));
}

inline std::size_t char_count(std::string_view text)
{
    return core::to_size(core::char_index_at(text, core::ByteOffset{text.size()}));
}

// Pasted text as paragraph texts: every line, or runs of line feeds as one split.
std::vector<std::string> normalize_line_endings(std::string_view text, bool every_line);

// Pasted text kept as one text (in a code block, or a paste of one line): every CR LF becomes a
// line feed.
std::string crlf_to_lf(std::string_view text);

}
