/*
 * Draws section headers and dropdown buttons anew each frame and keeps the little that must
 * outlast a frame. section_header reads and flips a flag in the one SectionMemory, under an id
 * from key_id; a settings handler of the GUI library saves and loads that memory as text. Both
 * public dropdown functions end in dropdown_button, which keeps its popup's state in the window's
 * storage and lists the open popup in the shared PressThrough. A hook run after NewFrame takes
 * those lists and the registered areas and decides whether a press closes the dropdowns.
 */
#include "ui/sections.hpp"

#include "ui/formats.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "document/text_unit.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <utility>
#include <vector>

namespace mirefold::ui {

using document::char_count;

namespace {

using Role = PaletteRole;

constexpr const char* SECTION_SETTINGS_TYPE = "MirefoldSections";

// The key's identity inside the current container: its name, then the item's id when it has one.
ImGuiID key_id(const SectionKey& key)
{
    // The scope and GetID both hash on top of the library's current id stack, so the same key in
    // another window or under another pushed id has a flag of its own and starts from its default.
    IdScope id_scope(key.name);
    ImGuiID id = key.item ? ImGui::GetID(key.item->data(), key.item->data() + key.item->size()) : ImGui::GetID("##section");
    return id;
}

void* open_entry(ImGuiContext*, ImGuiSettingsHandler*, const char*)
{
    // The entry's name is ignored because there is one memory. The result has to be non-null: the
    // library hands lines to read_entry_line only when opening the entry gave it something.
    return &section_memory();
}

void read_entry_line(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line)
{
    static_cast<SectionMemory*>(entry)->read_line(line);
}

void write_entries(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out)
{
    std::string text = section_memory().text();
    // The first bracket is how the library finds this handler when it loads the text again; the
    // second is a fixed word that open_entry ignores.
    out->appendf("[%s][Open]\n", handler->TypeName);
    out->append(text.data(), text.data() + text.size());
    out->append("\n");
}

// The areas and the open dropdown lists of the frame drawn last and of the one being drawn, for the
// GUI library's context this was set up for.
struct PressThrough {
    ImGuiContext* context = nullptr;
    std::vector<Rect> areas, last_areas;
    std::vector<ImGuiID> lists, last_lists;
};

PressThrough& press_through()
{
    static PressThrough state;
    return state;
}

bool holds(const Rect& r, ImVec2 p)
{
    return p.x >= r.min_x && p.x < r.max_x && p.y >= r.min_y && p.y < r.max_y;
}

// Runs right after the library's NewFrame: a press on a registered area while only dropdown lists
// are open closes them there and then, so the widget under the press is no longer blocked by them.
void close_lists_under_press(ImGuiContext* context, ImGuiContextHook*)
{
    PressThrough& s = press_through();
    // The swap comes before the early returns, so what a frame registered counts for the next
    // press check and is then dropped, press or no press.
    s.last_areas = std::exchange(s.areas, {});
    s.last_lists = std::exchange(s.lists, {});
    ImGuiContext& g = *context;
    const ImGuiIO& io = g.IO;
    if (g.OpenPopupStack.empty() || !(io.MouseClicked[0] || io.MouseClicked[1] || io.MouseClicked[2]))
        return;
    ImVec2 pointer = io.MousePos;
    if (std::ranges::none_of(s.last_areas, [&](const Rect& r) { return holds(r, pointer); }))
        return;
    for (const ImGuiPopupData& popup : g.OpenPopupStack) {
        // A popup that no dropdown listed in the last frame, such as a menu, keeps the library's
        // usual handling, and so does a press inside a list, which is there to pick a choice. One
        // such popup on the stack is enough to close nothing.
        if (std::ranges::find(s.last_lists, popup.PopupId) == s.last_lists.end())
            return;
        if (popup.Window && popup.Window->Rect().Contains(pointer))
            return;
    }
    // Level 0 closes the whole stack. The false turns off the library's own return of focus, since
    // the next line gives the focus to the window under the pointer.
    ImGui::ClosePopupToLevel(0, false);
    ImGui::FocusWindow(g.HoveredWindow);
}

void forget_press_through(ImGuiContext*, ImGuiContextHook*)
{
    // Clearing the context pointer matters as much as clearing the lists: a later context at the
    // same address would otherwise look set up already and get no hooks.
    press_through() = PressThrough {};
}

PressThrough& press_through_for_this_context()
{
    PressThrough& s = press_through();
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (s.context == context)
        return s;
    // A new context drops what the former one registered and gets both hooks. Further calls in it
    // return above, so the hooks are not added again with each dropdown drawn.
    s = PressThrough {};
    s.context = context;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_NewFramePost;
    hook.Callback = close_lists_under_press;
    // The library stores a copy of the hook, so the same struct can be filled again for the
    // shutdown hook.
    ImGui::AddContextHook(context, &hook);
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = forget_press_through;
    ImGui::AddContextHook(context, &hook);
    return s;
}

// Paints the button first and runs the list after it, so a choice picked in this frame shows on
// the button from the next frame on. The caller learns of the pick from the result.
bool dropdown_button(Shell& shell, const Palette& p, ImGuiID popup_id, std::string& current, std::span<const Choice> choices, float width,
    float height, TextFace face)
{
    bool enabled = area_enabled();
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // Lets several dropdowns in one container share the name "##dropdown". The popup calls below
    // take popup_id as it is, so this scope does not alter it.
    IdScope id_scope(static_cast<int>(popup_id));
    bool clicked = ImGui::InvisibleButton("##dropdown", vec(width, height));
    bool hovered = ImGui::IsItemHovered();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ImVec2 max(pos.x + width, pos.y + height);
    Color32 border = hovered && enabled ? scale_color(p[Role::Muted], 0.6f) : p[Role::Border];
    draw.AddRectFilled(pos, max, p[Role::Surface], 5);
    draw.AddRect(vec(pos.x + 0.5f, pos.y + 0.5f), vec(max.x - 0.5f, max.y - 0.5f), border, 5, 0, 1);
    Color32 text_color = enabled ? p[Role::Text] : p[Role::Muted];
    std::string_view label = dropdown_label(current, choices);
    Galley galley = label_galley(shell, label, face, text_color);
    std::size_t fit = dropdown_fit_chars(char_count(label), galley.width, width);
    if (fit < char_count(label))
        galley = label_galley(shell, truncate_with_ellipsis(label, fit), face, text_color);
    float mid = pos.y + height / 2;
    paint_galley(shell, galley, pos.x + 8, mid - galley.height / 2);
    paint_icon(shell, "chevron", { max.x - 21, mid - 7, max.x - 7, mid + 7 }, text_color);

    // A press outside an open popup closes it before the button hears of the press, so whether the
    // popup was open is taken from the frame before the press: then the click only closes it.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    int frame = ImGui::GetFrameCount();
    // seen_key holds the last frame the list was drawn in, closing_key whether the present press
    // began with the list open. A list drawn in frame 99 and a press in frame 100 give 99 >= 99,
    // so the release, even some frames later, does not open the list again. The default of -2
    // keeps a list not drawn before from counting as open.
    ImGuiID seen_key = popup_id ^ 0x5eed, closing_key = popup_id ^ 0xc105e;
    if (ImGui::IsItemActivated())
        storage->SetBool(closing_key, storage->GetInt(seen_key, -2) >= frame - 1);
    if (clicked && !storage->GetBool(closing_key, false))
        ImGui::OpenPopupEx(popup_id);
    bool picked = false;
    ImGui::SetNextWindowPos(vec(pos.x, max.y));
    // Equal lower and upper widths hold the list to the button's width while its height follows
    // the content; the upper one stays at 1 or more.
    ImGui::SetNextWindowSizeConstraints(vec(width, 0), vec(std::max(width, 1.0f), FLT_MAX));
    if (ImGui::BeginPopupEx(popup_id, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings)) {
        // The storage was fetched before the popup began, so this writes to the storage of the
        // button's own window, where the next press reads it.
        storage->SetInt(seen_key, frame);
        press_through_for_this_context().lists.push_back(popup_id);
        dropdown_choice_list(shell, choices, current, picked);
        ImGui::EndPopup();
    }
    return picked;
}

}

std::optional<bool> SectionMemory::flag(std::uint32_t id) const
{
    auto found = m_flags.find(id);
    if (found == m_flags.end())
        return std::nullopt;
    return found->second;
}

void SectionMemory::set_flag(std::uint32_t id, bool open)
{
    m_flags[id] = open;
}

std::string SectionMemory::text() const
{
    std::string out;
    for (auto [id, open] : m_flags)
        out += fmt::format("0x{:08X}={}\n", id, open ? "true" : "false");
    return out;
}

void SectionMemory::read_line(std::string_view line)
{
    auto eq = line.find('=');
    if (eq == std::string_view::npos || !line.starts_with("0x"))
        return;
    // The prefix puts the equals sign at 2 or later, so the subtraction cannot wrap. In
    // 0x0000001F=true it is at 10, which leaves the 8 digits 0000001F, read as 31.
    std::string_view number = line.substr(2, eq - 2);
    std::string_view value = line.substr(eq + 1);
    std::uint32_t id = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), id, 16);
    // The digits must be read to their end: 0x12G stops at the G, and a number over 32 bits sets
    // an error, so both lines are skipped.
    if (ec != std::errc {} || end != number.data() + number.size() || number.empty())
        return;
    // A flag that is neither word is left out, so the section shows its default.
    if (value == "true" || value == "false")
        m_flags[id] = value == "true";
}

