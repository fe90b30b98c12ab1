#pragma once

// The clipboard's text read over X11 by the program itself. SDL's own read takes the owner's
// answer only when it comes in one piece; a program that holds a large text (above about 256 KB)
// hands it over in increments, which SDL takes for no text at all. This reader has a connection
// and a small unmapped window of its own, so waiting for the owner never touches SDL's events.

#include "platform/result.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Window;

namespace mirefold::ui {

// Well above what the longest paste can bring: a paragraph of 1,000,000 characters of four
// bytes each, or many such paragraphs split by line breaks.
inline constexpr std::size_t CLIPBOARD_MAX_BYTES = std::size_t(64) << 20;

struct ClipboardReadLimits {
    std::size_t max_bytes = CLIPBOARD_MAX_BYTES;
    // The longest wait for the owner's next answer (the first one or the next piece).
    int reply_ms = 3000;
    // The longest the whole read may take.
    int total_ms = 30000;
};

inline constexpr std::string_view CLIPBOARD_TIMED_OUT =
    "The paste was not added: the program that holds the clipboard did not hand its text over in time. Copy the text again and paste once more.";
inline constexpr std::string_view CLIPBOARD_OWNER_GONE =
    "The paste was not added: the program that held the clipboard closed before it handed its text over. Copy the text again and paste once more.";
inline constexpr std::string_view CLIPBOARD_TOO_LARGE =
    "The paste was not added: the clipboard holds more than 64 MB of text. Paste it in parts.";

// The text of an increment-by-increment transfer as its pieces arrive; a piece of no bytes ends it.
class IncrementalText {
public:
    explicit IncrementalText(std::size_t max_bytes)
        : m_max(max_bytes)
    {
    }
    // Fails with CLIPBOARD_TOO_LARGE once the pieces together pass the cap.
    Status add(std::string_view piece);
    bool done() const { return m_done; }
    std::string take() { return std::move(m_text); }

private:
    std::size_t m_max;
    std::string m_text;
    bool m_done = false;
};

// The ISO 8859-1 text of an owner that offers no UTF-8, in UTF-8.
std::string latin1_to_utf8(std::string_view text);

// Whether two resource ids were made by one client of the X server. The server gives each client
// its ids in a range of its own, told apart by the bits above the low 18 (2048 clients, the most
// a server takes, leave 18 bits to each); a client uses far fewer than 2^18 ids.
bool same_x_client(unsigned long a, unsigned long b);

// Milliseconds a wait may last before either deadline, never below 0 (deadlines and now in ms on
// one clock).
int wait_ms_before(long long now, long long reply_deadline, long long total_deadline);

// The X11 window of an SDL window; 0 when SDL does not run over X11.
unsigned long sdl_x11_window(SDL_Window* window);

class X11ClipboardReader {
public:
    // A reader on the display of that name (the DISPLAY variable's for none); none when the
    // display cannot be opened.
    static std::unique_ptr<X11ClipboardReader> open(const char* display_name = nullptr);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // The window that holds the clipboard; 0 when none does.
    unsigned long owner() const;
    // The clipboard's text as its owner hands it over: empty when no one holds it or the owner
    // has no text; one of the sentences above when the transfer fails.
    Result<std::string> read(const ClipboardReadLimits& limits = {});

    struct Connection;

private:
    explicit X11ClipboardReader(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};

}
