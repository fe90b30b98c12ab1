#pragma once

// A pane's document as drawn in one frame: its folder name and title, new documents and the page jump.

#include "core/model.hpp"
#include "editor/document_column.hpp"
#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "workspace/workspace.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

inline constexpr std::size_t DOCUMENT_TITLE_MAX_CHARS = 1000;

// The name shown above a document's title: the title of the folder that holds it (the root's own
// title for a document in the root), empty when it has no folder.
std::string document_folder_name(const core::Project& project, const std::string& file_id);

// A title typed into the document's title field: kept as typed, and sent to the project unless it
// is blank.
void edit_document_title(Workspace& workspace, store::LibraryStore& store, const std::string& file_id, const std::string& text);

// A new "Untitled document" at the end of the manuscript's root, opened in the focused pane; a
// refused command leaves the project and the pane as they were, with the refusal as the error.
void create_document(Workspace& workspace, store::LibraryStore& store);

// The page the caret is on (1 when there is no caret) among the document's approximate pages.
std::size_t caret_page(const std::vector<std::size_t>& breaks, const editor::Session& session);

// The caret goes to the start of the first block with text at or after the page's first block,
// else to the first such block of the document; nothing when no block takes text.
void jump_to_page(document::EditorDocument& document, editor::Session& session, const std::vector<std::size_t>& breaks, std::size_t page);

inline constexpr float PAGE_JUMP_WIDTH = 94;
inline constexpr float PAGE_JUMP_HEIGHT = 26;

// The page jump of a document in page view: a dropdown of its approximate pages that moves the
// caret to the chosen one; nothing for a one-page document.
void page_jump(ui::Shell& shell, document::EditorDocument& document, editor::Session& session, const ui::Palette& palette, const editor::EditorOptions& options,
    float leading_space);

// The body of the focused pane: the empty state without a document, else the document's title
// bar and the editor.
void draw_pane_document(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options);

}
