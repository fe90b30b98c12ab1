#pragma once

// The Tools panel's publication notes and the layout of headers and footers an export is printed with.

#include "core/model.hpp"
#include "toolpanel/tool_actions.hpp"
#include "toolpanel/tools_state.hpp"
#include "ui/controls.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mirefold::toolpanel {

// A passage is named by at most this many characters of its text.
inline constexpr std::size_t PASSAGE_LABEL_CHARS = 30;

// What a project or folder without a stored layout shows and, once touched, receives.
core::PublicationLayout default_publication_layout();

// The three pickers of the block after repair: a choice that names no document, passage or folder
// any more moves to the first entry (the passage to none for a document without blocks, the layout
// scope to the whole project). Nothing when the manuscript has no document.
const core::File* settle_note_choices(ToolsPanelState& state, const core::Project& project);

// "note-file": every manuscript document in tree order, by title.
std::vector<ui::Choice> note_file_choices(const core::Project& project);
// "note-block": "Passage N: " and the start of the passage's plain text.
std::vector<ui::Choice> note_block_choices(const core::File& file);
// "layout-target": "Entire project", then every folder of the manuscript depth first.
std::vector<ui::Choice> layout_target_choices(const core::Project& project);

// The layout of the chosen scope, or the default one when it has none.
core::PublicationLayout shown_layout(const core::Project& project, const std::string& target);

// "Attach note" is offered once a passage is chosen and the body has more than white space.
bool can_attach_note(const ToolsPanelState& state);
// Attaches the body as typed at the end of the chosen passage, then empties the body.
void attach_note(ToolsPanelState& state, std::vector<ToolAction>& actions);

// The label of the n-th note of a document (counted across both kinds): "footnote 1".
std::string note_label(const core::Note& note, std::size_t number);
ToolAction note_text_action(const core::Note& note, std::string text);

// All five values of the scope's layout, merged into one undo step per scope.
ToolAction layout_action(const std::string& target, const core::PublicationLayout& layout);

// The manuscript's words plus, when the layout counts them, the words of every note of every document.
std::uint64_t publication_total(const core::Project& project, std::uint64_t manuscript_words, bool include_notes);

}
