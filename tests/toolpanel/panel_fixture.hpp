#pragma once

#include "../workspace/workspace_fixture.hpp"

#include "core/ids.hpp"
#include "toolpanel/tool_actions.hpp"
#include "toolpanel/tools_state.hpp"
#include "store/library_session.hpp"

#include <optional>
#include <string>
#include <vector>

namespace mirefold::test {

// A real store with its workspace, the Tools panel's state and a host whose notices and board
// openings are recorded instead of shown.
class PanelSession : public WorkspaceSession {
protected:
    void SetUp() override
    {
        WorkspaceSession::SetUp();
        open_store.emplace(std::move(store));
        open_workspace.emplace(workspace::new_workspace(*open_store));
        workspace::refresh_after_project_change(*open_workspace, *open_store);
    }

    toolpanel::ToolHost host()
    {
        return toolpanel::ToolHost { open_store, open_workspace, panel, tool_tab, boards_space, error_text,
            [this](std::string text) { notices.push_back(std::move(text)); },
            [this](const std::string& id) { opened_boards.push_back(id); }, nullptr, {}, {}, {} };
    }

    void carry_out(std::vector<toolpanel::ToolAction> actions)
    {
        auto h = host();
        toolpanel::carry_out_tool_actions(h, actions);
    }

    core::Project& project() { return *open_store->project; }

    // A document at the end of the manuscript root holding one paragraph per text.
    std::string add_document(const std::string& title, const std::vector<std::string>& paragraphs)
    {
        auto file = core::new_file_node(title);
        for (const auto& text : paragraphs)
            file.blocks.push_back(core::new_block("p", text));
        std::string id = file.id;
        EXPECT_TRUE(store::apply_project_command(*open_store,
            core::InsertItem { project().tree.id, std::nullopt, core::ManuscriptNode(std::move(file)) }));
        return id;
    }

    const core::File& document(const std::string& id) { return *core::find_file_from_root(project(), id); }

    // Types into the focused editor without saving, as the writer does between autosaves.
    void type_unsaved(const std::string& text)
    {
        auto& editor = *open_workspace->editor;
        document::ensure_trailing_text_block(editor.document);
        editor::insert_text_at(editor.document, editor.session, editor::UnitPoint { { 0, 0 }, core::CharIndex {} }, text);
        editor.document.last_edit = workspace::now_millis(*open_store);
    }

    std::optional<store::LibraryStore> open_store;
    std::optional<workspace::Workspace> open_workspace;
    toolpanel::ToolsPanelState panel;
    std::optional<int> tool_tab = 0;
    bool boards_space = false;
    std::optional<std::string> error_text;
    std::vector<std::string> notices;
    std::vector<std::string> opened_boards;
};

}
