/*
 * Reads the clipboard's text over a separate X11 connection and returns it as UTF-8. A read clears
 * what is left of an earlier one, then a Transfer asks the selection's owner to write the text
 * into a property on the reader's own window, waits for the event that announces it and takes the
 * property. An owner that answers with the INCR type sends pieces instead, and the same
 * wait-and-take step repeats until an empty one. Reads share that one property and one event
 * queue, so they must not overlap.
 */
#include "ui/x11_clipboard.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <poll.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib names its return codes' type with a macro, which would replace the result type of ours.
#undef Status

namespace mirefold::ui {

Status IncrementalText::add(std::string_view piece)
{
    if (piece.empty()) {
        m_done = true;
        return {};
    }
    // The room left is computed by subtraction so that neither side can wrap around. With a cap of
    // 10 and 8 bytes held, a piece of 2 fits and a piece of 3 is refused, leaving the held text
    // unchanged.
    if (piece.size() > m_max - std::min(m_max, m_text.size()))
        return fail(std::string(CLIPBOARD_TOO_LARGE));
    m_text.append(piece);
    return {};
}

std::string latin1_to_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x80 are the same in both encodings; the others become two bytes. 0xE9 gives
        // 0xC3 (0xC0 with the top two bits, 3) and 0xA9 (0x80 with the low six, 0x29).
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

bool same_x_client(unsigned long a, unsigned long b)
{
    // The XOR keeps just the bits that differ. 0x400001 and 0x400005 differ in the low 18 bits, so
    // they match; 0x400001 and 0x600001 differ above them, so they do not.
    return ((a ^ b) >> 18) == 0;
}

int wait_ms_before(long long now, long long reply_deadline, long long total_deadline)
{
    // At 1000, with deadlines 4000 and 3500, the wait is 2500. The clamp keeps the result within
    // the int that poll takes.
    long long left = std::min(reply_deadline, total_deadline) - now;
    return static_cast<int>(std::clamp(left, 0LL, static_cast<long long>(INT_MAX)));
}

unsigned long sdl_x11_window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL reads this version to learn the structure's layout, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

struct X11ClipboardReader::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0;
    Atom utf8 = 0;
    Atom incr = 0;
    Atom property = 0;

    ~Connection()
    {
        // The window goes first because destroying it needs the open display. Both tests let a
        // connection that failed to open be destroyed too.
        if (window)
            XDestroyWindow(display, window);
        if (display)
            XCloseDisplay(display);
    }
};

