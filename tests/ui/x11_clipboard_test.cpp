#include "ui/x11_clipboard.hpp"

#include "platform/thread.hpp"
#include "support/window_script.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Status

#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using namespace mirefold::ui;
namespace fs = std::filesystem;

TEST(X11Clipboard, AnIncrementalTextEndsAtItsEmptyPieceAndStopsAtItsCap)
{
    IncrementalText text(10);
    ASSERT_TRUE(text.add("abcd"));
    ASSERT_TRUE(text.add("efghij"));
    EXPECT_FALSE(text.done());
    ASSERT_TRUE(text.add(""));
    EXPECT_TRUE(text.done());
    EXPECT_EQ(text.take(), "abcdefghij");

    IncrementalText over(10);
    ASSERT_TRUE(over.add("abcdefgh"));
    auto refused = over.add("ijk");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), CLIPBOARD_TOO_LARGE);
}

TEST(X11Clipboard, Latin1TextBecomesUtf8)
{
    EXPECT_EQ(latin1_to_utf8("caf\xe9 \xa3" "5"), "caf\u00e9 \u00a35");
    EXPECT_EQ(latin1_to_utf8("plain"), "plain");
}

TEST(X11Clipboard, ResourceIdsOfOneClientShareTheirHighBits)
{
    struct Case {
        unsigned long a, b;
        bool same;
    };
    const Case cases[] = {
        { 0x01400001, 0x01400007, true },
        { 0x01400001, 0x0143ffff, true },
        { 0x01400001, 0x01600001, false },
        { 0x01400001, 0x00a00003, false },
        { 0x00040001, 0x00080001, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(same_x_client(c.a, c.b), c.same);
    }
}

TEST(X11Clipboard, AWaitLastsUntilTheNearerDeadline)
{
    EXPECT_EQ(wait_ms_before(100, 400, 1000), 300);
    EXPECT_EQ(wait_ms_before(100, 4000, 1000), 900);
    EXPECT_EQ(wait_ms_before(500, 400, 1000), 0);
}

namespace {

namespace d = mirefold::test_support::window_script_detail;

// A virtual display of the test's own, the DISPLAY of this process while it runs (SDL reads it).
class OracleX11Clipboard : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("mirefold-clipboard-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_display = d::start_display(640, 480, m_dir / "display.err", m_server);
        ASSERT_GE(m_display, 0) << "the virtual display did not start";
        m_name = ":" + std::to_string(m_display);
        ::setenv("DISPLAY", m_name.c_str(), 1);
    }

    void TearDown() override
    {
        stop_holder();
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            d::wait_for(m_server);
        }
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Another program holds `text` on the clipboard, as a desktop program holds a large copy: a
    // text over 64 KiB is handed over in increments.
    void hold(const std::string& text, X11ClipboardReader& reader)
    {
        stop_holder();
        fs::path file = m_dir / "clip.txt";
        std::ofstream(file, std::ios::binary) << text;
        m_holder = d::spawn({ MIREFOLD_CLIPBOARD_HOLDER_BIN, file.string() }, d::environment({ { "DISPLAY", m_name } }), -1, m_dir / "holder.err");
        ASSERT_GT(m_holder, 0);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reader.owner() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(reader.owner(), 0u) << "the holder never took the clipboard";
    }

    void stop_holder()
    {
        if (m_holder > 0) {
            ::kill(m_holder, SIGTERM);
            d::wait_for(m_holder);
            m_holder = -1;
        }
    }

    // The length of what SDL's own read gives for the clipboard as it is now, read in a child
    // process: SDL's start leaves memory of its message bus behind, which the leak check of this
    // process would take for the test's.
    static long sdl_clipboard_bytes()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return -2;
        pid_t child = ::fork();
        if (child == 0) {
            long bytes = -1;
            if (SDL_Init(SDL_INIT_VIDEO) == 0) {
                char* text = SDL_GetClipboardText();
                bytes = text ? static_cast<long>(std::strlen(text)) : -1;
                SDL_free(text);
            }
            (void)!::write(fds[1], &bytes, sizeof bytes);
            ::_exit(0);
        }
        ::close(fds[1]);
        long bytes = -2;
        if (::read(fds[0], &bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes))
            bytes = -2;
        ::close(fds[0]);
        d::wait_for(child);
        return bytes;
    }

    fs::path m_dir;
    int m_display = -1;
    std::string m_name;
    pid_t m_server = -1;
    pid_t m_holder = -1;
};

