#include "ui/window_shell.hpp"

#include "ui/font_library.hpp"
#include "ui/frame_log.hpp"
#include "ui/glyph_atlas.hpp"
#include "ui/gui_font_cache.hpp"
#include "ui/glyph_texture.hpp"
#include "ui/gui_fonts.hpp"
#include "ui/icons.hpp"
#include "ui/kept_frame.hpp"
#include "ui/kept_framebuffer.hpp"
#include "ui/sdl_events.hpp"
#include "ui/text_field.hpp"
#include "ui/gui_renderer.hpp"
#include "ui/gui_window.hpp"
#include "ui/window_state.hpp"
#include "ui/x11_clipboard.hpp"

#include <GL/gl.h>
#include <SDL.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>
#include <iterator>
#include <limits>
#include <utility>
#include <csignal>
#include <pthread.h>

#include "platform/clock.hpp"
#include "platform/font_folders.hpp"
#include "platform/fs.hpp"
#include "platform/memory.hpp"
#include "platform/thread.hpp"
#include "platform/unique_handle.hpp"

namespace mirefold::ui {

namespace {

std::atomic<bool>& termination_requested()
{
    static std::atomic<bool> flag { false };
    return flag;
}

// The SDL event type that wakes the window thread (0 while no window runs), and whether one such
// event is already waiting in the queue: one is enough however many workers post.
std::atomic<Uint32>& wake_event_type()
{
    static std::atomic<Uint32> type { 0 };
    return type;
}

std::atomic<bool>& wake_pending()
{
    static std::atomic<bool> flag { false };
    return flag;
}


using SdlCursor = platform::UniqueHandle<SDL_Cursor*, &SDL_FreeCursor>;
using SdlSurface = platform::UniqueHandle<SDL_Surface*, &SDL_FreeSurface>;

// The state file is small; a larger one is not ours.
constexpr std::size_t MAX_STATE_BYTES = 4u << 20;
constexpr unsigned MAX_POPUP_FRAMES = 3;
// The font cache holds one atlas texture and its glyphs; a larger file is not ours.
constexpr std::size_t MAX_FONT_CACHE_BYTES = 64u << 20;
constexpr double RELEASE_AFTER_SECONDS = 1.0;
// The kept font folders are a few dozen lines; a larger file is not ours.
constexpr std::size_t MAX_FONT_FOLDERS_BYTES = 1u << 20;
// The kept program is a driver's binary of two small shaders: kilobytes.
constexpr std::size_t MAX_GUI_PROGRAM_BYTES = 16u << 20;

// What an earlier start kept of the interface's program; without it the program is compiled.
std::string kept_gui_program(const WindowOptions& options)
{
    if (!options.gui_program_path)
        return {};
    auto bytes = platform::read_file_capped(*options.gui_program_path, MAX_GUI_PROGRAM_BYTES);
    return bytes ? std::move(*bytes) : std::string();
}

void set_window_icon(SDL_Window* window, WindowIcon image)
{
    if (image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4 || image.width <= 0 || image.height <= 0)
        return;
    // SDL copies the pixels into the window's property; the image goes at the end of this call.
    SdlSurface icon(SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32));
    // A window without its icon is still the same window.
    if (icon)
        SDL_SetWindowIcon(window, icon.get());
}

class SdlShell final : public Shell {
public:
    SdlShell(SDL_Window* window, const WindowOptions& options)
        : m_window(window)
        , m_options(options)
        , m_framebuffer(window)
        , m_kept(m_framebuffer)
    {
        install_font_families(m_fonts, choose_font_folders());
        prepare_gui_atlas(install_gui_fonts(*ImGui::GetIO().Fonts, m_fonts));
        // Made before the first frame, which draws with it.
        m_gui_font_texture.emplace();
        trim_gui_glyph_lookups(*ImGui::GetIO().Fonts);
    }

    // The interface atlas as the last start left it when its fonts and settings are the same;
    // otherwise it is rasterised (with the font texture) and kept for the next start once the
    // first frame is on screen.
    void prepare_gui_atlas(const std::string& key)
    {
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        if (!m_options.font_cache_path)
            return;
        auto bytes = platform::read_file_capped(*m_options.font_cache_path, MAX_FONT_CACHE_BYTES);
        if (bytes && load_gui_atlas(atlas, *bytes, key))
            return;
        if (m_options.write_file)
            m_font_cache_key = key;
    }

