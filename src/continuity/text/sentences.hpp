#pragma once

// Splitting passages into sentences and quotations, and marking each piece with its narrative mode.

#include <string>
#include <string_view>
#include <vector>

#include "continuity/scan/passage.hpp"
#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

using pattern::Span;

// Quotation spans in text order, each with its marks; an unclosed double quotation runs to the end.
std::vector<Span> split_quoted_spans(std::string_view text);

// Sentence spans, untrimmed, whose trimmed text is not empty. A full stop after a title word
// ("Dr.", "mrs.") does not end a sentence; closing quotes and brackets go with the sentence they end.
std::vector<Span> passage_sentence_spans(std::string_view text);

// "{units}:{h1}:{h2}" in lower-case hex without leading zeros: two 32-bit hashes over the UTF-16
// units, so a later scan can recognise an unchanged source text without keeping it.
std::string utf16_text_key(std::string_view text);

// The source compiled with "iu" through the process-wide cache; an engine error counts as no match.
bool cached_js_is_match(std::string_view source, std::string_view text);

// The readable pieces of a passage with their narrative modes, in sentence order. Sources outside the
// manuscript give one author record per sentence.
std::vector<SentenceRecord> classify_passage_sentences(std::string_view plain_text, std::string_view group,
                                                       bool flashback, bool unreliable);

// The pattern that marks a sentence, a path or a status as a flashback (flags "iu").
inline constexpr std::string_view FLASHBACK_MARKER_SOURCE =
    R"re(\b(?:years earlier|months earlier|weeks earlier|decades earlier|centuries earlier|years before|long ago|in (?:her|his|their) memory|remembered when|recalled when|flashed back to|back when (?:she|he|they) (?:was|were)|in a flashback|childhood memory)\b)re";

}