// `chars` characters of prose, some of them two bytes long in UTF-8.
std::string prose(std::size_t chars)
{
    const std::u32string_view pattern = U"The harbour lay still; caf\u00e9 lights went out. ";
    std::string out;
    for (std::size_t i = 0; i < chars; ++i) {
        char32_t c = pattern[i % pattern.size()];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A holder of the clipboard on a thread of its own: it takes the clipboard and, at the first
// request, either does not answer until it is let go or starts an increment-by-increment answer
// and closes at once.
enum class HolderAnswer { NotUntilLetGo, StartsThenCloses };

struct BadHolder {
    std::promise<void> holding;
    std::promise<void> let_go;
    std::promise<void> closed;
};

void hold_badly(const std::string& display, HolderAnswer answer, BadHolder& holder)
{
    auto started = mirefold::platform::spawn_named("clipboard-holder", [display, answer, &holder] {
        Display* dpy = XOpenDisplay(display.c_str());
        Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
        XSetSelectionOwner(dpy, clipboard, window, CurrentTime);
        XSync(dpy, False);
        holder.holding.set_value();
        XEvent event;
        do
            XNextEvent(dpy, &event);
        while (event.type != SelectionRequest);
        if (answer == HolderAnswer::StartsThenCloses) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            long size = 1'000'000;
            XChangeProperty(dpy, request.requestor, request.property, XInternAtom(dpy, "INCR", False), 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(&size), 1);
            XEvent notify {};
            notify.xselection.type = SelectionNotify;
            notify.xselection.requestor = request.requestor;
            notify.xselection.selection = request.selection;
            notify.xselection.target = request.target;
            notify.xselection.property = request.property;
            notify.xselection.time = request.time;
            XSendEvent(dpy, request.requestor, False, NoEventMask, &notify);
            XDestroyWindow(dpy, window);
            XSync(dpy, False);
        } else {
            holder.let_go.get_future().wait();
        }
        XCloseDisplay(dpy);
        holder.closed.set_value();
    });
    ASSERT_TRUE(started);
}

}

// A long chapter copied in another program is handed over in increments; the reader takes it
// whole, where SDL's own read gives nothing.
TEST_F(OracleX11Clipboard, ALargeTextHeldByAnotherProgramIsReadWhole)
{
    auto reader = X11ClipboardReader::open(m_name.c_str());
    ASSERT_TRUE(reader);
    for (std::size_t chars : { std::size_t(300'000), std::size_t(1'000'001) }) {
        SCOPED_TRACE(chars);
        std::string text = prose(chars);
        hold(text, *reader);
        auto read = reader->read();
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->size(), text.size());
        EXPECT_TRUE(*read == text) << "the text came back changed";
        EXPECT_EQ(sdl_clipboard_bytes(), 0) << "SDL's own read gives nothing for a text handed over in increments";
    }
    // A small text comes in one piece, as it did before.
    hold("Chapter 43", *reader);
    auto small = reader->read();
    ASSERT_TRUE(small) << small.error();
    EXPECT_EQ(*small, "Chapter 43");
}

TEST_F(OracleX11Clipboard, AReadThatCannotFinishSaysWhy)
{
    auto reader = X11ClipboardReader::open(m_name.c_str());
    ASSERT_TRUE(reader);

    ClipboardReadLimits small_cap;
    small_cap.max_bytes = 100'000;
    hold(prose(300'000), *reader);
    auto too_large = reader->read(small_cap);
    ASSERT_FALSE(too_large);
    EXPECT_EQ(too_large.error(), CLIPBOARD_TOO_LARGE);
    stop_holder();

    // The holder that closes answers at once, and is found gone when the next piece does not
    // come: its wait is long enough for the answer on a busy machine.
    struct Case {
        HolderAnswer answer;
        int reply_ms;
        std::string_view sentence;
    };
    const Case cases[] = {
        { HolderAnswer::NotUntilLetGo, 300, CLIPBOARD_TIMED_OUT },
        { HolderAnswer::StartsThenCloses, 2000, CLIPBOARD_OWNER_GONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        BadHolder holder;
        std::future<void> holding = holder.holding.get_future(), closed = holder.closed.get_future();
        hold_badly(m_name, c.answer, holder);
        holding.wait();
        ClipboardReadLimits limits;
        limits.reply_ms = c.reply_ms;
        auto read = reader->read(limits);
        holder.let_go.set_value();
        closed.wait();
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.sentence);
    }
}