    // The font folders kept by an earlier start while the configuration they came from is as it
    // was then; otherwise they are asked for, and kept once the first frame is on screen.
    platform::FontFolders choose_font_folders()
    {
        if (m_options.font_folders_path) {
            auto bytes = platform::read_file_capped(*m_options.font_folders_path, MAX_FONT_FOLDERS_BYTES);
            if (auto kept = bytes ? platform::kept_font_folders(*bytes) : std::nullopt)
                return std::move(*kept);
        }
        platform::FontFolderScan scan = platform::scan_font_folders();
        if (m_options.font_folders_path && m_options.write_file)
            m_font_folders_text = platform::kept_font_folders_text(scan);
        return std::move(scan.folders);
    }

    void keep_font_folders()
    {
        // Without the file the next start asks the configuration again, as this one did.
        if (m_font_folders_text && !m_font_folders_text->empty())
            (void)m_options.write_file(*m_options.font_folders_path, *m_font_folders_text);
        m_font_folders_text.reset();
    }

    // Once the first frame is on screen: an atlas rasterised at this start is turned into bytes
    // and written only now, so that neither is part of a first start's wait for its window. Its
    // pixels are on the GPU since before the first frame and need not stay in memory as well.
    void keep_gui_atlas()
    {
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        if (m_font_cache_key) {
            // Without the file the next start rasterises the atlas again, as this one did.
            if (auto bytes = save_gui_atlas(atlas, *m_font_cache_key))
                (void)m_options.write_file(*m_options.font_cache_path, *bytes);
            m_font_cache_key.reset();
        }
        atlas.ClearTexData();
    }

    // Once the first frame is on screen: a program compiled at this start, for the next to take.
    void keep_gui_program()
    {
        if (!m_options.gui_program_path || !m_options.write_file)
            return;
        // Without the file the next start compiles the program again, as this one did.
        if (auto bytes = take_gui_program_to_keep())
            (void)m_options.write_file(*m_options.gui_program_path, *bytes);
    }

