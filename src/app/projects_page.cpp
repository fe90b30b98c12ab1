/*
 * Draws the library page, in a dialog or on its own, and carries out what the writer asks of it. A
 * frame reloads the lists if the store has changed, draws the page while gathering clicks into
 * LibraryPageRequests, then acts on those requests. Creating, opening and importing follow one
 * path: save the open workspace, change the store, then rebuild the project views. Errors go to
 * state.action_error and leave the current views in place. The row and list measures must match
 * the drawing code, since the dialog's list box is sized from them.
 */
#include "app/projects_page.hpp"

#include "app/chrome.hpp"
#include "app/chrome_text.hpp"
#include "app/command_bar.hpp"
#include "app/shell_files.hpp"
#include "platform/file_dialog.hpp"
#include "store/library_session.hpp"
#include "store/project_files.hpp"
#include "store/recovery.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/text_field.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "workspace/save.hpp"

#include <algorithm>
#include <cmath>
#include <imgui.h>

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;

// Inner spaces stay: in "  My tale " the first kept character is at 2 and the last at 8, giving 7
// characters. Text of nothing but white space gives an empty string.
std::string trimmed(std::string_view text)
{
    const char* space = " \t\n\r\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

using ui::space;

// A framed box drawn behind content that is laid out first: the channel split puts the frame's
// fill under what follows.
class FrameBox {
public:
    FrameBox(const Palette& p, float margin, float radius, ui::Color32 fill)
        : m_palette(p), m_margin(margin), m_radius(radius), m_fill(fill)
    {
        m_list = ImGui::GetWindowDrawList();
        // ImGui does not nest channel splits on one draw list, so a FrameBox must close before
        // another opens in the same window.
        m_list->ChannelsSplit(2);
        m_list->ChannelsSetCurrent(1);
        m_start = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(m_start.x + margin, m_start.y + margin));
        ImGui::BeginGroup();
    }
    ~FrameBox()
    {
        ImGui::EndGroup();
        ImVec2 max = ImGui::GetItemRectMax();
        max = ImVec2(max.x + m_margin, max.y + m_margin);
        m_list->ChannelsSetCurrent(0);
        m_list->AddRectFilled(m_start, max, m_fill, m_radius);
        m_list->AddRect(m_start, max, m_palette[Role::Border], m_radius);
        m_list->ChannelsMerge();
        // Back to the frame's corner, where one item the size of the whole frame tells the layout
        // how much room to skip, margins included.
        ImGui::SetCursorScreenPos(m_start);
        ImGui::Dummy(ImVec2(max.x - m_start.x, max.y - m_start.y));
    }
    FrameBox(const FrameBox&) = delete;
    FrameBox& operator=(const FrameBox&) = delete;

private:
    const Palette& m_palette;
    float m_margin, m_radius;
    ui::Color32 m_fill;
    ImDrawList* m_list = nullptr;
    ImVec2 m_start;
};

void small_text(ui::Shell& shell, const Palette& p, std::string_view text, float wrap = 1e9f)
{
    ui::text_label(shell, text, ui::FACE_LABEL, p[Role::Muted], wrap);
}

void new_project_row(AppState& state, ui::Shell& shell, ui::FrameInput& input, float width, LibraryPageRequests& requests)
{
    const Palette& p = state.palette;
    ui::text_label(shell, "New project name", ui::FACE_ROW_TEXT, p[Role::Muted]);
    space(4);
    ImGui::SetNextItemWidth(width - 220);
    {
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_FramePadding, ImVec2(10, 8)).push(ImGuiStyleVar_FrameBorderSize, 1.0f);
        ui::TextFieldOptions options;
        options.hint = "Give your next story a name\xE2\x80\xA6";
        options.rules.max_chars = TITLE_FIELD_MAX_CHARS;
        (void)ui::text_field(shell, "##new-project-name", state.new_project_name, options);
        limit_chars(state.new_project_name, TITLE_FIELD_MAX_CHARS);
        // IsItemDeactivated speaks of the last item, so this has to come before any other widget.
        // Enter is consumed only when the field has just lost focus; a name that cannot be used
        // may still be requested here, and create_project turns it down.
        if (ImGui::IsItemDeactivated() && ui::consume_enter_key(input))
            requests.create = true;
    }
    ImGui::SameLine(0, 12);
    // Asked after the field has run, so a name typed this frame enables the button at once.
    bool can_create = ui::can_create_project(state.new_project_name);
    ui::IdScope id_scope("create-project");
    ui::EnabledArea area(can_create);
    if (ui::secondary_icon_button(shell, p, "plus", "Create project").clicked && can_create)
        requests.create = true;
}

