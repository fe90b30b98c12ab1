#include "../support/headless_gui.hpp"

#include "document/document.hpp"
#include "editor/document_column.hpp"
#include "editor/editor_frame.hpp"
#include "editor/session.hpp"
#include "editor/tables.hpp"
#include "ui/palette.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

using namespace mirefold;

namespace {

constexpr float TAB_PANE_WIDTH = 740;
constexpr float TAB_PANE_HEIGHT = 700;

// The editor of one document in a headless pane, drawn as the pane draws it.
struct TablePane {
    test_support::HeadlessShell shell { TAB_PANE_WIDTH, TAB_PANE_HEIGHT };
    test_support::HeadlessGui gui { TAB_PANE_WIDTH, TAB_PANE_HEIGHT };
    editor::EditorView view;
    ui::Palette palette = ui::light_palette();
    editor::EditorOptions options;
    document::EditorDocument document;

    TablePane()
    {
        core::File file;
        file.id = "doc";
        file.blocks.push_back(core::Block { "b0", "p", "", std::nullopt });
        document = editor::new_editor_document(file, 1);
        document.pane_id = "p1";
        document::place_caret(document, 0, 0, 0, 0);
    }

    void frame(std::vector<ui::InputEvent> events = {})
    {
        ui::FrameInput input;
        input.events = std::move(events);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(TAB_PANE_WIDTH, TAB_PANE_HEIGHT));
        ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        editor::handle_editor_events(shell, input, view, document, palette, options, {});
        ImGui::End();
        ImGui::Render();
        shell.count_frame();
    }

    // The table cell holding the caret, or none outside the table.
    std::optional<std::size_t> caret_cell() const
    {
        if (!document.focus || !document.blocks[document.focus->block].table)
            return std::nullopt;
        return document::cell_of_unit(*document.blocks[document.focus->block].table, document.focus->unit);
    }
};

ui::InputEvent tab_key(bool repeat, bool shift = false)
{
    ui::Modifiers m;
    m.shift = shift;
    return ui::KeyEvent { ui::Key::Tab, true, repeat, m };
}

}

TEST(TableTab, EveryTabOfAHeldKeyMovesOneCellOn)
{
    TablePane pane;
    pane.frame();
    ASSERT_TRUE(editor::insert_table(pane.document));
    for (int i = 0; i < 3; ++i)
        pane.frame();
    ASSERT_EQ(pane.caret_cell(), 0u);
    std::size_t cells = pane.document.blocks[pane.document.focus->block].table->cells.size();
    // A held key sends a press each repeat, one a frame or several in one frame when a frame is
    // slow; each one is a step.
    std::vector<std::vector<ui::InputEvent>> frames = { { tab_key(false) }, { tab_key(true) }, {}, { tab_key(true), tab_key(true) },
        { tab_key(true) }, {} };
    std::size_t presses = 0;
    for (auto& events : frames) {
        presses += events.size();
        pane.frame(events);
        SCOPED_TRACE(presses);
        EXPECT_EQ(pane.caret_cell(), std::min(presses, cells - 1));
    }
    pane.frame({ tab_key(false, true) });
    EXPECT_EQ(pane.caret_cell(), std::min(presses, cells - 1) - 1);
}
