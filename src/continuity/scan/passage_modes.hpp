#pragma once

// The scan's set of passages, marked as flashback or unreliable, and what a later scan reuses of them.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "continuity/scan/passage.hpp"
#include "continuity/scan/scan_input.hpp"

namespace mirefold::continuity {

// What a finished scan keeps of one passage so that the next scan can take over its derived parts.
struct PassageReuse {
    std::string text_key;
    std::string source_digest;
    std::string path;
    SharedText plain_text;
    SharedSentences sentences;
    bool flashback = false;
    bool unreliable = false;
};

using PassageReuseMap = std::unordered_map<std::string, PassageReuse>;

struct PassageSet {
    std::vector<Passage> passages;
    // Each passage's ref to its position; the later of two passages with one ref wins.
    std::unordered_map<std::string, std::uint64_t> by_ref;
    std::uint64_t reused = 0;
    std::uint64_t recomputed = 0;
    // Refs of the earlier reuse map that no passage of this scan has.
    std::uint64_t removed = 0;
};

// The lower-case, trimmed point-of-view names told as unreliable narrators.
using NarratorNames = std::unordered_set<std::string>;

struct PassageMarks {
    bool flashback = false;
    bool unreliable = false;
};

// The flashback and unreliable-narrator marks of one source, from its path, meta, tags and the
// narrator names. Tags count for the flashback mark only on sources with meta.
PassageMarks passage_marks(const ScanSource& source, const NarratorNames& narrators);

// One passage per source, in source order, taking over the plain text, digest and sentences of an
// unchanged source from the earlier scan's reuse map.
PassageSet mark_passage_modes(const std::vector<ScanSource>& sources, const PassageReuseMap* earlier,
                              const NarratorNames& narrators);

// The reuse map a finished scan keeps; the plain texts and sentences are shared, not copied.
void index_passages_by_ref(const std::vector<Passage>& passages, PassageReuseMap& map);

// The passage of the set with the ref, or null.
const Passage* find_passage_by_ref(const PassageSet& set, std::string_view ref);

}
