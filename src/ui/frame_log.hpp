#pragma once

// A debug stream of what each frame drew, for the window checks: one JSON line per frame (texts
// with their word boxes, interactive items, focus, popups and the input the frame saw) and one
// line each time the window goes to rest. Built in only with MIREFOLD_FRAME_LOG; the release
// program has none.
#include "platform/result.hpp"
#include "ui/text_layout.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef MIREFOLD_FRAME_LOG_BUILT
#define MIREFOLD_FRAME_LOG_BUILT 0
#endif

struct ImDrawList;
struct ImFont;

namespace mirefold::ui {
class FontLibrary;
}

namespace mirefold::ui::frame_log {

inline constexpr bool BUILT = MIREFOLD_FRAME_LOG_BUILT != 0;
inline constexpr std::string_view PATH_ENV = "MIREFOLD_FRAME_LOG";

// The log file MIREFOLD_FRAME_LOG names, only in a debug run and a build that has the log.
std::optional<std::filesystem::path> path_from_env(bool debug_run);

// Opens FILE for appending, once per run; the sentence when it cannot be opened.
[[nodiscard]] Status open(const std::filesystem::path& file);
void close();
// Whether a log is open in this run.
bool is_open();

namespace detail {
extern bool g_recording;
}

// True between begin_frame and end_frame of an open log.
inline bool recording() { return BUILT && detail::g_recording; }

// After the GUI library's NewFrame: takes the input state the frame sees.
void begin_frame(std::uint64_t frame, float width, float height);
// Whether the window was maximised when the frame began.
void window_maximized(bool maximized);
// The shell showed one of its own pointers this frame (ui/window_shell.hpp), by NAME; MADE is
// false when that pointer could not be made.
void cursor(std::string_view name, bool made);
// What the kept frame drew again for this frame: the whole frame or these framebuffer boxes, so a
// measurement can tell a frame that redrew a line from one that redrew the window.
void damage(bool full, const std::vector<std::array<int, 4>>& boxes);
// Where the frame's time went, in milliseconds: from the end of the window's wait for input to the
// frame's start, in the interface passes, and in drawing and presenting the frame.
void times(double waking, double passes, double presenting);
// After the GUI library's Render: writes the frame's line, with whether the frame was DRAWN to
// the screen when told (a frame that changed nothing on it shows nothing).
void end_frame(std::optional<bool> drawn = std::nullopt);
// The window is about to wait with no repaint due soon, after drawing FRAMES frames; NEXT_REPAINT
// is how far off the repaint it still has asked for is, in seconds (none: it waits for input). The
// line carries the wall-clock time, so a script can tell a rest that began after its input.
void rest(std::uint64_t frames, std::optional<double> next_repaint);
// The window checks send a marker key after each input: the window has taken every input sent
// before it once its count shows in a line. Counted into every later frame and rest line.
void marker();
// How many markers the window has taken in this run.
std::uint64_t markers();

inline constexpr std::string_view KEPT_FRAME_CHECK_ENV = "MIREFOLD_CHECK_KEPT_FRAME";
// Whether this run compares every kept frame with the frame drawn whole (MIREFOLD_CHECK_KEPT_FRAME
// set, with a log open).
bool kept_frame_check_requested();
// The kept frame of FRAME differed from the frame drawn whole in PIXELS pixels within the box
// (window pixels, rows from the top).
void kept_frame_mismatch(std::uint64_t frame, std::uint64_t pixels, int x0, int y0, int x1, int y1);

// A text of the GUI library, as AddText received it.
void add_library_text(const ImDrawList& list, const ImFont* font, float size, float x, float y, std::uint32_t color,
    std::string_view text, float wrap_width, const float* fine_clip);
// An interactive item the GUI library took (visible, with an id).
void add_item(std::uint32_t id, float min_x, float min_y, float max_x, float max_y);
// An icon of the registry painted into the rectangle in the tint, where the clip leaves its middle.
void add_icon(const ImDrawList& list, std::string_view name, float min_x, float min_y, float max_x, float max_y, std::uint32_t tint);
// A laid-out galley drawn at (x, y): one word box per word on the row it shows on.
void add_galley(const ImDrawList& list, float x, float y, const Galley& galley, const FontLibrary& fonts);

// A label or control drawn as one whole: its text, its rectangle, its ink, whether it takes clicks
// and whether the area it was drawn in took input.
struct DrawnItem {
    std::string text;
    Rect rect;
    Color32 color = 0;
    bool button = false;
    bool enabled = true;
};

// A text handed to a draw list, by the text engine or the GUI library, with how many of its
// characters were drawn as the missing glyph.
struct DrawnText {
    std::string text;
    std::size_t missing = 0;
};

// The log's in-memory form, for headless tests: while one lives, every label and control drawn
// as one whole is kept in `items`, in the order drawn, with no file and in any build; in a build
// with the log, every text drawn is kept in `texts` too.
class [[nodiscard]] MemoryLog {
public:
    MemoryLog();
    ~MemoryLog();
    MemoryLog(const MemoryLog&) = delete;
    MemoryLog& operator=(const MemoryLog&) = delete;

    std::vector<DrawnItem> items;
    std::vector<DrawnText> texts;
};

// Whether a MemoryLog lives: texts are then noted though no log file records.
bool memory_log_live();

// A label or control drawn as one whole, kept while a MemoryLog lives.
void add_drawn(std::string_view text, Rect rect, Color32 color, bool button, bool enabled);

}