    void request_repaint() override { m_repaint_at = now(); }
    void request_repaint_after(double seconds) override
    {
        double at = now() + std::max(0.0, seconds);
        m_repaint_at = m_repaint_at ? std::min(*m_repaint_at, at) : at;
    }
    void set_drag_areas(std::vector<Rect> areas) override { m_drag_areas = std::move(areas); }
    void set_cursor(CursorIcon cursor) override { m_cursor = cursor; }
    void minimize() override { SDL_MinimizeWindow(m_window); }
    void set_maximized(bool maximized) override
    {
        if (maximized)
            SDL_MaximizeWindow(m_window);
        else
            SDL_RestoreWindow(m_window);
    }
    bool maximized() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0; }
    void close() override { m_close = true; }
    void request_close() override
    {
        m_close_request = true;
        request_repaint();
    }
    // Another program's clipboard is read by the X11 reader, which takes a large text handed over
    // in increments; SDL's read would give nothing for it, and would leave that program waiting
    // for SDL to take the first piece, so it is not asked first. SDL reads the clipboard it holds
    // itself (a copy in this window), which the reader could not: SDL answers requests only while
    // its events are pumped, and the reader waits on the window's thread.
    std::string clipboard_text() override
    {
        m_clipboard_failure.reset();
        if (X11ClipboardReader* reader = clipboard_reader()) {
            unsigned long owner = reader->owner();
            if (owner != 0 && !same_x_client(owner, m_x11_window)) {
                auto text = reader->read();
                if (text)
                    return std::move(*text);
                m_clipboard_failure = std::move(text.error());
                return {};
            }
        }
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    std::optional<std::string> take_clipboard_failure() override { return std::exchange(m_clipboard_failure, std::nullopt); }
    // Opened at the first paste, on the display SDL runs on; none where SDL does not run over X11.
    X11ClipboardReader* clipboard_reader()
    {
        if (!m_clipboard_reader_tried) {
            m_clipboard_reader_tried = true;
            m_x11_window = sdl_x11_window(m_window);
            if (m_x11_window != 0)
                m_clipboard_reader = X11ClipboardReader::open();
        }
        return m_clipboard_reader.get();
    }
    // A copy the system refused leaves the clipboard as it was, as a failed copy does anywhere.
    void set_clipboard_text(const std::string& text) override { (void)SDL_SetClipboardText(text.c_str()); }
    float inner_width() const override
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        return static_cast<float>(w);
    }
    float inner_height() const override
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        return static_cast<float>(h);
    }
    std::uint64_t frame_count() const override { return m_frames; }
    FontLibrary& fonts() override { return m_fonts; }
    GlyphAtlas& atlas() override { return m_atlas; }
    void* glyph_texture() override { return m_texture.id(); }
    IconCache& icons() override { return m_icons; }

    static double now()
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    // SDL on X11 asks at every primary press, from inside its event pump on the window thread; a
    // press it hands to the window system for a move never becomes a button event. The double
    // click is only noted here and carried out when the loop takes the event SDL posts for the
    // press, outside SDL's own handling of it.
    static SDL_HitTestResult hit_test(SDL_Window* window, const SDL_Point* p, void* data)
    {
        auto* shell = static_cast<SdlShell*>(data);
        SDL_HitTestResult result = hit_area(window, p, *shell);
        if (shell->m_drag_clicks.press(now(), { static_cast<float>(p->x), static_cast<float>(p->y) }, result == SDL_HITTEST_DRAGGABLE))
            shell->m_toggle_maximized = true;
        return result;
    }

    static SDL_HitTestResult hit_area(SDL_Window* window, const SDL_Point* p, const SdlShell& shell)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (!(SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN))) {
            switch (resize_direction(static_cast<float>(p->x), static_cast<float>(p->y), static_cast<float>(w), static_cast<float>(h))) {
            case ResizeDirection::NorthWest: return SDL_HITTEST_RESIZE_TOPLEFT;
            case ResizeDirection::SouthWest: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
            case ResizeDirection::West: return SDL_HITTEST_RESIZE_LEFT;
            case ResizeDirection::NorthEast: return SDL_HITTEST_RESIZE_TOPRIGHT;
            case ResizeDirection::SouthEast: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
            case ResizeDirection::East: return SDL_HITTEST_RESIZE_RIGHT;
            case ResizeDirection::North: return SDL_HITTEST_RESIZE_TOP;
            case ResizeDirection::South: return SDL_HITTEST_RESIZE_BOTTOM;
            case ResizeDirection::None: break;
            }
        }
        for (auto const& r : shell.m_drag_areas)
            if (p->x >= r.min_x && p->x < r.max_x && p->y >= r.min_y && p->y < r.max_y)
                return SDL_HITTEST_DRAGGABLE;
        return SDL_HITTEST_NORMAL;
    }

    void load_state()
    {
        if (!m_options.persistence_path)
            return;
        auto text = platform::read_file_capped(*m_options.persistence_path, MAX_STATE_BYTES);
        auto state = text ? parse_window_state(*text) : std::nullopt;
        if (!state)
            return;
        SDL_SetWindowSize(m_window, std::max(state->width, m_options.min_width), std::max(state->height, m_options.min_height));
        SDL_SetWindowPosition(m_window, state->x, state->y);
        if (state->maximized)
            SDL_MaximizeWindow(m_window);
        if (!state->interface_memory.empty())
            ImGui::LoadIniSettingsFromMemory(state->interface_memory.c_str(), state->interface_memory.size());
    }

    void save_state()
    {
        if (!m_options.persistence_path || !m_options.write_file)
            return;
        WindowState state;
        bool max = maximized();
        if (!max) {
            SDL_GetWindowPosition(m_window, &state.x, &state.y);
            SDL_GetWindowSize(m_window, &state.width, &state.height);
            m_restored = state;
        } else {
            state = m_restored.value_or(WindowState { 0, 0, m_options.width, m_options.height, false, {} });
        }
        state.maximized = max;
        std::size_t size = 0;
        const char* ini = ImGui::SaveIniSettingsToMemory(&size);
        state.interface_memory.assign(ini, size);
        // A state file that cannot be written is tried again at the next interval and at the end;
        // until then the next run starts from the geometry kept before.
        (void)m_options.write_file(*m_options.persistence_path, window_state_text(state));
        m_last_save = now();
        m_state_changed = false;
    }

    // Sleeps until an event arrives or the wait runs out; the event that ended it is handed back.
    static std::optional<SDL_Event> wait_for_event(std::optional<int> wait_ms)
    {
        SDL_Event event;
        if (wait_ms && *wait_ms == 0)
            return std::nullopt;
        if (wait_ms ? SDL_WaitEventTimeout(&event, *wait_ms) : SDL_WaitEvent(&event))
            return event;
        return std::nullopt;
    }

    // Turns the SDL events of one wait into the frame's input and the GUI library's; true when
    // any of them was input. A wake-up is not input: it only asks for a frame.
    bool gather(std::optional<SDL_Event> first, FrameInput& input)
    {
        bool any = first && take(*first, input);
        SDL_Event event;
        while (SDL_PollEvent(&event))
            any = take(event, input) || any;
        return any;
    }

    bool take(const SDL_Event& event, FrameInput& input)
    {
        if (event.type == wake_event_type().load()) {
            wake_pending().store(false);
            m_woken = true;
            return false;
        }
        // A window check's marker is no input: the window neither sees it nor draws for it, and
        // the next rest line counts it.
        if (frame_log::is_open() && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            && event.key.keysym.scancode == SDL_SCANCODE_PAUSE) {
            if (event.type == SDL_KEYUP)
                frame_log::marker();
            return false;
        }
        // A press the window system took: nothing the window shows changed for it, so it draws no
        // frame, which would also hold back the next press of a double click until it is done.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_HIT_TEST) {
            if (std::exchange(m_toggle_maximized, false)) {
                set_maximized(!maximized());
                request_repaint();
            }
            return false;
        }
        if (!tab_for_this_program(event))
            ImGui_ImplSDL2_ProcessEvent(&event);
        translate_event(event, input, m_track);
        return true;
    }

    // The GUI library moves the keyboard to the next field of the window on Tab when none of its
    // own fields is being edited: from the editor, whose text is this program's own, that was the
    // document's title field, which the next letters then replaced. Tab reaches the library only
    // while one of its fields has the keyboard, to step to the next field; otherwise it is this
    // program's (a cell step, an indent).
    static bool tab_for_this_program(const SDL_Event& event)
    {
        if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_TAB)
            return false;
        return !text_field_has_keyboard();
    }

    // The state file is written at its interval only while there is something new to keep: an
    // idle window has nothing to save and no reason to wake for it.
    std::optional<double> persist_at() const
    {
        if (!m_state_changed)
            return std::nullopt;
        return m_last_save + m_options.persist_interval_seconds;
    }

    // Tells the frame log once per rest that the window has nothing more to draw soon, so a
    // script can wait for the reaction to its input as a state rather than a pause.
    void note_rest()
    {
        if (m_frames == m_rest_noted && frame_log::markers() == m_markers_noted)
            return;
        std::optional<double> next;
        if (m_repaint_at)
            next = *m_repaint_at - now();
        if (next && *next <= REST_HORIZON_SECONDS)
            return;
        // Input that reached the window while this frame was drawn is handled before any rest, so
        // a rest line always comes after every input sent before it.
        if (frame_log::is_open()) {
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
                return;
        }
        frame_log::rest(m_frames, next);
        m_rest_noted = m_frames;
        m_markers_noted = frame_log::markers();
    }

    // A software renderer keeps what it sorted the last frame's triangles into until it starts on
    // the next one: megabytes for a page of text, held for as long as the window rests, and the
    // allocator keeps them too once they are freed. A second into a rest the back buffer is cleared,
    // which the next frame does anyway and the screen never shows: that starts the renderer's next
    // piece of work, which lets the last one go; the GUI library's vertex buffers of that frame go
    // too, and the free memory goes back to the system. Not at every short pause, so typing does
    // not pay for it.
    std::optional<double> release_at() const
    {
        if (m_frames == m_released_frames)
            return std::nullopt;
        return m_last_frame + RELEASE_AFTER_SECONDS;
    }

    void release_last_frame(double t)
    {
        auto due = release_at();
        if (!due || t < *due || (m_repaint_at && *m_repaint_at <= t))
            return;
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        release_gui_draw_buffers();
        // The kept frame is a window-sized buffer of its own; the next frame draws whole again.
        m_kept.release();
        platform::release_free_memory();
        m_released_frames = m_frames;
    }

    void open_frame_log()
    {
        if (!m_options.frame_log_path)
            return;
        // A debug stream only: without it the window runs as ever.
        if (auto opened = frame_log::open(*m_options.frame_log_path); !opened)
            std::fprintf(stderr, "%s\n", opened.error().c_str());
        m_check_kept_frame = frame_log::kept_frame_check_requested();
    }

    Status run(ShellApp& app)
    {
        open_frame_log();
        load_state();
        m_last_save = now();
        // The first frame is drawn at once.
        m_repaint_at = now();
        bool running = true;
        while (running) {
            note_rest();
            auto first = wait_for_event(event_wait_ms(now(), m_repaint_at, platform::earlier(persist_at(), release_at())));
            m_waited_until = now();
            FrameInput input;
            // Keys held back by the last frame come before anything that arrived since.
            input.events = std::exchange(m_held, {});
            bool had_events = gather(first, input) || !input.events.empty();
            if (termination_requested().exchange(false)) {
                input.close_requested = true;
                input.termination_requested = true;
                had_events = true;
            }
            if (std::exchange(m_close_request, false)) {
                input.close_requested = true;
                had_events = true;
            }
            if (std::exchange(m_woken, false))
                request_repaint();
            double t = now();
            if (auto due = persist_at(); due && t >= *due)
                save_state();
            release_last_frame(t);
            bool due = m_repaint_at && *m_repaint_at <= t;
            if (!had_events && !due)
                continue;
            m_repaint_at.reset();
            draw_frame(app, input, t);
            m_held = std::move(input.held);
            if (!m_held.empty())
                request_repaint();
            // Widgets settle one frame after input (hover, focus); one more frame shows that. A
            // frame without input asks for nothing more by itself, except that a tooltip or popup
            // that appeared in it is shown by the next; a few such frames in a row at most, so a
            // popup that keeps reappearing cannot keep the window drawing.
            bool appearing = gui_popup_appearing();
            m_popup_frames = appearing ? m_popup_frames + 1 : 0;
            if (had_events || (appearing && m_popup_frames <= MAX_POPUP_FRAMES))
                request_repaint_after(0.0);
            // The frame may have turned the close request down.
            if (input.close_requested || m_close)
                running = false;
        }
        app.on_exit(*this);
        save_state();
        frame_log::close();
        return {};
    }

    void draw_frame(ShellApp& app, FrameInput& input, double t)
    {
        input.modifiers = modifiers_from_sdl(static_cast<Uint16>(SDL_GetModState()));
        input.pointer = m_track.pointer;
        input.press_origin = m_track.press_origin;
        input.primary_down = m_track.primary_down;
        input.time = t - m_start;
        Uint32 flags = SDL_GetWindowFlags(m_window);
        input.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
        input.frame = m_frames;
        input.maximized = (flags & SDL_WINDOW_MAXIMIZED) ? Tristate::Yes : Tristate::No;
        input.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) ? Tristate::Yes : Tristate::No;
        input.on_consume = [](Key key) {
            ImGuiIO& io = ImGui::GetIO();
            int index = scancode_for(key);
            if (index > 0 && index < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) {
                io.KeysDown[index] = false;
                io.KeysDownDuration[index] = -1.0f;
            }
        };

        double started = now();
        if (m_frames == 0)
            lay_out_unseen(app, input);
        std::uint64_t atlas_generation = m_atlas.generation();
        // Keys that a late frame gathered are applied one pass each, as they would be one frame
        // each; only the last pass is drawn.
        run_frame_passes(input, [&](FrameInput& pass) { interface_pass(app, pass); }, [] { ImGui::EndFrame(); });
        apply_cursor();
        // Text drawn before the atlas was cleared in this frame points at stale places, so one more
        // frame draws it again; never two in a row, so an atlas too small for one frame's text
        // cannot keep the window drawing.
        bool atlas_changed = m_atlas.generation() != atlas_generation;
        if (atlas_changed && !m_redrawn_for_atlas)
            request_repaint();
        m_redrawn_for_atlas = atlas_changed && !m_redrawn_for_atlas;
        ImGui::Render();
        double rendered = now();
        // An atlas started afresh changes what the kept commands sample without changing the
        // commands. New glyphs do not: they land in pixels no glyph drawn so far samples (every
        // glyph keeps a pixel of space around it), and a taller texture moves every glyph's
        // coordinates, which the damage sees. A whole frame costs a software renderer tens of
        // milliseconds, and a writer's first uses of a letter would each pay for one.
        bool glyphs_changed = m_atlas.generation() != m_presented_atlas_generation;
        m_texture.sync(m_atlas);
        ImDrawData& data = *ImGui::GetDrawData();
        m_texture.fit_coordinates(data);
        std::array<float, 4> clear { m_options.clear_color[0], m_options.clear_color[1], m_options.clear_color[2], m_options.clear_color[3] };
        // The GUI library fills its shapes from the white pixel of its own atlas.
        if (ImFontAtlas* atlas = ImGui::GetIO().Fonts; atlas && atlas->TexID)
            m_kept.set_opaque_texel(reinterpret_cast<std::uintptr_t>(atlas->TexID), atlas->TexUvWhitePixel.x, atlas->TexUvWhitePixel.y);
        bool drawn = m_kept.present(data, clear, glyphs_changed);
        // Where nothing is kept to show again (the first frame went straight to the screen), the
        // frame is drawn again whole.
        if (!drawn && m_track.exposed)
            drawn = m_kept.show_again() || m_kept.present(data, clear, true);
        m_track.exposed = false;
        if (m_frames == 0)
            drawn = show_first_frame(data, clear) || drawn;
        if (drawn)
            m_presented_atlas_generation = m_atlas.generation();
        double presented = now();
        if (m_check_kept_frame)
            check_kept_frame(data, clear);
        log_damage(drawn);
        frame_log::times(1000 * (started - m_waited_until), 1000 * (rendered - started), 1000 * (presented - rendered));
        frame_log::end_frame(drawn);
        if (m_frames == 0 && m_options.first_frame_shown)
            m_options.first_frame_shown();
        if (m_frames == 0) {
            keep_gui_atlas();
            keep_font_folders();
            keep_gui_program();
            if (m_options.icon)
                set_window_icon(m_window, m_options.icon());
        }
        ++m_frames;
        m_last_frame = now();
        m_state_changed = true;
    }

    // The window is made hidden, so that it is never on screen unpainted: its first frame is drawn
    // into the back buffer and the window is mapped just before that is swapped onto it (the kept
    // framebuffer does). A first frame that swapped nothing (a window of no size) leaves it to be
    // mapped here and drawn again, before the frame counts as shown.
    bool show_first_frame(ImDrawData& data, const std::array<float, 4>& clear)
    {
        if (!(SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN))
            return false;
        SDL_ShowWindow(m_window);
        return m_kept.show_again() || m_kept.present(data, clear, true);
    }

    void log_damage(bool drawn)
    {
        if (!frame_log::recording() || !drawn)
            return;
        std::vector<std::array<int, 4>> boxes;
        for (auto const& b : m_kept.last_damage().boxes)
            boxes.push_back({ b.x0, b.y0, b.x1, b.y1 });
        frame_log::damage(m_kept.last_damage().full, boxes);
    }

    // The GUI library lays a window out from what it measured the frame before: whether a list
    // needs a scroll bar, how wide an area that fits its contents is. The first frame is laid out
    // once unseen, without the frame's input, so that what the window first shows is what the
    // frames after it show too, rather than a frame that moves its rows and controls at once.
    void lay_out_unseen(ShellApp& app, const FrameInput& input)
    {
        FrameInput unseen = frame_state_of(input);
        interface_pass(app, unseen);
        ImGui::EndFrame();
    }

    void interface_pass(ShellApp& app, FrameInput& input)
    {
        ImGui_ImplSDL2_NewFrame();
        // Passes of one frame follow each other within microseconds; the GUI library needs time
        // to have moved.
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = std::max(io.DeltaTime, 1e-4f);
        give_gui_the_pointer();
        ImGui::NewFrame();
        input.text_field_active = text_field_has_keyboard();
        // Only the drawn pass is logged: each pass starts the record afresh.
        frame_log::begin_frame(m_frames, inner_width(), inner_height());
        frame_log::window_maximized(input.maximized == Tristate::Yes);
        m_cursor = CursorIcon::Default;
        // The text fields read this pass's text as the window gathered it: the GUI library's own
        // queue holds only 16-bit characters.
        FieldInputScope fields(input);
        app.update(*this, input);
    }

    // A debug run's check that drawing only what changed leaves the picture a whole frame draws.
    void check_kept_frame(ImDrawData& data, const std::array<float, 4>& clear)
    {
        auto difference = m_framebuffer.differs_from_full_redraw(data, clear);
        if (difference)
            frame_log::kept_frame_mismatch(m_frames, difference->pixels, difference->box.x0, difference->box.y0, difference->box.x1, difference->box.y1);
    }

    // The GUI library's backend drops the window's motion events and asks the window system for a
    // global pointer instead, which SDL caches between raw device events: a warped pointer, or one
    // moved while a button holds the pointer grabbed, never refreshes it, so the library saw the
    // pointer stand still during every drag. It is given the pointer of the window's own events,
    // the one FrameInput carries, so every widget and every drag reads the same position.
    void give_gui_the_pointer()
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = m_track.pointer ? ImVec2(m_track.pointer->x, m_track.pointer->y) : ImVec2(-FLT_MAX, -FLT_MAX);
    }

    void apply_cursor()
    {
        SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
        switch (m_cursor) {
        case CursorIcon::ResizeHorizontal: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case CursorIcon::ResizeVertical: id = SDL_SYSTEM_CURSOR_SIZENS; break;
        case CursorIcon::ResizeNwSe: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case CursorIcon::ResizeNeSw: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
        case CursorIcon::OpenHand: show_hand(HandCursor::Open); return;
        case CursorIcon::ClosedHand: show_hand(HandCursor::Closed); return;
        case CursorIcon::Default: return;
        }
        auto& cursor = m_cursors[static_cast<std::size_t>(id)];
        if (!cursor)
            cursor.reset(SDL_CreateSystemCursor(id));
        // A cursor SDL could not make leaves the current one showing.
        if (cursor)
            SDL_SetCursor(cursor.get());
    }

    // The hands are made at their first use, at the display's scale, and kept for the run.
    void show_hand(HandCursor hand)
    {
        auto& cursor = m_hand_cursors[static_cast<std::size_t>(hand)];
        if (!cursor && !m_hand_tried[static_cast<std::size_t>(hand)]) {
            m_hand_tried[static_cast<std::size_t>(hand)] = true;
            float scale = ImGui::GetIO().DisplayFramebufferScale.x;
            cursor = make_hand_cursor(hand, scale > 0 ? scale : 1.0f);
        }
        frame_log::cursor(hand == HandCursor::Open ? "open-hand" : "closed-hand", static_cast<bool>(cursor));
        // Without its picture the pointer stays as the GUI library set it.
        if (cursor)
            SDL_SetCursor(cursor.get());
    }

    static SdlCursor make_hand_cursor(HandCursor hand, float scale)
    {
        int size = icon_pixel_size(HAND_CURSOR_POINTS, scale);
        auto image = hand_cursor_image(hand, size);
        if (!image)
            return SdlCursor {};
        SdlSurface surface(SDL_CreateRGBSurfaceWithFormatFrom(image->pixels.data(), image->width, image->height, 32, image->width * 4,
            SDL_PIXELFORMAT_RGBA32));
        if (!surface)
            return SdlCursor {};
        // SDL copies the pixels into the cursor; the surface and image can go.
        return SdlCursor(SDL_CreateColorCursor(surface.get(), image->width / 2, image->height / 2));
    }

