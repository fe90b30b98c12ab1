/*
 * Draws the settings page section by section with controls that write straight into the state's
 * settings, and gathers in one result what is left to do once the frame is drawn. A page context
 * carries the state, the shell, the palette and that result through the sections.
 * finish_settings_page then turns the result into a save, a change of dialog or an import.
 * Removing the meaning pack runs beside this as a retry loop: the button starts it, and each later
 * drawing of the page makes one more try until the lock is taken or the tries run out.
 */
#include "app/settings_page.hpp"

#include "app/credits.hpp"
#include "app/frame.hpp"
#include "app/pack_controls.hpp"
#include "app/update_row.hpp"
#include "app/startup.hpp"
#include "platform/clock.hpp"
#include "store/legacy_import.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/sections.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"

#include <array>
#include <fmt/format.h>
#include <imgui.h>
#include <system_error>

namespace mirefold::app {

void restore_default_settings(Settings& settings, SettingsPageResult& result)
{
    settings = default_settings();
    // Set without comparing, so a click leads to a save even when every field already held its
    // default.
    result.changed = true;
}

bool settings_page_opened(SettingsPageMemory& memory, std::uint64_t frame)
{
    // A gap in the frame numbers means the page was away: after frame 10, frame 11 continues the
    // same visit and frame 12 counts as a new opening. The test has to come before the new number
    // is stored.
    bool opened = !memory.last_frame || frame > *memory.last_frame + 1;
    memory.last_frame = frame;
    return opened;
}

void finish_settings_page(AppState& state, const SettingsPageResult& result, const SettingsSaver& save)
{
    if (result.changed)
        save(state);
    if (result.open_projects)
        state.dialog = dialog::ProjectsPage {};
    // Without an open store there is nothing to bring projects into, so the request is dropped.
    if (result.bring_over && state.store) {
        bring_over_on_request(state, store::find_legacy_browser_data());
        // Probed again because the data section shows its button only while a profile is held
        // here, and the page's own probe runs only on opening.
        state.settings_page.legacy_profile = store::find_legacy_browser_data();
    }
}

namespace {

// The meaning-search caches of every project; what cannot be deleted stays.
void remove_meaning_caches(const std::filesystem::path& library)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(library / "meaning", error);
    // A missing or unreadable folder is reported in the error code instead of being thrown, and
    // leaves nothing to delete.
    if (error)
        return;
    for (const auto& entry : entries) {
        // A separate code for each file, never looked at, so one file that cannot be deleted does
        // not end the loop. Subfolders are not entered.
        std::error_code ignored;
        if (entry.path().extension() == ".bin")
            std::filesystem::remove(entry.path(), ignored);
    }
}

}

void begin_meaning_pack_removal(AppState& state)
{
    // This only raises the download's flag; nothing here waits for the download to end.
    if (state.passage_finder.download)
        state.passage_finder.download->cancel->store(true);
    // Filled up again on every request, so a second click while a removal is pending restarts the
    // count. The count lives in the state, which is how the next drawing of the page picks the
    // removal up; the answer of the first try can therefore be dropped.
    state.settings_page.removal_tries_left = MEANING_REMOVAL_TRIES;
    (void)continue_meaning_pack_removal(state);
}

bool continue_meaning_pack_removal(AppState& state)
{
    int& tries = state.settings_page.removal_tries_left;
    // Zero means that no removal is pending, the usual case, since the page calls this in every
    // frame it draws.
    if (tries <= 0)
        return false;
    // Counted before the lock is tried. Of 20 tries the first uses up one and leaves 19 for later
    // frames; the one that brings the count to 0 and still fails leaves the message and asks for
    // no further frame.
    --tries;
    std::unique_lock held(state.passage_finder_slot->mutex, std::try_to_lock);
    if (!held.owns_lock()) {
        if (tries == 0)
            state.passage_finder.error_text = std::string(MEANING_SEARCH_READING);
        return tries > 0;
    }
    // Success ends the countdown, otherwise the following frames would remove the pack again.
    tries = 0;
    auto& slot = state.passage_finder;
    // Dropped under the lock and before the pack is removed, so the shared slot no longer holds a
    // finder for files that are going away.
    state.passage_finder_slot->finder.reset();
    models::remove_pack(slot.installed);
    slot.error_text.clear();
    // Asked anew after the removal, together with the time of the reading, so the controls drawn
    // next go by the present state of the pack and not by the earlier one.
    slot.install_status = models::pack_install_status(slot.installed);
    slot.status_read_at = platform::monotonic_millis();
    // Released before the caches are cleared: that step walks a folder and does not touch the
    // finder, so holding on would only keep readers out for longer.
    held.unlock();
    remove_meaning_caches(state.data_dir / "library");
    return false;
}

