#pragma once

#include "../support/headless_gui.hpp"

#include "document/document.hpp"
#include "editor/document_column.hpp"
#include "editor/editor_frame.hpp"
#include "editor/session.hpp"
#include "ui/palette.hpp"

#include <imgui.h>

#include <string>
#include <vector>

namespace mirefold::editor::testing {

inline constexpr float PANE_WIDTH = 740;
inline constexpr float PANE_HEIGHT = 700;

// The editor of one document in a headless pane, drawn as the pane draws it. Like the window, it
// applies a frame's events in interface passes, the keys a pass held back first in the next one,
// and draws the last pass.
struct EditorPane {
    test_support::HeadlessShell shell { PANE_WIDTH, PANE_HEIGHT };
    test_support::HeadlessGui gui { PANE_WIDTH, PANE_HEIGHT };
    EditorView view;
    ui::Palette palette = ui::light_palette();
    EditorOptions options;
    document::EditorDocument document;
    Session session;
    std::vector<ui::InputEvent> held;
    unsigned frames_drawn = 0;

    explicit EditorPane(std::vector<core::Block> blocks = { core::Block { "b0", "p", "", std::nullopt } })
    {
        options.smart_typography = false;
        core::File file;
        file.id = "doc";
        file.blocks = std::move(blocks);
        document = new_editor_document(file, 1);
        session.pane_id = "p1";
        place_caret(session, 0, 0, core::CharIndex {}, core::CharIndex {});
    }

    void pass(ui::FrameInput& input)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(PANE_WIDTH, PANE_HEIGHT));
        ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        handle_editor_events(shell, input, view, document, session, palette, options, {});
        ImGui::End();
    }

    void draw_one(std::vector<ui::InputEvent> events)
    {
        ui::FrameInput input;
        input.events = std::move(held);
        input.events.insert(input.events.end(), events.begin(), events.end());
        held.clear();
        ui::run_frame_passes(input, [&](ui::FrameInput& one) { pass(one); }, [] { ImGui::EndFrame(); });
        ImGui::Render();
        shell.count_frame();
        ++frames_drawn;
        held = std::move(input.held);
    }

    // One frame of input, then the frames the held keys ask for.
    void frame(std::vector<ui::InputEvent> events = {})
    {
        draw_one(std::move(events));
        while (!held.empty())
            draw_one({});
    }

    // The text of every unit, paragraphs joined by "|".
    std::string text() const
    {
        std::string out;
        for (auto const& block : document.blocks)
            for (auto const& unit : block.units)
                out += (out.empty() ? "" : "|") + unit.text;
        return out;
    }
};

}