namespace {

using Connection = X11ClipboardReader::Connection;

long long now_ms()
{
    using namespace std::chrono;
    // A steady clock keeps changes of the system time from moving the deadlines.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One read of the clipboard: its owner at the start and its deadlines.
class Transfer {
public:
    Transfer(Connection& c, const ClipboardReadLimits& limits)
        : m_c(c)
        , m_limits(limits)
        , m_owner(XGetSelectionOwner(c.display, c.clipboard))
        , m_total_deadline(now_ms() + limits.total_ms)
    {
    }

    Window owner() const { return m_owner; }

    // The text converted to `target`; none when the owner does not offer it.
    Result<std::optional<std::string>> convert(Atom target)
    {
        // The request may still sit in Xlib's output buffer here; XPending in next_event flushes
        // it.
        XConvertSelection(m_c.display, m_c.clipboard, target, m_c.property, m_c.window, CurrentTime);
        XEvent event = MF_TRY(next_event([&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == m_c.window && e.xselection.selection == m_c.clipboard
                && e.xselection.target == target;
        }));
        // The owner refuses a target by naming no property. That is not an error, so read can try
        // the next target.
        if (event.xselection.property == None)
            return std::optional<std::string>();
        Piece piece = MF_TRY(take_property());
        if (piece.type != m_c.incr)
            return std::optional<std::string>(std::move(piece.bytes));
        // Reading the property deleted it, which asks the owner for the first piece.
        IncrementalText text(m_limits.max_bytes);
        while (!text.done()) {
            // Deleting the property raises a PropertyNotify as well, so only a new value counts as
            // a piece.
            MF_TRY(next_event([&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == m_c.window && e.xproperty.atom == m_c.property
                    && e.xproperty.state == PropertyNewValue;
            }));
            Piece next = MF_TRY(take_property());
            MF_TRY_STATUS(text.add(next.bytes));
        }
        return std::optional<std::string>(text.take());
    }

private:
    struct Piece {
        Atom type = None;
        std::string bytes;
    };

    // The property's value, deleted once read (which an incremental owner takes as the ask for
    // its next piece); a value longer than the cap is refused whole.
    Result<Piece> take_property()
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Xlib counts this length in units of four bytes, and the added one covers the remainder:
        // a cap of 10 bytes asks for 3 units.
        long length = static_cast<long>(m_limits.max_bytes / 4 + 1);
        int got = XGetWindowProperty(m_c.display, m_c.window, m_c.property, 0, length, True, AnyPropertyType, &type, &format, &items, &after, &data);
        Piece piece;
        piece.type = type;
        // An INCR announcement has 32-bit items, so its bytes stay empty and its type alone tells
        // convert what follows.
        if (got == Success && data && format == 8)
            piece.bytes.assign(reinterpret_cast<const char*>(data), items);
        if (data)
            XFree(data);
        // The server deletes the property on reading only when nothing remains after the part
        // returned, so an oversized value has to be deleted explicitly.
        if (got == Success && after > 0) {
            XDeleteProperty(m_c.display, m_c.window, m_c.property);
            return fail(std::string(CLIPBOARD_TOO_LARGE));
        }
        return piece;
    }

    // The next event that `wanted` takes, waiting on the connection (never in a fixed pause) up to
    // the reply's deadline and the read's. An owner that let go of the clipboard meanwhile is gone.
    template<class Wanted>
    Result<XEvent> next_event(const Wanted& wanted)
    {
        // This deadline starts anew for each awaited event while the total one does not, so many
        // prompt pieces may together take longer than reply_ms but not run on without end.
        long long reply_deadline = now_ms() + m_limits.reply_ms;
        for (;;) {
            // The queue is emptied before poll, since events Xlib has already read no longer make
            // the socket readable. Events that do not match are dropped, among them the new-value
            // notice that comes before a SelectionNotify.
            while (XPending(m_c.display) > 0) {
                XEvent event;
                XNextEvent(m_c.display, &event);
                if (wanted(event))
                    return event;
            }
            int wait = wait_ms_before(now_ms(), reply_deadline, m_total_deadline);
            if (wait <= 0)
                break;
            pollfd fd { ConnectionNumber(m_c.display), POLLIN, 0 };
            if (poll(&fd, 1, wait) < 0 && errno != EINTR)
                break;
        }
        XDeleteProperty(m_c.display, m_c.window, m_c.property);
        // Another program taking over the clipboard changes the owner too, and so counts as gone.
        bool gone = XGetSelectionOwner(m_c.display, m_c.clipboard) != m_owner;
        return fail(std::string(gone ? CLIPBOARD_OWNER_GONE : CLIPBOARD_TIMED_OUT));
    }

    Connection& m_c;
    const ClipboardReadLimits& m_limits;
    Window m_owner;
    long long m_total_deadline;
};

}

X11ClipboardReader::X11ClipboardReader(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

// Defined here, where Connection is complete, because the unique_ptr must be able to delete it.
X11ClipboardReader::~X11ClipboardReader() = default;

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::open(const char* display_name)
{
    auto c = std::make_unique<Connection>();
    c->display = XOpenDisplay(display_name);
    if (!c->display)
        return nullptr;
    XSetWindowAttributes attributes {};
    // Without this mask no PropertyNotify would arrive and every incremental transfer would time
    // out.
    attributes.event_mask = PropertyChangeMask;
    c->window = XCreateWindow(c->display, DefaultRootWindow(c->display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
        CWEventMask, &attributes);
    c->clipboard = XInternAtom(c->display, "CLIPBOARD", False);
    c->utf8 = XInternAtom(c->display, "UTF8_STRING", False);
    c->incr = XInternAtom(c->display, "INCR", False);
    c->property = XInternAtom(c->display, "MIREFOLD_CLIPBOARD", False);
    return std::unique_ptr<X11ClipboardReader>(new X11ClipboardReader(std::move(c)));
}

unsigned long X11ClipboardReader::owner() const
{
    return XGetSelectionOwner(m_connection->display, m_connection->clipboard);
}

Result<std::string> X11ClipboardReader::read(const ClipboardReadLimits& limits)
{
    Connection& c = *m_connection;
    // What an earlier read that gave up left behind is no part of this one.
    XDeleteProperty(c.display, c.window, c.property);
    // The round trip discards every queued event, so a late notice from an abandoned read cannot
    // satisfy this one's waits. It must come before the first request is sent.
    XSync(c.display, True);
    Transfer transfer(c, limits);
    if (transfer.owner() == None)
        return std::string();
    // An offered but empty text is returned as it is; only a refused target falls through to
    // XA_STRING.
    if (auto text = MF_TRY(transfer.convert(c.utf8)))
        return std::move(*text);
    if (auto text = MF_TRY(transfer.convert(XA_STRING)))
        return latin1_to_utf8(*text);
    return std::string();
}

}