private:
    SDL_Window* m_window;
    const WindowOptions& m_options;
    KeptFramebuffer m_framebuffer;
    KeptFrame m_kept;
    std::uint64_t m_presented_atlas_generation = 0;
    bool m_check_kept_frame = false;
    FontLibrary m_fonts;
    GlyphAtlas m_atlas;
    GlyphTexture m_texture;
    std::optional<GuiFontTexture> m_gui_font_texture;
    // The key of the atlas rasterised at this start, until it is written for the next.
    std::optional<std::string> m_font_cache_key;
    // The font folders asked for at this start, until they are kept for the next.
    std::optional<std::string> m_font_folders_text;
    IconCache m_icons;
    std::vector<Rect> m_drag_areas;
    CursorIcon m_cursor = CursorIcon::Default;
    std::array<SdlCursor, SDL_NUM_SYSTEM_CURSORS> m_cursors;
    std::array<SdlCursor, 2> m_hand_cursors;
    std::array<bool, 2> m_hand_tried {};
    // The GUI library's own double-click time and distance, so a double click on a drag area is
    // the same as anywhere else in the window.
    DragAreaClicks m_drag_clicks { ImGui::GetIO().MouseDoubleClickTime, ImGui::GetIO().MouseDoubleClickMaxDist };
    bool m_toggle_maximized = false;
    std::optional<double> m_repaint_at;
    std::vector<InputEvent> m_held;
    bool m_woken = false;
    // When the last wait for input ended, for the frame log's times.
    double m_waited_until = 0;
    bool m_state_changed = false;
    bool m_redrawn_for_atlas = false;
    unsigned m_popup_frames = 0;
    bool m_close = false;
    bool m_close_request = false;
    // What the events so far left of the pointer and the window's picture.
    EventTrack m_track;
    std::unique_ptr<X11ClipboardReader> m_clipboard_reader;
    bool m_clipboard_reader_tried = false;
    unsigned long m_x11_window = 0;
    std::optional<std::string> m_clipboard_failure;
    std::optional<WindowState> m_restored;
    double m_last_save = 0;
    double m_start = now();
    std::uint64_t m_frames = 0;
    std::uint64_t m_rest_noted = 0;
    std::uint64_t m_released_frames = 0;
    double m_last_frame = 0;
    std::uint64_t m_markers_noted = 0;
};

}

