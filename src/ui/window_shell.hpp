#pragma once

// The window shell the application runs in: the frameless window, its loop and input, and what a frame
// may ask of it (repaints, cursors, drag areas, the clipboard).

#include "platform/result.hpp"
#include "ui/input.hpp"
#include "ui/text_layout.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::ui {

class FontLibrary;
class GlyphAtlas;
class IconCache;

// The pointer a frame asks for; Default leaves the GUI library's own. The two hands are drawn by
// the shell (the window system offers none), for the board's pan mode.
enum class CursorIcon : std::uint8_t { Default, ResizeHorizontal, ResizeVertical, ResizeNwSe, ResizeNeSw, OpenHand, ClosedHand };

// A pointer closer than this to a window edge resizes the frameless window.
inline constexpr float RESIZE_EDGE = 5.0f;

enum class ResizeDirection : std::uint8_t { None, North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };

// The edge a pointer at (x, y) would resize; left is tested before right and top before bottom.
// The shell's hit test and the frame's resize cursor both follow it, so they never disagree.
ResizeDirection resize_direction(float x, float y, float width, float height);

// Presses on the window's drag areas never reach the GUI library, which would tell a double click:
// the window system takes each one for a move. The shell's hit test sees every primary press and
// counts the ones on a drag area here. A press closer in time and place than the double-click
// time and distance to the press before it on a drag area is a double click; the press after a
// double click starts afresh, so a third press does not count as another. A press anywhere else
// breaks the pair.
class DragAreaClicks {
public:
    DragAreaClicks(double max_seconds, float max_distance) : m_max_seconds(max_seconds), m_max_distance(max_distance) { }

    // A primary press at `seconds` and window point `at`, on a drag area or not; true when it
    // completes a double click.
    bool press(double seconds, Point at, bool on_drag_area);

private:
    struct Press {
        double seconds = 0;
        Point at;
    };
    double m_max_seconds;
    float m_max_distance;
    std::optional<Press> m_last;
};

// RGBA pixels of a window icon; none when empty.
struct WindowIcon {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

struct WindowOptions {
    std::string title;
    std::string app_id;
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    // Makes the window icon, once the first frame is on screen: nothing in that frame shows it, and
    // decoding and handing it to the window system are part of no wait for the window. None, or
    // empty pixels, leave the window without one.
    std::function<WindowIcon()> icon;
    // Where the geometry and interface memory are kept between runs; none keeps nothing.
    std::optional<std::filesystem::path> persistence_path;
    double persist_interval_seconds = 30.0;
    // Premultiplied RGBA, 0-1.
    float clear_color[4] = { 0, 0, 0, 1 };
    // Where the interface fonts' rasterised atlas is kept, so later starts need not rasterise it
    // again; none rasterises it at every start.
    std::optional<std::filesystem::path> font_cache_path;
    // Where the font folders the system's configuration names are kept with what they depend on,
    // so later starts need not read that configuration again; none reads it at every start.
    std::optional<std::filesystem::path> font_folders_path;
    // Where the interface's shader program is kept as the driver linked it, so later starts need
    // not compile it again; none compiles it at every start.
    std::optional<std::filesystem::path> gui_program_path;
    // Writes the persistence file and the kept caches; the shell stays free of any particular file
    // layer.
    std::function<bool(const std::filesystem::path&, std::string_view)> write_file;
    // Called once, right after the first frame was handed to the display.
    std::function<void()> first_frame_shown;
    // Where a debug run logs what each frame drew (ui/frame_log.hpp); none logs nothing.
    std::optional<std::filesystem::path> frame_log_path;
};

// A window whose next repaint is further away than this (or not asked for) is at rest: it has
// finished reacting to its input.
inline constexpr double REST_HORIZON_SECONDS = 0.2;

class Shell;

// What the window shell runs: one update per frame, and an exit hook once the loop ends.
class ShellApp {
public:
    virtual ~ShellApp() = default;
    virtual void update(Shell& shell, FrameInput& input) = 0;
    virtual void on_exit(Shell&) { }
};

// The running window as the application sees it during a frame.
class Shell {
public:
    virtual ~Shell() = default;

    // Draw another frame soon, or after the given delay, even without input.
    virtual void request_repaint() = 0;
    virtual void request_repaint_after(double seconds) = 0;

    // Areas (window points) where a press moves the window, set again every frame.
    virtual void set_drag_areas(std::vector<Rect> areas) = 0;
    virtual void set_cursor(CursorIcon cursor) = 0;
    virtual void minimize() = 0;
    virtual void set_maximized(bool maximized) = 0;
    virtual bool maximized() const = 0;
    // Closes the window at the end of this frame, whatever the application's close rule says.
    virtual void close() = 0;
    // Asks to close as the window manager's close button does: the next frame's input carries the
    // close request, which the application may turn down.
    virtual void request_close() = 0;

    virtual std::string clipboard_text() = 0;
    virtual void set_clipboard_text(const std::string& text) = 0;
    // The sentence of the last clipboard read that found text it could not hand over (which gave
    // empty text), once; none when that read succeeded.
    virtual std::optional<std::string> take_clipboard_failure() { return std::nullopt; }

    virtual float inner_width() const = 0;
    virtual float inner_height() const = 0;
    virtual std::uint64_t frame_count() const = 0;

    virtual FontLibrary& fonts() = 0;
    virtual GlyphAtlas& atlas() = 0;
    virtual void* glyph_texture() = 0;
    virtual IconCache& icons() = 0;
};

// Asks the window thread for a frame; safe from any thread (workers call it after posting, the
// signal thread after a termination request). It ends the window thread's wait at once.
void wake_window_thread();

// How long the window thread may sleep, in whole milliseconds rounded up, before the earliest of
// its deadlines (seconds on one clock) falls due: 0 when one is due already, none when there is
// no deadline at all and only an event or a wake-up can end the wait.
std::optional<int> event_wait_ms(double now, std::optional<double> repaint_at, std::optional<double> persist_at);

// True when a tooltip or popup of the GUI library first appeared in the frame just drawn: the
// library hides it for that frame while it measures it, and shows it only in the next one.
bool gui_popup_appearing();

using ShellCreator = std::function<std::unique_ptr<ShellApp>(Shell&)>;

// Opens the frameless window and runs the event loop until it closes. Frames are drawn only when
// input arrives, a requested repaint falls due or a wake-up comes; in between the window thread
// sleeps without any periodic wake. The error is the reason the window could not be started.
[[nodiscard]] Status run_native(WindowOptions options, const ShellCreator& creator);

}
