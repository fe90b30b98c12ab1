#pragma once

#include "../store/session_fixture.hpp"

#include "core/lookup.hpp"
#include "editor/edits.hpp"
#include "workspace/save.hpp"
#include "workspace/workspace.hpp"

#include <string>

namespace mirefold::test {

// A real store in a temporary library, a workspace over it, and typing stamped by the test clock.
class WorkspaceSession : public SessionTest {
protected:
    std::string add_file(const std::string& title)
    {
        auto file = core::new_file_node(title);
        std::string id = file.id;
        EXPECT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(file)) }));
        return id;
    }

    // Types at the start of the document's first paragraph, as the editor does, at the test clock's time.
    void type_into(editor::OpenDocument& open, const std::string& text)
    {
        document::ensure_trailing_text_block(open.document);
        editor::insert_text_at(open.document, open.session, editor::UnitPoint { { 0, 0 }, core::CharIndex {} }, text);
        open.document.last_edit = workspace::now_millis(store);
    }

    // The text of the document's first unit; empty for a document without blocks.
    static std::string first_text(const document::EditorDocument& document)
    {
        if (document.blocks.empty() || document.blocks[0].units.empty())
            return {};
        return document.blocks[0].units[0].text;
    }

    // The first paragraph's HTML of the file in the open project.
    std::string html_of(const std::string& id) const
    {
        const core::File* file = core::find_file_from_root(*store.project, id);
        if (!file)
            return "<no file>";
        return file->blocks.empty() ? std::string() : file->blocks[0].html;
    }
};

}
