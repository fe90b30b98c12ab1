#include "ui/frame_log.hpp"

#include "core/utf8.hpp"
#include "ui/font_library.hpp"
#include "ui/gui_fonts.hpp"

#include <SDL.h>
#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace mirefold::ui::frame_log {

namespace detail {
bool g_recording = false;
}

namespace {

struct Box {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;

    bool empty() const { return max_x <= min_x || max_y <= min_y; }
    float centre_x() const { return (min_x + max_x) / 2; }
    float centre_y() const { return (min_y + max_y) / 2; }
    bool holds(float x, float y) const { return x >= min_x && x < max_x && y >= min_y && y < max_y; }
};

Box intersect(Box a, Box b)
{
    return { std::max(a.min_x, b.min_x), std::max(a.min_y, b.min_y), std::min(a.max_x, b.max_x), std::min(a.max_y, b.max_y) };
}

struct Word {
    std::string text;
    int line = 0;
    Box box;
};

// One text as it was handed to a draw list; its words are kept only where the clip rectangle
// leaves their middle visible, so a word cut in half by a scroll edge counts as not drawn.
struct TextItem {
    const ImDrawList* list = nullptr;
    std::vector<Word> words;
    // The faces its glyphs were drawn in, each once, in order of first use.
    std::vector<std::string> faces;
    // Characters drawn as the missing glyph: a script no face of the font has.
    std::size_t missing = 0;
};

void add_face(TextItem& item, std::string_view face)
{
    if (std::find(item.faces.begin(), item.faces.end(), face) == item.faces.end())
        item.faces.emplace_back(face);
}

struct Item {
    std::uint32_t id = 0;
    Box box;
};

struct Icon {
    std::string name;
    Box box;
    std::uint32_t tint = 0;
};

// The input state a frame saw, kept as it was at its start.
struct InputState {
    std::vector<std::string> keys;
    std::vector<std::string_view> mods;
    std::vector<int> buttons;
    std::optional<std::pair<float, float>> pointer;
};

struct FrameState {
    std::uint64_t frame = 0;
    float width = 0;
    float height = 0;
    InputState input;
    std::vector<TextItem> texts;
    std::vector<Item> items;
    std::vector<Icon> icons;
    bool maximized = false;
    std::optional<std::pair<std::string, bool>> cursor;
    std::optional<std::pair<bool, std::vector<std::array<int, 4>>>> damage;
    std::optional<std::array<double, 3>> times;
};

int g_fd = -1;
FrameState g_frame;
std::uint64_t g_markers = 0;
// The in-memory log that lives now, or none.
MemoryLog* g_memory_log = nullptr;

Box clip_of(const ImDrawList& list)
{
    ImVec2 min = list.GetClipRectMin(), max = list.GetClipRectMax();
    return { min.x, min.y, max.x, max.y };
}

// Keeps the word when its middle is inside the clip, with its box cut to the clip.
void keep_word(TextItem& item, std::string text, int line, Box box, Box clip)
{
    if (text.empty() || !clip.holds(box.centre_x(), box.centre_y()))
        return;
    item.words.push_back({ std::move(text), line, intersect(box, clip) });
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

void split_line(TextItem& item, const ImFont* font, float size, float x, float y, const char* begin, const char* end, int line, Box clip)
{
    const char* s = begin;
    while (s < end) {
        while (s < end && is_blank(*s))
            ++s;
        const char* word = s;
        while (s < end && !is_blank(*s))
            ++s;
        if (word == s)
            break;
        float left = x + font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, word).x;
        float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, word, s).x;
        keep_word(item, std::string(word, s), line, { left, y, left + width, y + size }, clip);
    }
}

// A JSON line written straight into one buffer that lives for the whole run: a frame line of a
// page of text holds thousands of numbers and words, and building a document tree of them first
// cost more than the frame it describes. Keys are written in the order a sorted object gives them,
// numbers and escapes as the JSON library writes them, so the lines read as they always have.
class LineWriter {
public:
    void start()
    {
        m_text.clear();
        m_first.clear();
        m_after_key = false;
    }
    // The line with its line feed; the buffer keeps its room for the next line.
    const std::string& finish()
    {
        m_text += '\n';
        return m_text;
    }

