/*
 * Starts the program and joins the app to its window. main makes two heap settings, then app_main
 * resolves the data folder, gathers the window options and gives ui::run_native a factory that
 * builds the app around a fresh AppState. From then on the shell drives MirefoldApp, which passes
 * each update to update_app and saves the project on exit. A failed Status is printed to stderr
 * and becomes exit code 1.
 */
#include "app/frame.hpp"
#include "app/startup.hpp"
#include "platform/memory.hpp"
#include "store/atomic_write.hpp"
#include "store/data_folder.hpp"
#include "ui/frame_log.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <stb_image.h>
#include <utility>

namespace mirefold::app {

extern const unsigned char ICON_PNG[];
extern const std::size_t ICON_PNG_SIZE;

namespace {

// Beside the window state, in the data folder.
constexpr std::string_view INTERFACE_FONT_CACHE_FILE = "interface-fonts.cache";
constexpr std::string_view FONT_FOLDERS_FILE = "font-folders.cache";
constexpr std::string_view GUI_PROGRAM_FILE = "interface-program.cache";

class MirefoldApp final : public ui::ShellApp {
public:
    explicit MirefoldApp(AppState state)
        : m_state(std::move(state))
    {
    }
    void update(ui::Shell& shell, ui::FrameInput& input) override { update_app(m_state, shell, input); }
    void on_exit(ui::Shell&) override { save_project_now(m_state); }

private:
    AppState m_state;
};

ui::WindowOptions main_window_options()
{
    ui::WindowOptions options;
    options.title = "Mirefold";
    options.app_id = "Mirefold";
    options.width = 1320;
    options.height = 860;
    options.min_width = 760;
    options.min_height = 520;
    // Decoding asks for four channels, so the buffer holds w * h * 4 bytes whatever the image
    // itself stores. A failed decode returns the icon as constructed, with no pixels copied.
    options.icon = [] {
        ui::WindowIcon icon;
        int w = 0, h = 0, channels = 0;
        if (unsigned char* pixels = stbi_load_from_memory(ICON_PNG, static_cast<int>(ICON_PNG_SIZE), &w, &h, &channels, 4)) {
            // The pixels are copied out because the decoder's buffer is freed below.
            icon.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
            icon.width = w;
            icon.height = h;
            stbi_image_free(pixels);
        }
        return icon;
    };
    options.persistence_path = store::window_state_path();
    // The three caches take their folder from the window state's path; without that path they stay
    // unset.
    if (options.persistence_path) {
        options.font_cache_path = options.persistence_path->parent_path() / INTERFACE_FONT_CACHE_FILE;
        options.font_folders_path = options.persistence_path->parent_path() / FONT_FOLDERS_FILE;
        options.gui_program_path = options.persistence_path->parent_path() / GUI_PROGRAM_FILE;
    }
    options.persist_interval_seconds = 30.0;
    float clear[4] = { 8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f };
    std::copy(std::begin(clear), std::end(clear), options.clear_color);
    options.write_file = [](const std::filesystem::path& path, std::string_view bytes) { return store::write_file_atomic(path, bytes).has_value(); };
    options.frame_log_path = ui::frame_log::path_from_env(debug_flag_from_env());
    options.first_frame_shown = [] {
        if (!debug_flag_from_env())
            return;
        timespec cpu {};
        // This clock counts processor time over all the process's threads, not elapsed time: 1 s
        // and 250,000,000 ns become 1.25.
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        double processor = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
        std::fputs(first_frame_line(seconds_since_process_start().value_or(0.0), processor).c_str(), stderr);
    };
    return options;
}

Status app_main()
{
    store::DataFolderChoice choice = store::resolve_data_dir();
    ui::WindowOptions options = main_window_options();
    // The factory borrows choice, which stays alive until run_native returns.
    return ui::run_native(std::move(options), [&](ui::Shell&) { return std::make_unique<MirefoldApp>(create_app(choice)); });
}

}

}

int main()
{
    // Both heap settings come before app_main, so they are in place for what it allocates.
    mirefold::platform::share_one_heap_among_threads();
    mirefold::platform::take_middle_sized_blocks_from_the_heap();
    auto result = mirefold::app::app_main();
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().c_str());
        return 1;
    }
    return 0;
}