constexpr ui::TextFace NAME_FACE { ui::FAMILY_SERIF_BOLD, 16 }, SUBTITLE_FACE { ui::FAMILY_PROPORTIONAL, 11.5f };
constexpr float ROW_MARGIN = 12, ICON_TILE = 36, OPEN_RAISE = 2, ROW_GAP = 4;
// Of the room left for the name, the share its end may take when the name is cut in its middle.
constexpr float NAME_END_SHARE = 0.4f;

float open_button_width(ui::Shell& shell, const Palette& p)
{
    return text_galley(shell, "Open", ui::FACE_BODY, 0).width + 2 * ui::framed_button_look(ui::FramedButton::Colored, p, true).padding->first;
}

// The height inside a row's frame: the tallest of the icon tile, the name over its subtitle and the
// Open button, which stands 2 points above the row's top. Every row is this high, so that a list
// box can hold a whole number of them.
float project_row_content_height(ui::Shell& shell)
{
    float texts = text_galley(shell, "Ag", NAME_FACE, 0).height + ImGui::GetStyle().ItemSpacing.y
        + text_galley(shell, "Ag", SUBTITLE_FACE, 0).height;
    // A 40-point button raised by 2 needs 38, so a row's content is never lower than 38 points and
    // the 36-point tile alone never sets the height.
    float open = std::max(40.0f, text_galley(shell, "Open", ui::FACE_BODY, 0).height + 12) - OPEN_RAISE;
    return std::max({ ICON_TILE, texts, open });
}

void project_row(AppState& state, ui::Shell& shell, const store::ProjectSummary& summary, const std::optional<std::string>& open_id,
    float width, LibraryPageRequests& requests)
{
    const Palette& p = state.palette;
    bool is_open = open_id && *open_id == summary.id;
    // Declared first so that it closes last, once the id scope has ended; its group then holds
    // everything the row drew.
    FrameBox frame(p, ROW_MARGIN, 10, p[Role::Surface]);
    ImVec2 start = ImGui::GetCursorScreenPos();
    float height = project_row_content_height(shell);
    // The icon tile: the 22-point icon with 7 points of tile around it.
    ImGui::GetWindowDrawList()->AddRectFilled(start, ImVec2(start.x + ICON_TILE, start.y + ICON_TILE), p[Role::AccentSoft], 9);
    ui::paint_icon(shell, "notes", { start.x + 7, start.y + 7, start.x + 29, start.y + 29 }, p[Role::Accent]);
    ImGui::Dummy(ImVec2(ICON_TILE, ICON_TILE));
    ImGui::SameLine(0, 6);
    float open_width = open_button_width(shell, p);
    {
        // The texts keep 12 points clear of the Open button. A long name is cut in its middle, so
        // that copies of one project (" (copy)", " (copy 2)") still read apart, and shows whole as
        // the hover text.
        float room = std::max(width - 30 - open_width - 12 - (ICON_TILE + 6), 1.0f);
        // With a width of 600 and an 80-point button, room is 436: the texts may run from 42 to
        // 478 and the button starts at 490.
        ui::GroupScope column;
        std::string name = project_row_name(summary);
        std::string shown = ui::fit_with_middle_ellipsis(shell, name, NAME_FACE, room, NAME_END_SHARE);
        ui::Rect name_rect = ui::text_label(shell, shown, NAME_FACE, p[Role::Text]);
        // The hover test must come before the subtitle, which would become the last item.
        if (shown != name && ImGui::IsItemHovered())
            ui::tooltip(shell, name_rect, name);
        ui::text_label(shell, ui::fit_with_ellipsis(shell, project_row_subtitle(summary, open_id), SUBTITLE_FACE, room), SUBTITLE_FACE,
            p[Role::Muted]);
    }
    ImGui::SameLine(0, 0);
    ImGui::SetCursorScreenPos(ImVec2(start.x + width - 30 - open_width, start.y - OPEN_RAISE));
    // The rows' buttons share one label, so the project id keeps their ImGui ids apart.
    ui::IdScope id_scope(summary.id.c_str());
    {
        ui::EnabledArea area(!is_open);
        // The click is noted, not acted on: opening a project resets the views, which must wait
        // until the page is drawn.
        if (ui::colored_text_button(shell, p, "Open", 40).clicked && !is_open)
            requests.open = summary.id;
    }
    // A zero-width item at the right edge stretches the group to the row's full width and height,
    // which is what the frame measures.
    ImGui::SetCursorScreenPos(ImVec2(start.x + width - 30, start.y));
    ImGui::Dummy(ImVec2(0, height));
}

