/*
 * Opens a generated project in a temporary folder and lets a benchmark time the Tools panel by
 * calling `frame()` repeatedly. The store is opened first and the workspace made from it; the
 * destructor drops them the other way round and then deletes the folder. The panel state, the
 * chosen tab and the palette are kept in the object, so one frame carries on from what the last
 * one left.
 */
#pragma once

// What the benchmarks of the Tools panel share: a generated project open in a library with its
// workspace, and one frame of the panel drawn as the window draws it, without the GL work
// (`ImGui::NewFrame` to `ImGui::Render` with no renderer behind it).

#include "../tests/support/headless_gui.hpp"
#include "bench_support.hpp"
#include "toolpanel/tools_panel.hpp"
#include "toolpanel/tools_state.hpp"
#include "ui/palette.hpp"
#include "ui/panels.hpp"
#include "ui/sections.hpp"
#include "workspace/workspace.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <imgui.h>
#include <optional>
#include <string>
#include <system_error>

namespace mirefold::bench {

struct ToolsPanelBench {
    static constexpr float WINDOW_WIDTH = 1440;
    static constexpr float WINDOW_HEIGHT = 900;

    // The folder is made in the initialiser list, and the GUI and shell members exist before this
    // body starts.
    ToolsPanelBench(const std::string& folder_prefix, std::size_t words)
        : dir(temp_folder(folder_prefix))
    {
        store.emplace(open_generated_library(dir, words, [] { return std::chrono::steady_clock::now(); }));
        workspace.emplace(workspace::new_workspace(*store));
        workspace::refresh_after_project_change(*workspace, *store);
        // Section memory is reached through a function and outlives this object, so it is reset
        // here; otherwise a second bench in the same process would start with the sections as the
        // first left them.
        ui::section_memory() = ui::SectionMemory {};
    }

    ~ToolsPanelBench()
    {
        // The workspace was made from the store, so it goes first, and the store is closed before
        // its folder is deleted.
        workspace.reset();
        store.reset();
        // With an error code the removal reports failure instead of throwing, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Two copies would share one folder, and the first destroyed would delete it under the other.
    ToolsPanelBench(const ToolsPanelBench&) = delete;
    ToolsPanelBench& operator=(const ToolsPanelBench&) = delete;

    void frame()
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(WINDOW_WIDTH, WINDOW_HEIGHT));
        ImGui::Begin("##window", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ui::PanelLayout layout({ 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT });
        toolpanel::ToolHost host { store, workspace, panel, tool_tab, boards_space, error_text, [](std::string) { }, [](const std::string&) { },
            nullptr, {}, {}, {} };
        toolpanel::show_project_tools(shell, layout, host, palette, 0);
        ImGui::End();
        ImGui::Render();
        // A drawing that clears the tab would leave later frames timing an empty window, so the
        // run stops instead.
        if (!tool_tab)
            die("the Tools panel closed");
    }

    std::filesystem::path dir;
    std::optional<store::LibraryStore> store;
    std::optional<workspace::Workspace> workspace;
    toolpanel::ToolsPanelState panel;
    // Tab 0 is open from the first frame.
    std::optional<int> tool_tab = 0;
    bool boards_space = false;
    std::optional<std::string> error_text;
    test_support::HeadlessGui gui { WINDOW_WIDTH, WINDOW_HEIGHT };
    test_support::HeadlessShell shell { WINDOW_WIDTH, WINDOW_HEIGHT };
    ui::Palette palette = ui::light_palette();
};

}
