#pragma once

// The spell checker kept in step with the settings, frame by frame.

#include "app/app_state.hpp"

namespace mirefold::app {

// Keeps the spell checker in step with the settings, once per frame on the window thread: while
// spell checking is on, the first frame makes the state (with the data folder's personal words)
// and every frame whose language differs from the checker's starts building that language's.
// The state lives for the rest of the run, also while spell checking is off.
void sync_spellchecker(AppState& state);

// The handle the editor checks with this frame: the state while spell checking is on, none while
// it is off.
editor::SpellingHandle editor_spelling(const AppState& state);

}