SectionMemory& section_memory()
{
    static SectionMemory memory;
    return memory;
}

void install_section_memory()
{
    ImGuiSettingsHandler handler;
    handler.TypeName = SECTION_SETTINGS_TYPE;
    // The library looks a handler up by the hash of its type name, so name and hash must come from
    // the same text. A second install would add a second handler and write the entry twice.
    handler.TypeHash = ImHashStr(SECTION_SETTINGS_TYPE);
    handler.ReadOpenFn = open_entry;
    handler.ReadLineFn = read_entry_line;
    handler.WriteAllFn = write_entries;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

bool section_header(Shell& shell, const Palette& p, const SectionKey& key, std::string_view title, StartsOpen default_open)
{
    ImGuiID id = key_id(key);
    SectionMemory& memory = section_memory();
    bool open = memory.flag(id).value_or(default_open == StartsOpen::Yes);
    // The default is stored at first sight, without marking the settings dirty. From then on the
    // stored flag decides, and a changed default no longer affects this section.
    if (!memory.flag(id))
        memory.set_flag(id, open);
    Galley title_galley = label_galley(shell, title, FACE_BODY_BOLD, p[Role::Text]);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // The library's InvisibleButton does not accept a width of zero, and the space left can be
    // zero or less.
    float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    float height = title_galley.height + 20;
    IdScope id_scope(static_cast<int>(id));
    bool clicked = ImGui::InvisibleButton("##header", vec(width, height));
    float mid = pos.y + height / 2;
    Galley chevron = label_galley(shell, open ? "\u25be" : "\u25b8", FACE_LABEL, p[Role::Text]);
    paint_galley(shell, chevron, pos.x, mid - chevron.height / 2);
    paint_galley(shell, title_galley, pos.x + 14, mid - title_galley.height / 2);
    if (clicked) {
        // The local value stays as it was, so the chevron just painted and the body that follows
        // agree in this frame, and the change shows in the next.
        memory.set_flag(id, !open);
        ImGui::MarkIniSettingsDirty();
    }
    return open;
}

std::string_view dropdown_label(std::string_view current, std::span<const Choice> choices)
{
    for (auto const& choice : choices)
        if (choice.value == current)
            return choice.label;
    return choices.empty() ? std::string_view() : std::string_view(choices.front().label);
}

std::size_t dropdown_fit_chars(std::size_t label_chars, float label_width, float button_width)
{
    // The text starts 8 from the left edge and the chevron 21 from the right, so reserving 34
    // leaves a gap of 5 between them.
    float room = button_width - 34;
    if (label_width <= room)
        return label_chars;
    // Counts the characters as equally wide: 20 characters 200 wide on a button 134 wide have room
    // for 100, so 10 are kept. A button with no room gives the floor of 3, which can exceed a
    // short label's own count; dropdown_button then paints that label uncut.
    double share = label_width > 0 ? static_cast<double>(std::max(room, 0.0f)) / label_width : 0.0;
    auto n = static_cast<std::size_t>(std::floor(static_cast<double>(label_chars) * share));
    return std::max<std::size_t>(n, 3);
}

bool choice_dropdown(Shell& shell, const Palette& p, std::string_view id, std::string& current, std::span<const Choice> choices,
    float width, float height, TextFace face)
{
    // Hashed straight into the current container, without the name scope that key_id adds, so a
    // plain id and a keyed one with the same text are different popups.
    ImGuiID popup = ImGui::GetID(id.data(), id.data() + id.size());
    return dropdown_button(shell, p, popup, current, choices, width, height, face);
}

bool keyed_choice_dropdown(Shell& shell, const Palette& p, const SectionKey& key, std::string& current, std::span<const Choice> choices,
    float width, float height, TextFace face)
{
    return dropdown_button(shell, p, key_id(key), current, choices, width, height, face);
}

void let_presses_through_dropdowns(Rect area)
{
    // Needed in each frame the control is drawn, because the hook empties the list at every
    // NewFrame.
    press_through_for_this_context().areas.push_back(area);
}

}