    void begin_object()
    {
        value_start();
        m_text += '{';
        m_first.push_back(true);
    }
    void end_object()
    {
        m_text += '}';
        m_first.pop_back();
    }
    void begin_array()
    {
        value_start();
        m_text += '[';
        m_first.push_back(true);
    }
    void end_array()
    {
        m_text += ']';
        m_first.pop_back();
    }
    // Keys are this file's own literals: nothing in them needs escaping.
    void key(std::string_view name)
    {
        separate();
        m_text += '"';
        m_text += name;
        m_text += "\":";
        m_after_key = true;
    }
    void string(std::string_view text)
    {
        value_start();
        escaped(text);
    }
    void null()
    {
        value_start();
        m_text += "null";
    }
    void boolean(bool b)
    {
        value_start();
        m_text += b ? "true" : "false";
    }
    void number(std::uint64_t n)
    {
        value_start();
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        m_text.append(digits, end);
    }
    void number(int n)
    {
        value_start();
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        m_text.append(digits, end);
    }
    void number(double d)
    {
        value_start();
        if (!std::isfinite(d)) {
            m_text += "null";
            return;
        }
        char digits[64];
        char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, d);
        m_text.append(digits, end);
    }
    // A rectangle in window points, to a tenth, as every box of the log is given.
    void box(Box b)
    {
        auto r = [](float v) { return static_cast<double>(std::round(v * 10.0f) / 10.0f); };
        begin_array();
        number(r(b.min_x));
        number(r(b.min_y));
        number(r(b.max_x));
        number(r(b.max_y));
        end_array();
    }
    void hex_id(std::uint32_t id)
    {
        char digits[8];
        for (int k = 7; k >= 0; --k, id >>= 4)
            digits[k] = "0123456789abcdef"[id & 0xf];
        string({ digits, sizeof digits });
    }
    void id_or_null(std::uint32_t id)
    {
        if (id)
            hex_id(id);
        else
            null();
    }

private:
    void separate()
    {
        if (m_first.empty())
            return;
        if (!m_first.back())
            m_text += ',';
        m_first.back() = false;
    }
    void value_start()
    {
        if (std::exchange(m_after_key, false))
            return;
        separate();
    }

    // Prose is mostly letters: runs that need nothing are copied whole. A control character other
    // than the common ones, or bytes that are not UTF-8, go through the JSON library, which
    // writes and replaces them as it always has.
    void escaped(std::string_view text)
    {
        if (!plain_utf8(text)) {
            m_text += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
        m_text += '"';
        std::size_t run = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char* escape = nullptr;
            switch (text[i]) {
            case '"': escape = "\\\""; break;
            case '\\': escape = "\\\\"; break;
            case '\n': escape = "\\n"; break;
            case '\t': escape = "\\t"; break;
            case '\r': escape = "\\r"; break;
            default: continue;
            }
            m_text.append(text.data() + run, i - run);
            m_text += escape;
            run = i + 1;
        }
        m_text.append(text.data() + run, text.size() - run);
        m_text += '"';
    }

    // Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF) with no
    // control characters but line feeds, tabs and carriage returns.
    static bool plain_utf8(std::string_view text)
    {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        std::size_t i = 0, n = text.size();
        while (i < n) {
            unsigned char c = byte(i);
            if (c < 0x80) {
                if (c < 0x20 && c != '\n' && c != '\t' && c != '\r')
                    return false;
                ++i;
                continue;
            }
            const std::size_t length = core::well_formed_utf8_length(text, i);
            if (length == 0)
                return false;
            i += length;
        }
        return true;
    }

    std::string m_text;
    // Per open object or array, whether nothing has been written into it yet.
    std::vector<bool> m_first;
    bool m_after_key = false;
};

LineWriter g_line;

void write_input(LineWriter& out, const InputState& input)
{
    out.begin_object();
    out.key("buttons");
    out.begin_array();
    for (int b : input.buttons)
        out.number(b);
    out.end_array();
    out.key("keys");
    out.begin_array();
    for (auto const& name : input.keys)
        out.string(name);
    out.end_array();
    out.key("mods");
    out.begin_array();
    for (auto const& mod : input.mods)
        out.string(mod);
    out.end_array();
    out.key("pointer");
    if (input.pointer) {
        out.begin_array();
        out.number(static_cast<double>(input.pointer->first));
        out.number(static_cast<double>(input.pointer->second));
        out.end_array();
    } else
        out.null();
    out.end_object();
}

