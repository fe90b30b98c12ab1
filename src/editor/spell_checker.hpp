#pragma once

// Spell checking while the writer types: checkers built off the window thread, the personal dictionary and
// cached results.

#include "editor/spell_engine.hpp"
#include "editor/spell_words.hpp"
#include "platform/fs.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace mirefold::editor {

inline constexpr std::string_view USER_DICTIONARY_FILE = "dictionary.txt";
inline constexpr std::string_view SPELLING_THREAD_NAME = "mirefold-spelling";
inline constexpr std::size_t MAX_SPELLING_SUGGESTIONS = 6;
// The span cache is emptied as a whole before it would hold more texts than this.
inline constexpr std::size_t MAX_CACHED_PARAGRAPHS = 4096;

// Asks the window for another frame; callable from any thread.
using RepaintRequest = std::function<void()>;

// Where the checker of one language arrives: empty while it is being built, then filled once with
// the built checker or with nothing (the build failed). The worker that builds it holds its own
// reference, so a worker made obsolete by a language change fills a slot nobody reads.
class CheckerSlot {
public:
    // Only the first fill counts.
    void fill(std::shared_ptr<const SpellEngine> engine);
    bool is_filled() const;
    // The built checker; nothing while empty or after a failed build.
    std::shared_ptr<const SpellEngine> engine() const;

private:
    mutable std::mutex m_mutex;
    bool m_filled = false;
    std::shared_ptr<const SpellEngine> m_engine;
};

using SpanList = std::shared_ptr<const std::vector<WordSpan>>;

// Lets the span cache be asked with a paragraph's text as it stands, without copying it, on every
// frame for every visible paragraph.
struct ParagraphHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};
using SpanCache = std::unordered_map<std::string, SpanList, ParagraphHash, std::equal_to<>>;

// One per run of the program, used on the window thread under SharedSpellingState's lock.
struct SpellingState {
    // The data folder's dictionary.txt; without it nothing is read or written.
    std::optional<std::filesystem::path> dictionary_path;
    // "en-GB" or "en-US": the language of `checker`.
    std::string language;
    std::shared_ptr<CheckerSlot> checker = std::make_shared<CheckerSlot>();
    // Ignored since start-up, never stored.
    std::unordered_set<std::string> ignored_words;
    // The misspelt words of paragraph texts already checked.
    SpanCache span_cache;
    // As stored in dictionary.txt, in ascending byte order.
    std::set<std::string> personal_words;
    RepaintRequest repaint;
};

struct SharedSpellingState {
    std::mutex mutex;
    SpellingState state;
};
using SpellingHandle = std::shared_ptr<SharedSpellingState>;

// A new state with the personal words of `data_dir`'s dictionary.txt (none when there is no
// folder or the file is missing, unreadable or not UTF-8), its checker being built for
// "en-US" when the language is exactly that and for "en-GB" otherwise.
SpellingState load_user_dictionary(const std::optional<std::filesystem::path>& data_dir, std::string_view language,
    RepaintRequest repaint);

// Sets the language, empties the span cache and starts building that language's checker into a
// new slot on a worker thread (on this thread when no thread can be started).
void start_spelling_thread(SpellingState& state, std::string_view language);

// The worker's body: builds the checker for the word list, fills the slot, asks for a repaint.
void load_spelling_dictionary(const std::shared_ptr<CheckerSlot>& slot, std::string_view words,
    const RepaintRequest& repaint);

// The misspelt words of one paragraph text, in text order. Empty, and not remembered, while the
// checker is not ready.
SpanList check_spelling_words(SpellingState& state, std::string_view text);

// Whether one word counts as spelled right: ignored, personal (as written or lower-cased, with or
// without a final "'s"), or accepted by the checker.
bool check_word_spelling(const SpellingState& state, const SpellEngine& engine, std::string_view word);

// The candidates whose words check_word_spelling rejects, in their order.
std::vector<WordSpan> keep_misspelled_spans(std::span<const WordSpan> candidates, const SpellingState& state,
    const SpellEngine& engine, std::string_view text);

// At most six spellings for a word, best first, written with "’" when the word was. Nothing while
// the checker is still being built: the caller asks again on a later frame instead of waiting.
std::optional<std::vector<std::string>> spelling_suggestions(const SpellingState& state, std::string_view word);

// Adds the word (without a final "'s") to the personal words and rewrites dictionary.txt. On a
// failed write the word stays known for the rest of the run and the old file stays intact.
[[nodiscard]] platform::IoStatus save_user_dictionary(SpellingState& state, std::string_view word);

// Ignores the word as written until the program exits.
void ignore_spelling_word(SpellingState& state, std::string_view word);

}
