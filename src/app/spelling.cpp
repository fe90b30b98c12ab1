#include "app/spelling.hpp"

#include "ui/window_shell.hpp"

#include <mutex>

namespace mirefold::app {

void sync_spellchecker(AppState& state)
{
    if (!state.settings.spellcheck)
        return;
    std::string language = effective_spelling_language(state.settings);
    if (!state.spelling) {
        state.spelling = std::make_shared<editor::SharedSpellingState>();
        // The worker asks for a frame once the checker is ready, so the underlines appear without
        // further input.
        state.spelling->state = editor::load_user_dictionary(state.data_dir, language, [] { ui::wake_window_thread(); });
    }
    std::lock_guard lock(state.spelling->mutex);
    if (state.spelling->state.language != language)
        editor::start_spelling_thread(state.spelling->state, language);
}

editor::SpellingHandle editor_spelling(const AppState& state)
{
    return state.settings.spellcheck ? state.spelling : nullptr;
}

}
