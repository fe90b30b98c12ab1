#pragma once

#include "edit_run.hpp"

#include "editor/session.hpp"
#include "ui/input.hpp"

#include <variant>
#include <vector>

namespace mirefold::editor::testing {

// The editor's document of a one-document project made of these blocks.
inline document::EditorDocument document_of(const std::vector<core::Block>& blocks)
{
    core::Project project = one_document_project(blocks);
    return new_editor_document(std::get<core::File>(project.tree.children[0]), 1);
}

// A key going down, with these modifiers held.
inline ui::KeyEvent press(ui::Key key, ui::Modifiers modifiers = {})
{
    return { key, true, false, modifiers };
}

}