std::string about_line()
{
    return fmt::format("Mirefold {} (preview edition)", APP_VERSION);
}

namespace {

using Role = ui::PaletteRole;


using ui::space;

// What the sections share while one frame is drawn. It is built anew for each frame, so the result
// starts empty every time.
struct PageContext {
    AppState& state;
    ui::Shell& shell;
    // Refers to the local copy in draw_settings_page, which has to outlive the context.
    const Palette& palette;
    SettingsPageResult result;
    // Stays true until some heading is drawn; which one that is varies, as the projects section
    // can be left out.
    bool first_heading = true;
};

void settings_heading(PageContext& page, std::string_view text)
{
    const Palette& p = page.palette;
    if (page.first_heading) {
        space(4);
        page.first_heading = false;
    } else {
        space(14);
        ImVec2 at = ImGui::GetCursorScreenPos();
        float width = ImGui::GetContentRegionAvail().x;
        // Drawing on the window's list does not move the cursor, so the space(1) below makes room
        // for the line itself. The three calls ask for 14 + 1 + 17 = 32 points between sections.
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + width, at.y + 1), p[Role::Border]);
        space(1);
        space(17);
    }
    ui::text_label(page.shell, text, ui::FACE_SMALL_HEADING, p[Role::Muted]);
    space(9);
}

// A title and description at the left, the control at the right of the row.
template<class Control>
void settings_control_row(PageContext& page, std::string_view title, std::string_view description, Control&& control)
{
    const Palette& p = page.palette;
    float avail = ImGui::GetContentRegionAvail().x;
    // Taken before the title is drawn, because the control is placed from the top of the row and
    // not from where the text ends.
    ImVec2 start = ImGui::GetCursorScreenPos();
    ui::GroupScope row;
    ui::draw_title_with_subtitle(page.shell, p, title, description, avail - SETTINGS_CONTROL_COLUMN);
    ImGui::SameLine(0, 0);
    // The text was given the width without the control column; the control starts 10 points inside
    // that column, which keeps the two apart.
    ImGui::SetCursorScreenPos(ImVec2(start.x + avail - SETTINGS_CONTROL_COLUMN + 10, start.y));
    ui::GroupScope right;
    control();
}

bool toggle(PageContext& page, bool& flag, std::string_view title, std::string_view description)
{
    bool flipped = ui::settings_toggle_row(page.shell, page.palette, flag, title, description);
    // Adds to what earlier rows reported. A plain assignment would let the next untouched row wipe
    // out a change made in the same frame.
    page.result.changed |= flipped;
    return flipped;
}

void small_note(PageContext& page, std::string_view text)
{
    ui::text_label(page.shell, text, ui::FACE_LABEL, page.palette[Role::Muted], ImGui::GetContentRegionAvail().x);
}

void projects_section(PageContext& page)
{
    // With no project open the section is skipped, and Appearance then gets the spacing of the
    // first heading.
    if (!has_open_project(page.state))
        return;
    settings_heading(page, "Projects");
    settings_control_row(page, "Project library", "Open, create or import a project.", [&] {
        if (ui::icon_text_button(page.shell, page.palette, "library", "Open projects").clicked)
            page.result.open_projects = true;
    });
}

