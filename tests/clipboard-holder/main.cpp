// Holds a file's text on the X11 clipboard as a desktop program holds a large copy: a text over one
// piece (64 KiB unless --piece says) is handed over in increments (INCR), one piece each time the
// requestor deletes the last; with --silent it answers no request at all, as a program that hangs.
// Prints "held" once it owns the clipboard, and serves until another program takes the clipboard
// or it is ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Transfer {
    Window requestor;
    Atom property;
    std::size_t offset;
};

// A requestor that closed in the middle of a transfer must not end the holder.
int ignore_error(Display*, XErrorEvent*) { return 0; }

void notify(Display* dpy, const XSelectionRequestEvent& request, Atom property)
{
    XEvent event {};
    event.xselection.type = SelectionNotify;
    event.xselection.requestor = request.requestor;
    event.xselection.selection = request.selection;
    event.xselection.target = request.target;
    event.xselection.property = property;
    event.xselection.time = request.time;
    XSendEvent(dpy, request.requestor, False, NoEventMask, &event);
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: clipboard-holder FILE [--piece BYTES | --silent]\n");
        return 2;
    }
    std::size_t piece = 65536;
    if (argc >= 4 && std::strcmp(argv[2], "--piece") == 0)
        piece = std::strtoul(argv[3], nullptr, 10);
    bool silent = argc >= 3 && std::strcmp(argv[2], "--silent") == 0;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "clipboard-holder: no display\n");
        return 1;
    }
    XSetErrorHandler(ignore_error);
    Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom targets = XInternAtom(dpy, "TARGETS", False);
    Atom incr = XInternAtom(dpy, "INCR", False);
    XSetSelectionOwner(dpy, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(dpy, clipboard) != window) {
        std::fprintf(stderr, "clipboard-holder: the clipboard was not taken\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    std::vector<Transfer> transfers;
    for (;;) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == SelectionClear)
            return 0;
        if (event.type == SelectionRequest && !silent) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            Atom property = request.property == None ? request.target : request.property;
            if (request.target == targets) {
                Atom offered[] = { targets, utf8 };
                XChangeProperty(dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(offered), 2);
            } else if (request.target == utf8 && text.size() <= piece) {
                XChangeProperty(dpy, request.requestor, property, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
            } else if (request.target == utf8) {
                XSelectInput(dpy, request.requestor, PropertyChangeMask);
                long size = static_cast<long>(text.size());
                XChangeProperty(dpy, request.requestor, property, incr, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
                transfers.push_back({ request.requestor, property, 0 });
            } else {
                property = None;
            }
            notify(dpy, request, property);
            XFlush(dpy);
        } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            for (std::size_t i = 0; i < transfers.size(); ++i) {
                Transfer& t = transfers[i];
                if (t.requestor != event.xproperty.window || t.property != event.xproperty.atom)
                    continue;
                std::size_t n = std::min(piece, text.size() - t.offset);
                XChangeProperty(dpy, t.requestor, t.property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data() + t.offset), static_cast<int>(n));
                // The piece of no bytes ends the transfer.
                if (n == 0) {
                    XSelectInput(dpy, t.requestor, NoEventMask);
                    transfers.erase(transfers.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    t.offset += n;
                }
                XFlush(dpy);
                break;
            }
        }
    }
}
