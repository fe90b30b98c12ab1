/*
 * Finds the misspelt words of paragraph texts and keeps the writer's own words.
 * start_spelling_thread puts a new slot in the state and hands it to a worker, which builds the
 * engine, fills the slot and asks for a repaint; until then checks give no spans. A check tries
 * the ignored and personal words before the engine, and results are cached by paragraph text, so
 * whatever changes the language or those words also empties the cache. Only the slot locks itself;
 * the rest of the state relies on the caller's lock.
 */
#include "editor/spell_checker.hpp"

#include "core/utf8.hpp"
#include "editor/spell_dictionaries.hpp"
#include "pattern/tokens.hpp"
#include "platform/thread.hpp"
#include "store/atomic_write.hpp"

#include <array>

namespace mirefold::editor {

void CheckerSlot::fill(std::shared_ptr<const SpellEngine> engine)
{
    std::lock_guard lock(m_mutex);
    if (m_filled)
        return;
    // The flag is separate from the pointer because a failed build also fills the slot, with null.
    m_filled = true;
    m_engine = std::move(engine);
}

bool CheckerSlot::is_filled() const
{
    std::lock_guard lock(m_mutex);
    return m_filled;
}

std::shared_ptr<const SpellEngine> CheckerSlot::engine() const
{
    // The returned copy keeps the engine alive after the lock is released, even if the state moves
    // on to another slot.
    std::lock_guard lock(m_mutex);
    return m_engine;
}

namespace {

// Missing, unreadable and malformed files all mean no personal words yet.
std::set<std::string> read_user_dictionary(const std::filesystem::path& path)
{
    std::string text;
    std::array<char, 64 * 1024> buffer {};
    auto read = platform::read_file_blocks(path, buffer, [&](std::string_view block) { text.append(block); });
    // The text is checked as a whole, not block by block, since a character may be split between
    // two reads.
    if (!read || !core::is_valid_utf8(text))
        return {};
    return read_user_words(text);
}

const SpanList& no_spans()
{
    static const SpanList empty = std::make_shared<const std::vector<WordSpan>>();
    return empty;
}

bool ends_in_possessive(std::string_view word)
{
    return word.ends_with("'s");
}

std::string user_dictionary_text(const std::set<std::string>& words)
{
    std::string text;
    for (const auto& word : words) {
        text += word;
        text += '\n';
    }
    return text;
}

}

SpellingState load_user_dictionary(const std::optional<std::filesystem::path>& data_dir, std::string_view language,
    RepaintRequest repaint)
{
    SpellingState state;
    if (data_dir) {
        state.dictionary_path = *data_dir / USER_DICTIONARY_FILE;
        state.personal_words = read_user_dictionary(*state.dictionary_path);
    }
    // Has to be set before the thread is started, which takes its own copy.
    state.repaint = std::move(repaint);
    start_spelling_thread(state, language == SPELLING_AMERICAN ? SPELLING_AMERICAN : SPELLING_BRITISH);
    return state;
}

void start_spelling_thread(SpellingState& state, std::string_view language)
{
    state.language = std::string(language);
    state.span_cache.clear();
    state.checker = std::make_shared<CheckerSlot>();
    const std::string_view words = spelling_word_list(language);
    // The worker captures the slot and not the state, so the state can be moved or change language
    // during the build. The word list it views is part of the program and outlives it.
    auto started = platform::spawn_named(std::string(SPELLING_THREAD_NAME),
        [slot = state.checker, words, repaint = state.repaint] { load_spelling_dictionary(slot, words, repaint); });
    if (!started)
        load_spelling_dictionary(state.checker, words, state.repaint);
}

void load_spelling_dictionary(const std::shared_ptr<CheckerSlot>& slot, std::string_view words,
    const RepaintRequest& repaint)
{
    auto engine = SpellEngine::build(spelling_affix_text(), words);
    // A failed build leaves the language without underlines; its message has no one to go to.
    slot->fill(engine ? *engine : nullptr);
    // Asked for only after the fill; a frame drawn earlier could find the slot still empty, with
    // nothing to bring about another.
    if (repaint)
        repaint();
}

SpanList check_spelling_words(SpellingState& state, std::string_view text)
{
    if (auto cached = state.span_cache.find(text); cached != state.span_cache.end())
        return cached->second;
    const auto engine = state.checker->engine();
    // Returned without caching, as a stored empty result would go on hiding the misspellings once
    // the engine arrives.
    if (!engine)
        return no_spans();
    const auto candidates = spelling_candidates(text);
    auto spans = std::make_shared<const std::vector<WordSpan>>(keep_misspelled_spans(candidates, state, *engine, text));
    if (state.span_cache.size() >= MAX_CACHED_PARAGRAPHS)
        state.span_cache.clear();
    state.span_cache.emplace(std::string(text), spans);
    return spans;
}

bool check_word_spelling(const SpellingState& state, const SpellEngine& engine, std::string_view word)
{
    const std::string plain = plain_apostrophes(word);
    if (state.ignored_words.contains(plain) || state.personal_words.contains(plain))
        return true;
    // Lower-casing works one way: a stored "mire" accepts "Mire" and "MIRE", but a stored "Mire"
    // does not let "mire" through here.
    if (state.personal_words.contains(pattern::unicode_lower(plain)))
        return true;
    if (ends_in_possessive(plain)) {
        const std::string stem = plain.substr(0, plain.size() - 2);
        if (state.personal_words.contains(stem) || state.personal_words.contains(pattern::unicode_lower(stem)))
            return true;
    }
    return engine.accepts(plain);
}

std::vector<WordSpan> keep_misspelled_spans(std::span<const WordSpan> candidates, const SpellingState& state,
    const SpellEngine& engine, std::string_view text)
{
    std::vector<WordSpan> kept;
    for (const auto& span : candidates) {
        const auto word = text.substr(span.byte_start, span.byte_end - span.byte_start);
        if (!check_word_spelling(state, engine, word))
            kept.push_back(span);
    }
    return kept;
}

std::optional<std::vector<std::string>> spelling_suggestions(const SpellingState& state, std::string_view word)
{
    // The two calls lock separately, so the order matters: with the engine read first, a fill in
    // between would make a finished build look like a failed one.
    if (!state.checker->is_filled())
        return std::nullopt;
    const auto engine = state.checker->engine();
    if (!engine)
        return std::vector<std::string>();
    const auto raw = engine->suggest(plain_apostrophes(word));
    return collect_normalized_words(raw, has_typographic_apostrophe(word), MAX_SPELLING_SUGGESTIONS);
}

platform::IoStatus save_user_dictionary(SpellingState& state, std::string_view word)
{
    std::string plain = plain_apostrophes(word);
    // "'s" alone is a word of its own, not a possessive.
    if (plain.size() > 2 && ends_in_possessive(plain))
        plain.resize(plain.size() - 2);
    // "James's" is stored as "James". The whole set is written each time, so a word that an
    // earlier failed save left out reaches the file with the next one.
    state.personal_words.insert(std::move(plain));
    state.span_cache.clear();
    if (!state.dictionary_path)
        return {};
    // Flushed before it replaces the old list, so a crash leaves the old list or the new one,
    // never an empty file.
    return store::write_file_atomic(*state.dictionary_path, user_dictionary_text(state.personal_words));
}

void ignore_spelling_word(SpellingState& state, std::string_view word)
{
    // Kept with any final "'s" and later matched exactly: ignoring "teh" does not cover "Teh".
    state.ignored_words.insert(plain_apostrophes(word));
    state.span_cache.clear();
}

}