void wake_window_thread()
{
    // SDL's queue takes events from any thread, and an event pushed while the window thread
    // waits ends its wait.
    Uint32 type = wake_event_type().load();
    if (type == 0 || wake_pending().exchange(true))
        return;
    SDL_Event event {};
    event.type = type;
    if (SDL_PushEvent(&event) != 1)
        wake_pending().store(false);
}

bool gui_popup_appearing()
{
    const ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context)
        return false;
    return std::ranges::any_of(context->Windows, [](const ImGuiWindow* window) {
        return window->Active && window->Hidden && (window->Flags & (ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup)) != 0;
    });
}

std::optional<int> event_wait_ms(double now, std::optional<double> repaint_at, std::optional<double> persist_at)
{
    std::optional<double> due = repaint_at;
    if (persist_at)
        due = due ? std::min(*due, *persist_at) : *persist_at;
    if (!due)
        return std::nullopt;
    if (*due <= now)
        return 0;
    // Rounded up, so the wait never ends before the deadline.
    double ms = std::ceil((*due - now) * 1000.0);
    return static_cast<int>(std::min(ms, static_cast<double>(std::numeric_limits<int>::max())));
}

namespace {

// A termination request (SIGTERM, SIGINT) reaches the window as a close request. The signals are
// taken by one waiting thread, which can post the event safely, instead of a handler that can
// interrupt the event loop at any point.
void route_termination_signals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Blocking only fails for an invalid request, which this is not.
    (void)pthread_sigmask(SIG_BLOCK, &set, nullptr);
    auto started = platform::spawn_named("mirefold-signals", [set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0) {
                termination_requested().store(true);
                wake_window_thread();
            }
        }
    });
    // With no thread to take them, the signals end the program as they would have without us
    // rather than wait blocked for ever.
    if (!started)
        (void)pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// The wake-up event type of the running window, cleared again before SDL shuts down: a worker
