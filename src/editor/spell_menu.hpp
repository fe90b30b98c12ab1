#pragma once

// The spelling menu of a misspelt word: its suggestions and what the writer chose.

#include "document/document.hpp"
#include "editor/spell_checker.hpp"
#include "editor/structure.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::editor {

// How long the menu of a word goes on asking for the spellings of a checker still being built.
inline constexpr std::int64_t SUGGESTION_WAIT_MS = 10'000;

// The word a spelling menu is open for, kept by the text unit widget while the menu is open.
struct SpellingTarget {
    // As written in the unit.
    std::string word;
    // At most six, best first; nothing while the checker is still being built.
    std::optional<std::vector<std::string>> suggestions;
    document::UnitRef unit;
    std::size_t range_start = 0;
    std::size_t range_end = 0;
    // Monotonic milliseconds of the secondary click that opened the menu.
    std::int64_t asked_at_ms = 0;
};

// Opens the menu of a misspelt word: the suggestions are asked once, without waiting for a checker
// still being built. Takes the state's lock for the call only.
SpellingTarget open_spelling_target(SharedSpellingState& spelling, std::string word, document::UnitRef unit,
    std::size_t range_start, std::size_t range_end, std::int64_t now_ms);

// Asks again for the suggestions of a menu opened before the checker was ready; after
// SUGGESTION_WAIT_MS the menu settles for none. Gives whether they are still awaited (the view
// then asks for another frame).
bool refresh_spelling_target(SharedSpellingState& spelling, SpellingTarget& target, std::int64_t now_ms);

inline constexpr float SPELLING_MENU_MIN_WIDTH = 180.0f;
inline constexpr std::string_view NO_SPELLINGS_LABEL = "No spellings found";
inline constexpr std::string_view ADD_TO_DICTIONARY_LABEL = "Add to dictionary";
inline constexpr std::string_view IGNORE_LABEL = "Ignore";

enum class SpellingRowKind : std::uint8_t { Suggestion, NoSpellings, Separator, AddToDictionary, Ignore };

struct SpellingMenuRow {
    SpellingRowKind kind = SpellingRowKind::Separator;
    // The suggestion or the label; empty for the separator.
    std::string text;
    // For a suggestion: its place in the target's list.
    std::size_t index = 0;

    bool operator==(const SpellingMenuRow&) const = default;
};

// The menu's rows top to bottom: the suggestions (or "No spellings found" once none came; nothing
// while they are awaited), a separator, "Add to dictionary" and "Ignore".
std::vector<SpellingMenuRow> spelling_menu_rows(const SpellingTarget& target);

// What the view does after the menu reported a choice: replace the word, and ask for a frame.
struct SpellingMenuOutcome {
    std::optional<ReplaceRange> replacement;
    bool repaint = false;
};

// Carries out the chosen row under the state's lock: a suggestion becomes the replacement of the
// word's characters; "Add to dictionary" saves the word (a failed save is not shown: the word
// stays known for the run) and "Ignore" ignores it, each followed by a repaint. The view forgets
// the target afterwards.
SpellingMenuOutcome choose_spelling_row(SharedSpellingState& spelling, const SpellingTarget& target,
    const SpellingMenuRow& row);

}