InputState input_state()
{
    ImGuiIO& io = ImGui::GetIO();
    InputState state;
    for (int i = 0; i < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)); ++i) {
        if (!io.KeysDown[i])
            continue;
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(i));
        state.keys.push_back(name && *name ? std::string(name) : fmt::format("scancode {}", i));
    }
    if (io.KeyCtrl)
        state.mods.push_back("ctrl");
    if (io.KeyShift)
        state.mods.push_back("shift");
    if (io.KeyAlt)
        state.mods.push_back("alt");
    if (io.KeySuper)
        state.mods.push_back("super");
    for (int b = 0; b < static_cast<int>(IM_ARRAYSIZE(io.MouseDown)); ++b)
        if (io.MouseDown[b])
            state.buttons.push_back(b);
    if (ImGui::IsMousePosValid(&io.MousePos))
        state.pointer = std::pair { io.MousePos.x, io.MousePos.y };
    return state;
}

// A window that paints its background hides what lists drawn before it drew under it.
struct Cover {
    std::size_t layer = 0;
    Box box;
};

std::vector<Cover> covers(const std::vector<const ImDrawList*>& layers)
{
    std::vector<Cover> out;
    ImGuiContext& g = *GImGui;
    for (ImGuiWindow* window : g.Windows) {
        if (!window->Active || window->Hidden || (window->Flags & ImGuiWindowFlags_NoBackground))
            continue;
        if ((window->Flags & ImGuiWindowFlags_ChildWindow) && !(window->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)))
            continue;
        auto at = std::find(layers.begin(), layers.end(), window->DrawList);
        if (at == layers.end())
            continue;
        out.push_back({ static_cast<std::size_t>(at - layers.begin()),
            { window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y } });
    }
    return out;
}

std::vector<const ImDrawList*> draw_layers()
{
    std::vector<const ImDrawList*> layers;
    if (ImDrawData* data = ImGui::GetDrawData(); data && data->Valid)
        for (int i = 0; i < data->CmdListsCount; ++i)
            layers.push_back(data->CmdLists[i]);
    return layers;
}

bool covered(const Word& word, std::size_t layer, const std::vector<Cover>& over)
{
    return std::any_of(over.begin(), over.end(),
        [&](const Cover& c) { return c.layer > layer && c.box.holds(word.box.centre_x(), word.box.centre_y()); });
}

void write_texts(LineWriter& out)
{
    std::vector<const ImDrawList*> layers = draw_layers();
    std::vector<Cover> over = covers(layers);
    std::vector<const Word*> shown;
    std::string text;
    out.begin_array();
    for (auto const& item : g_frame.texts) {
        auto at = std::find(layers.begin(), layers.end(), item.list);
        std::size_t layer = at == layers.end() ? layers.size() : static_cast<std::size_t>(at - layers.begin());
        shown.clear();
        for (auto const& word : item.words)
            if (!covered(word, layer, over))
                shown.push_back(&word);
        if (shown.empty())
            continue;
        text.clear();
        Box rect = shown.front()->box;
        int last_line = -1;
        for (const Word* word : shown) {
            if (last_line >= 0)
                text += word->line == last_line ? ' ' : '\n';
            text += word->text;
            rect = { std::min(rect.min_x, word->box.min_x), std::min(rect.min_y, word->box.min_y), std::max(rect.max_x, word->box.max_x),
                std::max(rect.max_y, word->box.max_y) };
            last_line = word->line;
        }
        out.begin_object();
        out.key("faces");
        out.begin_array();
        for (auto const& face : item.faces)
            out.string(face);
        out.end_array();
        out.key("layer");
        out.number(static_cast<std::uint64_t>(layer));
        if (item.missing > 0) {
            out.key("missing");
            out.number(static_cast<std::uint64_t>(item.missing));
        }
        out.key("rect");
        out.box(rect);
        out.key("text");
        out.string(text);
        out.key("words");
        out.begin_array();
        for (const Word* word : shown) {
            out.begin_object();
            out.key("line");
            out.number(word->line);
            out.key("rect");
            out.box(word->box);
            out.key("word");
            out.string(word->text);
            out.end_object();
        }
        out.end_array();
        out.end_object();
    }
    out.end_array();
}

