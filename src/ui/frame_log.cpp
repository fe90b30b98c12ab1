#include "ui/frame_log.hpp"

#include "ui/font_library.hpp"
#include "ui/gui_fonts.hpp"

#include <SDL.h>
#include <algorithm>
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
#include <unistd.h>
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

struct FrameState {
    std::uint64_t frame = 0;
    float width = 0;
    float height = 0;
    nlohmann::json input;
    std::vector<TextItem> texts;
    std::vector<Item> items;
    std::vector<Icon> icons;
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

std::string hex_id(std::uint32_t id) { return fmt::format("{:08x}", id); }

nlohmann::json box_json(Box b)
{
    auto r = [](float v) { return std::round(v * 10.0f) / 10.0f; };
    return nlohmann::json::array({ r(b.min_x), r(b.min_y), r(b.max_x), r(b.max_y) });
}

nlohmann::json input_state()
{
    ImGuiIO& io = ImGui::GetIO();
    nlohmann::json keys = nlohmann::json::array();
    for (int i = 0; i < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)); ++i) {
        if (!io.KeysDown[i])
            continue;
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(i));
        keys.push_back(name && *name ? std::string(name) : fmt::format("scancode {}", i));
    }
    nlohmann::json mods = nlohmann::json::array();
    if (io.KeyCtrl)
        mods.push_back("ctrl");
    if (io.KeyShift)
        mods.push_back("shift");
    if (io.KeyAlt)
        mods.push_back("alt");
    if (io.KeySuper)
        mods.push_back("super");
    nlohmann::json buttons = nlohmann::json::array();
    for (int b = 0; b < static_cast<int>(IM_ARRAYSIZE(io.MouseDown)); ++b)
        if (io.MouseDown[b])
            buttons.push_back(b);
    nlohmann::json pointer = nullptr;
    if (ImGui::IsMousePosValid(&io.MousePos))
        pointer = nlohmann::json::array({ io.MousePos.x, io.MousePos.y });
    return { { "keys", keys }, { "mods", mods }, { "pointer", pointer }, { "buttons", buttons } };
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

nlohmann::json texts_json()
{
    std::vector<const ImDrawList*> layers = draw_layers();
    std::vector<Cover> over = covers(layers);
    nlohmann::json texts = nlohmann::json::array();
    for (auto const& item : g_frame.texts) {
        auto at = std::find(layers.begin(), layers.end(), item.list);
        std::size_t layer = at == layers.end() ? layers.size() : static_cast<std::size_t>(at - layers.begin());
        nlohmann::json words = nlohmann::json::array();
        std::string text;
        Box rect;
        int last_line = -1;
        for (auto const& word : item.words) {
            if (covered(word, layer, over))
                continue;
            if (last_line >= 0)
                text += word.line == last_line ? " " : "\n";
            text += word.text;
            rect = words.empty() ? word.box
                                 : Box { std::min(rect.min_x, word.box.min_x), std::min(rect.min_y, word.box.min_y),
                                       std::max(rect.max_x, word.box.max_x), std::max(rect.max_y, word.box.max_y) };
            last_line = word.line;
            words.push_back({ { "word", word.text }, { "line", word.line }, { "rect", box_json(word.box) } });
        }
        if (words.empty())
            continue;
        texts.push_back({ { "text", text }, { "rect", box_json(rect) }, { "layer", layer }, { "faces", item.faces }, { "words", words } });
    }
    return texts;
}

nlohmann::json state_json()
{
    ImGuiContext& g = *GImGui;
    nlohmann::json popups = nlohmann::json::array();
    for (auto const& popup : g.OpenPopupStack)
        popups.push_back({ { "id", hex_id(popup.PopupId) }, { "window", popup.Window ? popup.Window->Name : "" } });
    auto id_or_null = [](ImGuiID id) -> nlohmann::json { return id ? nlohmann::json(hex_id(id)) : nlohmann::json(nullptr); };
    return { { "active", id_or_null(g.ActiveId) }, { "focused", id_or_null(g.NavId) }, { "hovered", id_or_null(g.HoveredId) },
        { "popups", popups } };
}

void write_line(const nlohmann::json& line)
{
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    // One write per line on an appending file: a reader never sees half a line from us.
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

void end_frame(std::optional<bool> drawn)
{
    if (!recording())
        return;
    detail::g_recording = false;
    nlohmann::json items = nlohmann::json::array();
    for (auto const& item : g_frame.items)
        items.push_back({ { "id", hex_id(item.id) }, { "rect", box_json(item.box) } });
    nlohmann::json icons = nlohmann::json::array();
    for (auto const& icon : g_frame.icons)
        icons.push_back({ { "icon", icon.name }, { "rect", box_json(icon.box) }, { "tint", icon.tint } });
    nlohmann::json line = { { "frame", g_frame.frame }, { "size", { g_frame.width, g_frame.height } }, { "texts", texts_json() },
        { "items", items }, { "icons", icons }, { "input", g_frame.input }, { "marks", g_markers } };
    line.update(state_json());
    if (drawn)
        line["drawn"] = *drawn;
    write_line(line);
    g_frame = FrameState {};
}

void rest(std::uint64_t frames, std::optional<double> next_repaint)
{
    if (!BUILT || g_fd < 0)
        return;
    nlohmann::json next = nullptr;
    if (next_repaint)
        next = std::round(*next_repaint * 1000.0) / 1000.0;
    timespec wall {};
    clock_gettime(CLOCK_REALTIME, &wall);
    double t = static_cast<double>(wall.tv_sec) + static_cast<double>(wall.tv_nsec) / 1e9;
    write_line({ { "rest", true }, { "frames", frames }, { "next", next }, { "marks", g_markers }, { "t", t } });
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
    write_line({ { "kept_frame_mismatch", frame }, { "pixels", pixels }, { "box", { x0, y0, x1, y1 } }, { "marks", g_markers } });
}

void add_library_text(const ImDrawList& list, const ImFont* font, float size, float x, float y, std::uint32_t color,
    std::string_view text, float wrap_width, const float* fine_clip)
{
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
    if (!recording())
        return;
    Box clip = clip_of(list);
    TextItem item;
    item.list = &list;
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
                for (std::uint32_t k = i; k < j; ++k)
                    for (std::uint32_t g = galley.clusters[k].glyph_start; g < galley.clusters[k].glyph_end; ++g)
                        add_face(item, fonts.face_name(galley.glyphs[g].face));
                Box box { x + first.x, y + row.top, x + last.x + last.width, y + row.bottom() };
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

void add_drawn(std::string_view text, Rect rect, Color32 color, bool button, bool enabled)
{
    if (g_memory_log)
        g_memory_log->items.push_back({ std::string(text), rect, color, button, enabled });
}

}