void ui_layout_chooser(PageContext& page)
{
    Settings& s = page.state.settings;
    const Palette& p = page.palette;
    // The switch works on this copy, where on means Mirefold; the setting is written back below
    // only when the switch reports a change.
    bool mirefold = s.ui_layout == UiLayout::Mirefold;
    ui::text_label(page.shell, "Classical", ui::FACE_LABEL, mirefold ? p[Role::Muted] : p[Role::Text]);
    ImGui::SameLine(0, 4);
    ui::Response flipped = ui::toggle_switch(page.shell, p, mirefold);
    if (flipped.hovered)
        ui::tooltip(page.shell, flipped.rect, "UI layout");
    ImGui::SameLine(0, 4);
    ui::text_label(page.shell, "Mirefold", ui::FACE_LABEL, mirefold ? p[Role::Text] : p[Role::Muted]);
    if (flipped.changed) {
        s.ui_layout = mirefold ? UiLayout::Mirefold : UiLayout::Classical;
        page.result.changed = true;
    }
}

void appearance_section(PageContext& page)
{
    settings_heading(page, "Appearance");
    Settings& s = page.state.settings;
    const std::array<ui::SegmentOption, 2> themes { ui::SegmentOption { "light", "Light" }, ui::SegmentOption { "dark", "Dark" } };
    // The row works on text keys, so the theme goes out as a key and is read back from it. Only
    // "dark" gives the dark theme; any other key gives the light one.
    std::string theme = s.theme == Theme::Dark ? "dark" : "light";
    if (ui::settings_row_frame(page.shell, page.palette, theme, themes)) {
        s.theme = theme == "dark" ? Theme::Dark : Theme::Light;
        page.result.changed = true;
    }
    space(14);
    settings_control_row(page, "UI layout", "Top bars, or a full-height page with side tools.", [&] { ui_layout_chooser(page); });
    space(4);
}

void writing_section(PageContext& page)
{
    settings_heading(page, "Writing");
    Settings& s = page.state.settings;
    toggle(page, s.smart_typography, "Smart typography", "Curly quotes and dashes as you type.");
    toggle(page, s.spellcheck, "Spellcheck", "Underlines words the dictionary doesn't know; right-click one for spellings.");
    // Reads the flag the row above may just have flipped, so the language row appears or goes
    // within the same frame.
    if (s.spellcheck) {
        space(4);
        const std::array<ui::SegmentOption, 2> languages { ui::SegmentOption { "en-GB", "English (UK)" },
            ui::SegmentOption { "en-US", "English (US)" } };
        // This may be the system's language when the writer has chosen none. It is stored only
        // after a pick in the row, so merely showing the page does not turn the system's language
        // into a choice.
        std::string language = effective_spelling_language(s);
        if (ui::settings_row_frame(page.shell, page.palette, language, languages)) {
            s.spelling_language = language;
            page.result.changed = true;
        }
        space(4);
    }
    toggle(page, s.plain_paste, "Paste as plain text", "Drop formatting from pasted text.");
    toggle(page, s.focus_paragraph, "Focus paragraph", "Dim everything except the paragraph you're writing.");
    toggle(page, s.typewriter, "Typewriter scrolling", "Keep the line you're typing in the middle of the screen.");
}

void page_size_chooser(PageContext& page)
{
    Settings& s = page.state.settings;
    const std::array<ui::Choice, 2> sizes { ui::Choice { "a4", "A4" }, ui::Choice { "letter", "Letter" } };
    // Handled like the theme: the size travels as a key, and every key but "letter" reads back as
    // A4.
    std::string current = s.page_size == PageSize::Letter ? "letter" : "a4";
    if (ui::keyed_choice_dropdown(page.shell, page.palette, ui::SectionKey { "page-size", {} }, current, sizes, 110, 36, ui::FACE_BODY)) {
        s.page_size = current == "letter" ? PageSize::Letter : PageSize::A4;
        page.result.changed = true;
    }
}

void pages_section(PageContext& page)
{
    settings_heading(page, "Pages");
    toggle(page, page.state.settings.page_view, "Page view", "Show approximate page breaks while you write.");
    space(7);
    settings_control_row(page, "Page size", "", [&] { page_size_chooser(page); });
    space(7);
}