void write_popups(LineWriter& out)
{
    ImGuiContext& g = *GImGui;
    out.begin_array();
    for (auto const& popup : g.OpenPopupStack) {
        out.begin_object();
        out.key("id");
        out.hex_id(popup.PopupId);
        out.key("window");
        out.string(popup.Window ? popup.Window->Name : "");
        out.end_object();
    }
    out.end_array();
}

void write_line(LineWriter& line)
{
    // One write per line on an appending file: a reader never sees half a line from us.
    const std::string& text = line.finish();
    if (::write(g_fd, text.data(), text.size()) < 0)
        close();
}

}

std::optional<std::filesystem::path> path_from_env(bool debug_run)
{
    if (!BUILT || !debug_run)
        return std::nullopt;
    const char* path = std::getenv(std::string(PATH_ENV).c_str());
    if (!path || !*path)
        return std::nullopt;
    return std::filesystem::path(path);
}

Status open(const std::filesystem::path& file)
{
    if (!BUILT)
        return fail("This build has no frame log.");
    close();
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(fmt::format("The frame log {} could not be opened: {}.", file.string(), std::strerror(errno)));
    g_fd = fd;
    g_markers = 0;
    return {};
}

bool is_open()
{
    return BUILT && g_fd >= 0;
}

void close()
{
    if (g_fd >= 0)
        ::close(g_fd);
    g_fd = -1;
    detail::g_recording = false;
}

void begin_frame(std::uint64_t frame, float width, float height)
{
    if (!BUILT || g_fd < 0)
        return;
    g_frame = FrameState {};
    g_frame.frame = frame;
    g_frame.width = width;
    g_frame.height = height;
    g_frame.input = input_state();
    detail::g_recording = true;
}

void window_maximized(bool maximized)
{
    if (recording())
        g_frame.maximized = maximized;
}

void cursor(std::string_view name, bool made)
{
    if (recording())
        g_frame.cursor = std::pair { std::string(name), made };
}

void damage(bool full, const std::vector<std::array<int, 4>>& boxes)
{
    if (recording())
        g_frame.damage = std::pair { full, boxes };
}

void times(double waking, double passes, double presenting)
{
    if (recording())
        g_frame.times = std::array { waking, passes, presenting };
}

void end_frame(std::optional<bool> drawn)
{
    if (!recording())
        return;
    detail::g_recording = false;
    ImGuiContext& g = *GImGui;
    LineWriter& out = g_line;
    out.start();
    out.begin_object();
    out.key("active");
    out.id_or_null(g.ActiveId);
    out.key("cursor");
    if (g_frame.cursor) {
        out.begin_object();
        out.key("made");
        out.boolean(g_frame.cursor->second);
        out.key("name");
        out.string(g_frame.cursor->first);
        out.end_object();
    } else
        out.null();
    if (g_frame.damage) {
        // "full", or the boxes as [x0, y0, x1, y1] in framebuffer pixels.
        out.key("damage");
        if (g_frame.damage->first)
            out.string("full");
        else {
            out.begin_array();
            for (auto const& b : g_frame.damage->second) {
                out.begin_array();
                for (int v : b)
                    out.number(v);
                out.end_array();
            }
            out.end_array();
        }
    }
    if (drawn) {
        out.key("drawn");
        out.boolean(*drawn);
    }
    out.key("focused");
    out.id_or_null(g.NavId);
    out.key("frame");
    out.number(g_frame.frame);
    out.key("hovered");
    out.id_or_null(g.HoveredId);
    out.key("icons");
    out.begin_array();
    for (auto const& icon : g_frame.icons) {
        out.begin_object();
        out.key("icon");
        out.string(icon.name);
        out.key("rect");
        out.box(icon.box);
        out.key("tint");
        out.number(static_cast<std::uint64_t>(icon.tint));
        out.end_object();
    }
    out.end_array();
    out.key("input");
    write_input(out, g_frame.input);
    out.key("items");
    out.begin_array();
    for (auto const& item : g_frame.items) {
        out.begin_object();
        out.key("id");
        out.hex_id(item.id);
        out.key("rect");
        out.box(item.box);
        out.end_object();
    }
    out.end_array();
    out.key("marks");
    out.number(g_markers);
    out.key("maximized");
    out.boolean(g_frame.maximized);
    if (g_frame.times) {
        // Milliseconds: from the wait's end to the frame's start, of the interface passes, and of
        // drawing and presenting.
        out.key("ms");
        out.begin_array();
        for (double t : *g_frame.times)
            out.number(std::round(t * 1000.0) / 1000.0);
        out.end_array();
    }
    out.key("popups");
    write_popups(out);
    out.key("size");
    out.begin_array();
    out.number(static_cast<double>(g_frame.width));
    out.number(static_cast<double>(g_frame.height));
    out.end_array();
    out.key("texts");
    write_texts(out);
    out.end_object();
    write_line(out);
    g_frame = FrameState {};
}

