#pragma once

// The readers' texts aligned for matching, and the sentence walk of the readers that resolve pronouns.

#include <cstddef>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// A text that is either the caller's own (borrowed) or a changed copy (owned).
class CowText {
public:
    explicit CowText(std::string_view borrowed) : borrowed_(borrowed) {}
    explicit CowText(std::string owned) : owned_(std::move(owned)) {}
    std::string_view view() const { return owned_ ? std::string_view(*owned_) : borrowed_; }
    bool borrowed() const { return !owned_.has_value(); }

private:
    std::string_view borrowed_;
    std::optional<std::string> owned_;
};

// Sentences in text order; a sentence after one ending in "Mr.", "Mrs.", "Dr.", "St.", "Messrs.",
// "Mme." or "Mlle." is joined to it.
std::vector<SentenceSpan> sentence_spans(std::string_view text);

// While one lives, sentence_spans and align_word_chars on its thread remember what they answered
// for each text, by its content, so that readers walking the same passages one after another split
// and align each passage once. Answers are the same with or without one. The innermost one is used;
// each forgets everything when it goes.
class ReaderTextMemo {
public:
    ReaderTextMemo();
    ~ReaderTextMemo();
    ReaderTextMemo(const ReaderTextMemo&) = delete;
    ReaderTextMemo& operator=(const ReaderTextMemo&) = delete;

    struct Entries;

private:
    std::unique_ptr<Entries> m_entries;
    Entries* m_outer = nullptr;
};

// Same bytes and boundaries, with the engine's word characters made exactly the letters, numbers and "_".
CowText align_word_chars(std::string_view text);

// Longest first (bytes), ties in byte order, each escaped for the pattern engine, joined with "|".
std::string escaped_alternation(std::vector<std::string_view> words);
std::string word_alternation(std::vector<std::string_view> words);

bool contains_quotation_mark(std::string_view text);
// True when the sentence at `position` of the text is to be taken as quoted speech.
bool inside_quotation(std::string_view text, std::size_t position, std::string_view sentence);

// "İ" and "ı" as "i", borrowed when neither occurs.
CowText fold_dotted_i_cow(std::string_view text);

using ReasonCounts = std::map<std::string, std::size_t, std::less<>>;
void bump_reason_count(ReasonCounts* counts, std::string_view reason);

// The index's names mentioned in the text, one per mention in text order (views of the index's keys).
std::vector<std::string_view> known_names_in_text(std::string_view text, const PeopleIndex& people);

// The words as one alternation, longest first (then in byte order) so that a longer word wins
// over its prefix; with `escape`, pattern characters in the words are escaped.
std::string longest_first_alternation(std::vector<std::string_view> words, bool escape = false);

// The sentence walk of the readers that resolve pronouns: each sentence of each passage that `keep`
// lets through (given its aligned text), outside quoted speech, with the index names mentioned in the
// sentence before it in the same passage (none after a quoted sentence).
template<class Keep, class Visit>
void walk_reader_sentences(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people, Keep keep,
                           Visit visit)
{
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t p = 0; p < chapters[c].passages.size(); ++p) {
            const CowText aligned = align_word_chars(chapters[c].passages[p]);
            if (!keep(aligned.view()))
                continue;
            std::vector<std::string_view> previous;
            for (const SentenceSpan& sentence : sentence_spans(aligned.view())) {
                if (inside_quotation(aligned.view(), sentence.start, sentence.text)) {
                    previous.clear();
                    continue;
                }
                std::vector<std::string_view> names = known_names_in_text(sentence.text, people);
                visit(c, p, aligned.view(), sentence, previous);
                previous = std::move(names);
            }
        }
    }
}

template<class Visit>
void walk_reader_sentences(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people, Visit visit)
{
    walk_reader_sentences(chapters, people, [](std::string_view) { return true; }, visit);
}

// Stable sort of a reader's hits by the position `key` gives (a tuple of chapter, passage and offset).
template<class Hit, class Key>
void sort_reader_hits(std::vector<Hit>& hits, Key key)
{
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) { return key(a) < key(b); });
}

}