void meaning_search_controls(PageContext& page)
{
    AppState& state = page.state;
    // The note does not end the function: the pack can still be fetched or removed while the
    // helper is off.
    if (!state.settings.research_helper) {
        space(2);
        small_note(page, "Turn on Research helper to use it.");
    }
    auto& slot = state.passage_finder;
    bool pack_ready = slot.install_status.complete && !slot.download;
    // When finder paths are set, the controls give way to the note below, unless a complete pack
    // is installed with no download running; then they stay, so that pack can still be removed.
    if (!state.passage_finder_paths || pack_ready) {
        PackAction action = draw_download_controls(page.shell, page.palette, slot, "meaning search", "Ready for your next Research question.");
        // Remove is taken out here because it may need several frames to get the finder's lock.
        // That is why the operations passed below leave their second entry empty.
        if (action == PackAction::Remove)
            begin_meaning_pack_removal(state);
        else
            apply_pack_action(slot, action, { [](models::PackSlot& s) { models::start_pack_download(s, ui::wake_window_thread); }, {} });
    } else {
        space(2);
        small_note(page, "Using the development copy named by MRF_PASSAGE_DIR.");
        space(6);
    }
}

void helpers_section(PageContext& page)
{
    settings_heading(page, "Helpers");
    Settings& s = page.state.settings;
    toggle(page, s.research_helper, "Research helper", "Continuity and word research, run entirely on this device.");
    toggle(page, s.continuity_pack, "Continuity pack (preview)",
        "More continuity checks, such as changed eye colours, wrong weekdays and lost things used again.");
    if (s.continuity_pack) {
        auto& pack = page.state.continuity_pack;
        PackAction action = draw_download_controls(page.shell, page.palette, pack.slot, "continuity pack", "Ready for the next continuity check.");
        // Here Remove takes the same way as the other actions, with no lock to retry for.
        apply_pack_action(pack.slot, action, continuity_pack_operations(pack, ui::wake_window_thread));
    }
    toggle(page, s.meaning_search, "Meaning search (preview)",
        "Finds the passages closest in meaning to a Research question and shows them as quotes.");
    if (s.meaning_search)
        meaning_search_controls(page);
}

void data_section(PageContext& page)
{
    settings_heading(page, "Your data");
    small_note(page, "Everything you write stays on this device; Export & recovery in a project saves a backup file.");
    space(6);
    small_note(page, "Library folder: " + (page.state.data_dir / "library").string());
    // What follows is only the offer to bring projects over, so with no earlier data found the
    // section ends here.
    if (!page.state.settings_page.legacy_profile)
        return;
    space(10);
    ui::Response bring = ui::colored_text_button(page.shell, page.palette, "Bring over projects from the previous version", 40);
    if (bring.hovered)
        ui::tooltip(page.shell, bring.rect, "Copies any projects the library does not have yet. The previous version's files are not changed.");
    if (bring.clicked)
        page.result.bring_over = true;
}

void about_section(PageContext& page)
{
    settings_heading(page, "About");
    ui::text_label(page.shell, about_line(), ui::FACE_BODY, page.palette[Role::Text]);
    space(8);
    credits_section(page.shell, page.palette);
    space(12);
}

void settings_bottom(PageContext& page)
{
    space(12);
    // The sections above were already drawn with the old values; the defaults show from the next
    // frame on.
    if (ui::colored_text_button(page.shell, page.palette, "Restore default settings", 44).clicked)
        restore_default_settings(page.state.settings, page.result);
    space(4);
}

}

SettingsPageResult draw_settings_page(AppState& state, ui::Shell& shell)
{
    if (settings_page_opened(state.settings_page, shell.frame_count()))
        state.settings_page.legacy_profile = store::find_legacy_browser_data();
    // Runs ahead of the sections, so a removal that succeeds now already shows in this frame's
    // controls. While tries are left another frame is requested, as an idle window might otherwise
    // not draw the page again and the removal would stay pending.
    if (continue_meaning_pack_removal(state))
        shell.request_repaint();
    // A copy, so the whole page keeps one set of colours even if the state's palette is replaced
    // while it is being drawn.
    Palette palette = state.palette;
    PageContext page { state, shell, palette, {}, true };
    projects_section(page);
    appearance_section(page);
    writing_section(page);
    pages_section(page);
    helpers_section(page);
    data_section(page);
    about_section(page);
    draw_update_row(state.update_state, shell, palette);
    settings_bottom(page);
    return page.result;
}

}