void rest(std::uint64_t frames, std::optional<double> next_repaint)
{
    if (!BUILT || g_fd < 0)
        return;
    timespec wall {};
    clock_gettime(CLOCK_REALTIME, &wall);
    double t = static_cast<double>(wall.tv_sec) + static_cast<double>(wall.tv_nsec) / 1e9;
    LineWriter& out = g_line;
    out.start();
    out.begin_object();
    out.key("frames");
    out.number(frames);
    out.key("marks");
    out.number(g_markers);
    out.key("next");
    if (next_repaint)
        out.number(std::round(*next_repaint * 1000.0) / 1000.0);
    else
        out.null();
    out.key("rest");
    out.boolean(true);
    out.key("t");
    out.number(t);
    out.end_object();
    write_line(out);
}

void marker()
{
    if (is_open())
        ++g_markers;
}

std::uint64_t markers()
{
    return g_markers;
}

bool kept_frame_check_requested()
{
    if (!is_open())
        return false;
    const char* value = std::getenv(std::string(KEPT_FRAME_CHECK_ENV).c_str());
    return value && *value && std::string_view(value) != "0";
}

void kept_frame_mismatch(std::uint64_t frame, std::uint64_t pixels, int x0, int y0, int x1, int y1)
{
    if (!is_open())
        return;
    LineWriter& out = g_line;
    out.start();
    out.begin_object();
    out.key("box");
    out.begin_array();
    for (int v : { x0, y0, x1, y1 })
        out.number(v);
    out.end_array();
    out.key("kept_frame_mismatch");
    out.number(frame);
    out.key("marks");
    out.number(g_markers);
    out.key("pixels");
    out.number(pixels);
    out.end_object();
    write_line(out);
}

namespace {

// The characters of the text the font draws as its fallback glyph.
std::size_t library_missing_glyphs(const ImFont& font, std::string_view text)
{
    std::size_t missing = 0;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        unsigned int c = 0;
        int length = ImTextCharFromUtf8(&c, s, end);
        s += std::max(length, 1);
        if (c == '\n' || c == '\r')
            continue;
        if (c > IM_UNICODE_CODEPOINT_MAX || !font.FindGlyphNoFallback(static_cast<ImWchar>(c)))
            ++missing;
    }
    return missing;
}

}

void add_library_text(const ImDrawList& list, const ImFont* font, float size, float x, float y, std::uint32_t color,
    std::string_view text, float wrap_width, const float* fine_clip)
{
    if (g_memory_log && !text.empty()) {
        const ImFont* drawn = font ? font : list._Data->Font;
        g_memory_log->texts.push_back({ std::string(text), drawn ? library_missing_glyphs(*drawn, text) : 0 });
    }
    if (!recording() || (color & IM_COL32_A_MASK) == 0 || text.empty())
        return;
    if (!font)
        font = list._Data->Font;
    if (size == 0.0f)
        size = list._Data->FontSize;
    if (!font)
        return;
    Box clip = clip_of(list);
    if (fine_clip)
        clip = intersect(clip, { fine_clip[0], fine_clip[1], fine_clip[2], fine_clip[3] });
    TextItem item;
    item.list = &list;
    item.missing = library_missing_glyphs(*font, text);
    // A font of ours is named by its head face; any other is the GUI library's, named as it names it.
    std::string_view face = gui_font_face(*font);
    if (face.empty())
        face = font->GetDebugName();
    add_face(item, face);
    float scale = size / font->FontSize;
    const char* s = text.data();
    const char* end = s + text.size();
    int line = 0;
    // Lines as the GUI library breaks them: at line feeds, and at its word-wrap position when
    // wrapping, skipping the blanks it skips after a wrap.
    while (s < end) {
        const char* line_end = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
        if (!line_end)
            line_end = end;
        bool wrapped = false;
        if (wrap_width > 0.0f) {
            const char* eol = font->CalcWordWrapPositionA(scale, s, line_end, wrap_width);
            if (eol == s)
                ++eol;
            if (eol < line_end) {
                line_end = eol;
                wrapped = true;
            }
        }
        split_line(item, font, size, x, y + static_cast<float>(line) * size, s, line_end, line, clip);
        s = line_end;
        if (wrapped) {
            while (s < end && is_blank(*s))
                ++s;
        }
        if (s < end && *s == '\n')
            ++s;
        ++line;
    }
    if (!item.words.empty())
        g_frame.texts.push_back(std::move(item));
}