// From one row's top to the next one's: the framed row and the space after it, with the item
// spacing after each.
float project_row_pitch(ui::Shell& shell)
{
    // With a content height of 40 and an item spacing of 8, the pitch is 40 + 24 + 8 + 4 + 8 = 84.
    float spacing = ImGui::GetStyle().ItemSpacing.y;
    return project_row_content_height(shell) + 2 * ROW_MARGIN + spacing + ROW_GAP + spacing;
}

// The dialog's list box: as many whole rows as fit in `most` (at least one), the list scrolling
// for the rest; the box ends after its last row's space, so scrolled to either end it shows whole
// rows too.
float project_list_box_height(float pitch, float spacing, std::size_t rows, float most)
{
    // The empty box takes 110 points, shrinking with the room down to 64 at the least.
    if (rows == 0)
        return std::min(110.0f, std::max(most, 64.0f));
    // The last row's trailing item spacing is not part of the box, so it is added to `most` before
    // dividing and taken off the result. With pitch 84, spacing 8 and most 300, floor(308 / 84) is
    // 3: ten rows get 3 * 84 - 8 = 244 points, two rows get 160.
    float whole = std::max(std::floor((most + spacing) / pitch), 1.0f);
    return std::min(static_cast<float>(rows), whole) * pitch - spacing;
}

void empty_state(ui::Shell& shell, const Palette& p, float width)
{
    space(24);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ui::paint_icon(shell, "library", { pos.x + width / 2 - 18, pos.y, pos.x + width / 2 + 18, pos.y + 36 }, p[Role::Border]);
    ImGui::Dummy(ImVec2(width, 40));
    for (const char* line : { "Your stories will live here.", "Create a project to open your writing studio." }) {
        auto galley = text_galley(shell, line, ui::FACE_LABEL, p[Role::Muted]);
        ImVec2 at = ImGui::GetCursorScreenPos();
        paint_galley(shell, galley, at.x + (width - galley.width) / 2, at.y);
        ImGui::Dummy(ImVec2(width, galley.height));
    }
}

void project_list(AppState& state, ui::Shell& shell, const std::optional<std::string>& open_id, float width, LibraryPageRequests& requests)
{
    for (const auto& summary : state.project_list) {
        project_row(state, shell, summary, open_id, width, requests);
        space(4);
    }
    if (state.project_list.empty())
        empty_state(shell, state.palette, width);
}