// that finishes later finds no window to wake instead of a stopped event queue.
class WakeRegistration {
public:
    WakeRegistration()
    {
        if (Uint32 type = SDL_RegisterEvents(1); type != static_cast<Uint32>(-1))
            wake_event_type().store(type);
    }
    ~WakeRegistration() { wake_event_type().store(0); }
    WakeRegistration(const WakeRegistration&) = delete;
    WakeRegistration& operator=(const WakeRegistration&) = delete;
};

}

Status run_native(WindowOptions options, const ShellCreator& creator)
{
    // Hints are advice: one SDL does not take leaves its default, and the window still runs.
    (void)SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SdlSession sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!sdl.started())
        return fail(SDL_GetError());
    WakeRegistration wake;
    route_termination_signals();
    request_gui_gl_context();
    (void)SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SdlWindow window(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN));
    if (!window)
        return fail(SDL_GetError());
    GlContext gl(SDL_GL_CreateContext(window.get()));
    if (!gl)
        return fail(SDL_GetError());
    // Without vertical sync a frame is still drawn only when something asks for one.
    (void)SDL_GL_SetSwapInterval(1);
    SDL_SetWindowMinimumSize(window.get(), options.min_width, options.min_height);

    // The shell keeps the interface memory in its own persistence file. What an earlier start kept
    // of the interface's program is read for the renderer alone and goes again once it is made.
    GuiSession gui(window.get(), gl.get(), kept_gui_program(options));
    if (!gui.started())
        return fail("The window's drawing functions could not be loaded.");
    SdlShell shell(window.get(), options);
    // Without a hit test the window still works; it only cannot be moved or resized by its edges.
    (void)SDL_SetWindowHitTest(window.get(), &SdlShell::hit_test, &shell);
    Status result;
    {
        std::unique_ptr<ShellApp> app = creator(shell);
        result = shell.run(*app);
    }
    (void)SDL_SetWindowHitTest(window.get(), nullptr, nullptr);
    return result;
}

bool DragAreaClicks::press(double seconds, Point at, bool on_drag_area)
{
    if (!on_drag_area) {
        m_last.reset();
        return false;
    }
    bool second = m_last && seconds - m_last->seconds < m_max_seconds
        && std::hypot(at.x - m_last->at.x, at.y - m_last->at.y) < m_max_distance;
    if (second) {
        m_last.reset();
        return true;
    }
    m_last = Press { seconds, at };
    return false;
}

ResizeDirection resize_direction(float x, float y, float width, float height)
{
    bool left = x < RESIZE_EDGE, right = width - x < RESIZE_EDGE;
    bool top = y < RESIZE_EDGE, bottom = height - y < RESIZE_EDGE;
    if (left)
        return top ? ResizeDirection::NorthWest : bottom ? ResizeDirection::SouthWest : ResizeDirection::West;
    if (right)
        return top ? ResizeDirection::NorthEast : bottom ? ResizeDirection::SouthEast : ResizeDirection::East;
    if (top)
        return ResizeDirection::North;
    if (bottom)
        return ResizeDirection::South;
    return ResizeDirection::None;
}

}
