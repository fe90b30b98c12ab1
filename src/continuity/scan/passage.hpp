#pragma once

// The passages a scan reads, and the sentences and narrative modes they are split into.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "continuity/scan/scan_input.hpp"

namespace mirefold::continuity {

enum class NarrativeMode {
    narration,
    unreliable_narration,
    dialogue,
    character_lie,
    hypothetical,
    reported_thought,
    author_record,
};

// The fixed label: "narration", "unreliable_narration", "dialogue", ...
std::string_view narrative_mode_label(NarrativeMode mode);

// One readable piece of a passage. Spans are byte offsets into the passage's plain text.
struct SentenceRecord {
    // The piece, trimmed: a whole sentence, the words inside one quotation, or narration around them.
    std::string text;
    // The whole trimmed sentence; empty for author records.
    std::string sentence;
    // Quotation pieces only: the sentence's narration outside its quotations (the speaker is in it).
    std::optional<std::string> attribution;
    NarrativeMode mode = NarrativeMode::narration;
    // Number of the sentence in the passage; every sentence counts, also one that gives no record.
    std::uint64_t index = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool quoted = false;
    bool lie = false;
    bool hypothetical = false;
    bool flashback = false;
    bool unreliable = false;
    friend bool operator==(const SentenceRecord&, const SentenceRecord&) = default;
};

using SharedText = std::shared_ptr<const std::string>;
using SharedSentences = std::shared_ptr<const std::vector<SentenceRecord>>;

// One scan source as the scan reads it. The plain text and sentences are shared read-only with the
// reuse map a finished scan keeps, so an unchanged source is not converted or classified again.
struct Passage : ScanSource {
    // SHA-256 of the plain text, 64 lower-case hex digits.
    std::string source_digest;
    std::string text_key;
    SharedText plain_text;
    SharedSentences sentences;
    std::uint64_t ordinal = 0;
    bool flashback = false;
    bool unreliable = false;
};

}