void list_heading(AppState& state, ui::Shell& shell, float width)
{
    const Palette& p = state.palette;
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ui::Rect heading = ui::text_label(shell, "On this device", { ui::FAMILY_SERIF, 19 }, p[Role::Text]);
    auto count = text_galley(shell, project_count_text(state.project_list.size()), ui::FACE_LABEL, p[Role::Muted]);
    paint_galley(shell, count, pos.x + width - count.width, (heading.min_y + heading.max_y - count.height) / 2);
}

void privacy_note(ui::Shell& shell, const Palette& p)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    auto note = text_galley(shell, "Private by default. Your writing saves on this device.", ui::FACE_LABEL, p[Role::Muted]);
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(pos.x + 5, pos.y + note.height / 2), 3.5f, p[Role::Accent]);
    paint_galley(shell, note, pos.x + 14, pos.y);
    ImGui::Dummy(ImVec2(14 + note.width, note.height));
}

// The tallest the dialog's list box may be: 300 points, less what the dialog would otherwise
// reach past the window's height (the dialog stands centred in the window, so a box that keeps it
// inside keeps every row in view).
float list_box_most(ui::Shell& shell)
{
    constexpr float MOST = 300, EDGE = 12;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Read where the box is about to start, so this must be called right before the box is drawn.
    float above = ImGui::GetCursorScreenPos().y - ImGui::GetWindowPos().y;
    // What follows the box: 14 points of space, the import button, 8 points of space, the privacy
    // note and the dialog's bottom margin.
    float note = text_galley(shell, "Ag", ui::FACE_LABEL, 0).height;
    // These sizes repeat the spacings and the button height draw_library_start_page uses after the
    // list; a change there needs the same change here.
    float below = style.ItemSpacing.y + 14 + style.ItemSpacing.y + std::max(40.0f, text_galley(shell, "Ag", ui::FACE_BODY, 0).height + 12)
        + style.ItemSpacing.y + 8 + style.ItemSpacing.y + note + style.WindowPadding.y;
    // With 700 points of window, 260 above and 130 below, the box may take 700 - 24 - 260 - 130 =
    // 286. A tall window stops at 300 and a very low one at 0, where project_list_box_height still
    // keeps one row.
    return std::clamp(shell.inner_height() - 2 * EDGE - above - below, 0.0f, MOST);
}

LibraryPageRequests draw_library_start_page(AppState& state, ui::Shell& shell, ui::FrameInput& input, float width, bool as_dialog)
{
    const Palette& p = state.palette;
    LibraryPageRequests requests;
    std::optional<std::string> open_id;
    if (state.store && state.store->project)
        open_id = state.store->project->id;
    ui::GroupScope page;
    if (!as_dialog)
        space(56);
    ui::eyebrow_label(shell, p, "YOUR SPACE TO CREATE");
    space(4);
    ui::text_label(shell, library_page_title(open_id.has_value()), { ui::FAMILY_SERIF, as_dialog ? 28.0f : 38.0f }, p[Role::Text], width);
    small_text(shell, p, "Start something new, or pick up where you left off.");
    space(18);
    {
        FrameBox frame(p, 18, 10, p[Role::Surface]);
        new_project_row(state, shell, input, width - 38, requests);
        // Stretches the frame to its full width: width - 38 inside plus two 18-point margins, 2
        // points short of the page.
        ImGui::Dummy(ImVec2(width - 38, 0));
    }
    space(20);
    list_heading(state, shell, width);
    space(6);
    if (as_dialog) {
        float box = project_list_box_height(project_row_pitch(shell), ImGui::GetStyle().ItemSpacing.y, state.project_list.size(),
            list_box_most(shell));
        ImGui::BeginChild("##project-list", ImVec2(width, box), false);
        project_list(state, shell, open_id, width - 12, requests);
        ImGui::EndChild();
    } else {
        project_list(state, shell, open_id, width, requests);
    }
    space(14);
    if (ui::colored_text_button(shell, p, "Import project as a separate copy\xE2\x80\xA6", 40).clicked)
        requests.import = true;
    space(8);
    privacy_note(shell, p);
    ImGui::Dummy(ImVec2(width, 0));
    return requests;
}

