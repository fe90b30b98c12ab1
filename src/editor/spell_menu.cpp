/*
 * Runs the menu of one misspelt word from the click that opens it to the chosen row. Opening asks
 * for suggestions once, refreshing asks again on later frames until they arrive or the wait runs
 * out, and the rows are laid out from what the target then holds. Choosing a row either describes
 * a replacement for the view to make or changes the shared spelling state under its lock.
 */
#include "editor/spell_menu.hpp"

namespace mirefold::editor {

using document::UnitRef;

SpellingTarget open_spelling_target(SharedSpellingState& spelling, std::string word, UnitRef unit,
    std::size_t range_start, std::size_t range_end, std::int64_t now_ms)
{
    SpellingTarget target { std::move(word), std::nullopt, unit, range_start, range_end, now_ms };
    std::lock_guard lock(spelling.mutex);
    // Reads target.word, because the parameter has been moved from by now.
    target.suggestions = spelling_suggestions(spelling.state, target.word);
    return target;
}

bool refresh_spelling_target(SharedSpellingState& spelling, SpellingTarget& target, std::int64_t now_ms)
{
    if (target.suggestions)
        return false;
    {
        std::lock_guard lock(spelling.mutex);
        target.suggestions = spelling_suggestions(spelling.state, target.word);
    }
    // Tested after asking, so suggestions that arrive on the last frame still count. A menu opened
    // at 5,000 ms settles for an empty list from 15,000 ms on, and the early return above then
    // ends the asking.
    if (!target.suggestions && now_ms - target.asked_at_ms >= SUGGESTION_WAIT_MS)
        target.suggestions.emplace();
    return !target.suggestions;
}

std::vector<SpellingMenuRow> spelling_menu_rows(const SpellingTarget& target)
{
    std::vector<SpellingMenuRow> rows;
    if (target.suggestions) {
        for (std::size_t i = 0; i < target.suggestions->size(); ++i)
            rows.push_back({ SpellingRowKind::Suggestion, (*target.suggestions)[i], i });
        if (target.suggestions->empty())
            rows.push_back({ SpellingRowKind::NoSpellings, std::string(NO_SPELLINGS_LABEL), 0 });
    }
    rows.push_back({ SpellingRowKind::Separator, {}, 0 });
    rows.push_back({ SpellingRowKind::AddToDictionary, std::string(ADD_TO_DICTIONARY_LABEL), 0 });
    rows.push_back({ SpellingRowKind::Ignore, std::string(IGNORE_LABEL), 0 });
    return rows;
}

SpellingMenuOutcome choose_spelling_row(SharedSpellingState& spelling, const SpellingTarget& target,
    const SpellingMenuRow& row)
{
    SpellingMenuOutcome outcome;
    switch (row.kind) {
    case SpellingRowKind::Suggestion:
        // An index beyond the list gives no replacement instead of reading past its end.
        if (target.suggestions && row.index < target.suggestions->size())
            outcome.replacement = ReplaceRange { target.unit.block, target.unit.unit, target.range_start, target.range_end,
                (*target.suggestions)[row.index] };
        break;
    case SpellingRowKind::AddToDictionary: {
        std::lock_guard lock(spelling.mutex);
        // The editor shows no message for a failed save; the word is known for the rest of the run
        // and the next successful save writes it.
        (void)save_user_dictionary(spelling.state, target.word);
        outcome.repaint = true;
        break;
    }
    case SpellingRowKind::Ignore: {
        std::lock_guard lock(spelling.mutex);
        ignore_spelling_word(spelling.state, target.word);
        outcome.repaint = true;
        break;
    }
    case SpellingRowKind::NoSpellings:
    case SpellingRowKind::Separator:
        break;
    }
    return outcome;
}

}
