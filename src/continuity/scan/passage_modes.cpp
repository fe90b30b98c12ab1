/*
 * Turns the scan's sources into passages carrying plain text, a digest, sentences and two marks,
 * flashback and unreliable. The marks are worked out before anything else, because they decide
 * both how sentences are classified and whether an earlier scan's entry may be taken over. Texts
 * and sentences are held through shared pointers, so the reuse map built from one finished scan
 * can feed the next without copying them.
 */
#include "continuity/scan/passage_modes.hpp"

#include <algorithm>
#include <memory>

#include "storyreaders/reader.hpp"
#include "continuity/text/sentences.hpp"
#include "core/chars.hpp"
#include "core/text.hpp"
#include "pattern/js_regex.hpp"
#include "pattern/tokens.hpp"
#include "platform/sha256.hpp"

namespace mirefold::continuity {

namespace {

constexpr std::string_view UNRELIABLE_SOURCE = R"re(\b(?:unreliable(?:\s+narrator)?|delusional|hallucinat\w*)\b)re";

const pattern::Regex& flashback_tag_pattern()
{
    // The pointer is allocated once and never freed, so the pattern stays usable while other
    // static objects are destroyed at exit.
    static const pattern::RegexPtr& re = *new const pattern::RegexPtr(pattern::cached_js_regex("flashback", "i"));
    return *re;
}

const pattern::Regex& unreliable_tag_pattern()
{
    static const pattern::RegexPtr& re = *new const pattern::RegexPtr(pattern::cached_js_regex("unreliable", "i"));
    return *re;
}

bool any_tag_matches(const std::vector<std::string>& tags, const pattern::Regex& re)
{
    return std::ranges::any_of(tags, [&](const std::string& tag) { return pattern::js_is_match(re, tag); });
}

bool is_flashback(const ScanSource& source)
{
    if (cached_js_is_match(FLASHBACK_MARKER_SOURCE, source.path))
        return true;
    if (!source.meta)
        return false;
    return cached_js_is_match(FLASHBACK_MARKER_SOURCE, source.meta->status) ||
           cached_js_is_match(FLASHBACK_MARKER_SOURCE, source.meta->notes) ||
           any_tag_matches(source.tags, flashback_tag_pattern());
}

// Unlike the flashback mark, a matching tag is enough here even without meta. The narrator names
// are tried last and need a point of view to compare.
bool is_unreliable(const ScanSource& source, const NarratorNames& narrators)
{
    if (source.meta && (cached_js_is_match(UNRELIABLE_SOURCE, source.meta->pov) ||
                        cached_js_is_match(UNRELIABLE_SOURCE, source.meta->notes) ||
                        cached_js_is_match(UNRELIABLE_SOURCE, source.meta->status)))
        return true;
    if (any_tag_matches(source.tags, unreliable_tag_pattern()))
        return true;
    if (!source.meta || narrators.empty())
        return false;
    // Brought to the trimmed lower-case form the narrator names are kept in, so " The Fool " is
    // looked up as "the fool". A blank point of view never matches.
    const std::string pov = pattern::unicode_lower(core::trim_unicode_white(source.meta->pov));
    return !pov.empty() && narrators.contains(pov);
}

bool reusable(const PassageReuse& entry, const std::string& text_key, const ScanSource& source, PassageMarks marks)
{
    // The marks must agree because the kept sentences were classified under them. A digest that is
    // not 64 characters long rules the entry out.
    return entry.text_key == text_key && entry.path == source.path && entry.flashback == marks.flashback &&
           entry.unreliable == marks.unreliable && entry.source_digest.size() == 64;
}

}

PassageMarks passage_marks(const ScanSource& source, const NarratorNames& narrators)
{
    return {is_flashback(source), is_unreliable(source, narrators)};
}

PassageSet mark_passage_modes(const std::vector<ScanSource>& sources, const PassageReuseMap* earlier,
                              const NarratorNames& narrators)
{
    PassageSet set;
    set.passages.reserve(sources.size());
    set.by_ref.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const ScanSource& source = sources[i];
        Passage passage;
        static_cast<ScanSource&>(passage) = source;
        const PassageMarks marks = passage_marks(source, narrators);
        passage.text_key = utf16_text_key(source.text);
        const PassageReuse* entry = nullptr;
        if (earlier)
            if (const auto it = earlier->find(source.ref); it != earlier->end() && reusable(it->second, passage.text_key, source, marks))
                entry = &it->second;
        // A matching entry that holds no plain text is treated like no entry and counts as
        // recomputed.
        if (entry && entry->plain_text) {
            passage.plain_text = entry->plain_text;
            passage.source_digest = entry->source_digest;
            passage.sentences = entry->sentences;
            ++set.reused;
        } else {
            passage.plain_text = std::make_shared<const std::string>(core::html_to_plain_text(source.text));
            passage.source_digest = platform::sha256_hex(*passage.plain_text);
            ++set.recomputed;
        }
        // Also reached for a reused entry that kept no sentences: they are classified from its
        // text, and the passage still counts as reused.
        if (!passage.sentences)
            passage.sentences = std::make_shared<const std::vector<SentenceRecord>>(
                classify_passage_sentences(*passage.plain_text, source.group, marks.flashback, marks.unreliable));
        passage.ordinal = i;
        passage.flashback = marks.flashback;
        passage.unreliable = marks.unreliable;
        set.by_ref[source.ref] = i;
        set.passages.push_back(std::move(passage));
    }
    // Counted after the loop, once by_ref holds the refs of this scan. Without an earlier map the
    // count stays 0.
    if (earlier)
        set.removed = static_cast<std::uint64_t>(
            std::ranges::count_if(*earlier, [&](const auto& item) { return !set.by_ref.contains(item.first); }));
    return set;
}

void index_passages_by_ref(const std::vector<Passage>& passages, PassageReuseMap& map)
{
    for (const Passage& p : passages)
        map[p.ref] = PassageReuse{p.text_key, p.source_digest, p.path, p.plain_text, p.sentences, p.flashback, p.unreliable};
}

const Passage* find_passage_by_ref(const PassageSet& set, std::string_view ref)
{
    // The returned pointer leads into the set's vector, so it is valid only while that vector is
    // neither changed nor destroyed.
    const auto it = set.by_ref.find(std::string(ref));
    return it == set.by_ref.end() ? nullptr : &set.passages[it->second];
}

}