// The store is used unchecked, so callers test state.store first.
void save_open_workspace(AppState& state)
{
    if (state.views.workspace)
        workspace::save_workspace(*state.views.workspace, *state.store);
}

void project_opened(AppState& state)
{
    state.dialog.reset();
    reset_project_views(state);
}

void create_project(AppState& state)
{
    if (!ui::can_create_project(state.new_project_name) || !state.store)
        return;
    std::string name = trimmed(state.new_project_name);
    // Saved first, because project_opened throws the current workspace away.
    save_open_workspace(state);
    if (auto created = store::create_and_open_project(*state.store, name); !created) {
        state.action_error = created.error().to_string();
        return;
    }
    state.new_project_name.clear();
    project_opened(state);
}

void open_listed_project(AppState& state, const std::string& id)
{
    if (!state.store)
        return;
    save_open_workspace(state);
    if (auto opened = store::open_project(*state.store, id); !opened) {
        state.action_error = opened.error().to_string();
        return;
    }
    project_opened(state);
}

void import_chosen_file(AppState& state)
{
    platform::FileDialogRequest request { .kind = platform::FileDialogKind::Open, .filter_name = std::string(IMPORT_FILTER_NAME),
        .extensions = { "json" }, .suggested_name = {} };
    auto chosen = platform::choose_file(request);
    if (!chosen)
        return;
    auto bytes = read_import_file(*chosen);
    if (!bytes) {
        state.action_error = bytes.error();
        return;
    }
    import_into_library(state, *bytes);
}

}

void reload_library_lists(AppState& state)
{
    if (!state.store)
        return;
    auto& key = state.lists_key;
    const auto& store = *state.store;
    if (key.loaded && key.change_count == store.change_count && key.revision == store.revision)
        return;
    // The key is set before reading, so a failing list is not read again on each frame; it waits
    // for a store change or reset_project_views.
    key = { true, store.change_count, store.revision };
    if (auto projects = store::list_projects(store))
        state.project_list = std::move(*projects);
    else
        state.action_error = projects.error().to_string();
    auto copies = store::list_recovery_copies(store);
    // A failed read empties the recovery list without an error, while a failed project read above
    // keeps the old list.
    state.recovery_list = copies ? std::move(*copies) : std::vector<store::RecoveryCopy> {};
}

void reset_project_views(AppState& state)
{
    // Forces the next reload even if the store's counters happen to match.
    state.lists_key.loaded = false;
    // Replacing the whole value also drops the title draft and the cached progress, which belong
    // to the previous project. Without an open project no workspace is made.
    state.views = ProjectViews {};
    if (state.store && state.store->project)
        state.views.workspace = workspace::new_workspace(*state.store);
}

void import_into_library(AppState& state, std::string_view bytes)
{
    if (!state.store)
        return;
    save_open_workspace(state);
    auto notes = store::import_backup_and_open(*state.store, bytes);
    if (!notes) {
        state.action_error = notes.error().to_string();
        return;
    }
    project_opened(state);
    state.notice = Notice { import_notice_text(*notes), std::chrono::steady_clock::now() };
}

void carry_out_library_requests(AppState& state, const LibraryPageRequests& requests)
{
    // The requests are tested separately, in this order; if several were set, each would act on
    // whatever project the one before left open.
    if (requests.create)
        create_project(state);
    if (requests.open)
        open_listed_project(state, *requests.open);
    if (requests.import)
        import_chosen_file(state);
}

void draw_projects_page(AppState& state, ui::Shell& shell, ui::FrameInput& input, float width, ProjectsPageIn where)
{
    reload_library_lists(state);
    auto requests = draw_library_start_page(state, shell, input, width, where == ProjectsPageIn::Dialog);
    // A change made by a request reaches the lists on the next call, through reload_library_lists.
    carry_out_library_requests(state, requests);
}

}