void add_item(std::uint32_t id, float min_x, float min_y, float max_x, float max_y)
{
    if (!recording() || id == 0)
        return;
    Box box { min_x, min_y, max_x, max_y };
    if (ImGuiWindow* window = GImGui->CurrentWindow)
        box = intersect(box, { window->ClipRect.Min.x, window->ClipRect.Min.y, window->ClipRect.Max.x, window->ClipRect.Max.y });
    if (box.empty())
        return;
    g_frame.items.push_back({ id, box });
}

void add_icon(const ImDrawList& list, std::string_view name, float min_x, float min_y, float max_x, float max_y, std::uint32_t tint)
{
    Box box { min_x, min_y, max_x, max_y };
    if (!recording() || (tint & IM_COL32_A_MASK) == 0 || !clip_of(list).holds(box.centre_x(), box.centre_y()))
        return;
    g_frame.icons.push_back({ std::string(name), box, tint });
}

void add_galley(const ImDrawList& list, float x, float y, const Galley& galley, const FontLibrary& fonts)
{
    if (g_memory_log && !galley.job.text.empty())
        g_memory_log->texts.push_back({ galley.job.text, missing_glyph_count(galley) });
    if (!recording())
        return;
    Box clip = clip_of(list);
    TextItem item;
    item.list = &list;
    item.missing = missing_glyph_count(galley);
    auto const& text = galley.job.text;
    auto const& sections = galley.job.sections;
    for (std::size_t r = 0; r < galley.rows.size(); ++r) {
        auto const& row = galley.rows[r];
        std::uint32_t i = row.cluster_start;
        while (i < row.cluster_end) {
            auto const& first = galley.clusters[i];
            if (first.is_space || first.is_newline) {
                ++i;
                continue;
            }
            std::uint32_t j = i;
            bool seen = false;
            while (j < row.cluster_end && !galley.clusters[j].is_space && !galley.clusters[j].is_newline) {
                seen = seen || (sections[galley.clusters[j].section].format.color & IM_COL32_A_MASK) != 0;
                ++j;
            }
            auto const& last = galley.clusters[j - 1];
            if (seen) {
                // A right-to-left word's clusters stand right to left: its box spans them all.
                float left = first.x, right = first.x + first.width;
                for (std::uint32_t k = i; k < j; ++k) {
                    left = std::min(left, galley.clusters[k].x);
                    right = std::max(right, galley.clusters[k].x + galley.clusters[k].width);
                    for (std::uint32_t g = galley.clusters[k].glyph_start; g < galley.clusters[k].glyph_end; ++g)
                        add_face(item, fonts.face_name(galley.glyphs[g].face));
                }
                Box box { x + left, y + row.top, x + right, y + row.bottom() };
                keep_word(item, text.substr(first.byte_start, last.byte_end - first.byte_start), static_cast<int>(r), box, clip);
            }
            i = j;
        }
    }
    if (!item.words.empty())
        g_frame.texts.push_back(std::move(item));
}

MemoryLog::MemoryLog()
{
    g_memory_log = this;
}

MemoryLog::~MemoryLog()
{
    g_memory_log = nullptr;
}

bool memory_log_live()
{
    return g_memory_log != nullptr;
}

void add_drawn(std::string_view text, Rect rect, Color32 color, bool button, bool enabled)
{
    if (g_memory_log)
        g_memory_log->items.push_back({ std::string(text), rect, color, button, enabled });
}

}
