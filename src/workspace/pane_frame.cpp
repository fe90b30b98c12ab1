/*
 * Draws the content of a pane: the title bar and editor of the active document, or an invitation
 * when no tab is active. The title bar is drawn from inside the editor's event handling through a
 * callback, which only records what happened; draw_pane_document acts on it after the editor is
 * done. Typed titles are kept apart from the stored title, so the field can hold text that is not
 * stored. The page jump lists pages and finds their blocks from the same set of page breaks.
 */
#include "workspace/pane_frame.hpp"

#include "core/case_map.hpp"
#include "core/lookup.hpp"
#include "editor/editor_frame.hpp"
#include "editor/session.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_fonts.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/sections.hpp"
#include "ui/text_field.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"
#include "workspace/display.hpp"
#include "workspace/pane_toolbar.hpp"
#include "workspace/save.hpp"
#include "workspace/tabs.hpp"
#include "workspace/tree_walks.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <imgui.h>
#include <utility>

namespace mirefold::workspace {

namespace {

using Role = ui::PaletteRole;

// Carries the title field's events out of the drawing callback. Both can be set in the same frame.
struct TitleBarOutcome {
    std::optional<std::string> changed;
    bool enter = false;
};

// True for an empty text too. The cast is needed because std::isspace is undefined for negative
// values other than EOF, which bytes above 0x7F can be as char.
bool blank(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// The folder line, the title field and the short rule under it.
TitleBarOutcome draw_document_title_bar(ui::Shell& shell, ui::FrameInput& input, const ui::Palette& p, float width,
    const std::string& folder, std::string text, bool integrated)
{
    TitleBarOutcome out;
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // The caption is centred in a line of fixed height, so the layout below does not depend on the
    // height of the text.
    auto line = ui::spaced_label_galley(shell, core::upper_case_full(folder), ui::FACE_CAPTION, p[Role::Muted], 1.4f);
    ui::paint_galley(shell, line, pos.x, pos.y + (15 - line.height) / 2);
    ImGui::Dummy(ImVec2(width, 15));
    ImGui::Dummy(ImVec2(0, integrated ? 8 : 20));
    float row_height = integrated ? 42 : 52;
    ImVec2 row = ImGui::GetCursorScreenPos();
    // Judged before the field is drawn, so that the fill lies under its text.
    bool focused = ImGui::GetActiveID() == ImGui::GetID("##document-title");
    bool hovered = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(row, ImVec2(row.x + width, row.y + row_height));
    if (focused || hovered)
        ImGui::GetWindowDrawList()->AddRectFilled(row, ImVec2(row.x + width, row.y + row_height),
            focused ? p[Role::AccentSoft] : ui::scale_color(p[Role::AccentSoft], 0.5f), 5);
    ImGui::SetCursorScreenPos(ImVec2(row.x + 6, row.y + 2));
    ImGui::SetNextItemWidth(width - 12);
    {
        float title_size = integrated ? 30 : 38;
        ui::GuiTextScope face({ ui::FAMILY_SERIF, title_size });
        ui::StyleColors colors;
        colors.push(ImGuiCol_FrameBg, 0).push(ImGuiCol_Text, p[Role::Text]).push(ImGuiCol_TextDisabled, p[Role::Muted]);
        // No inner margin: the text is centred in the row shrunk by 2 points above and below.
        ui::StyleVars vars;
        // Must come after the face is set, since it reads the current font size. In the integrated
        // layout the row leaves 42 - 4 = 38 points; a font size of 30 gives a padding of 4 above
        // and below. A larger font gets 0, not a negative padding.
        vars.push(ImGuiStyleVar_FramePadding, ImVec2(0, std::max(0.0f, (row_height - 4 - ImGui::GetFontSize()) / 2)));
        ui::TextFieldOptions options;
        options.hint = "Untitled document";
        options.rules.max_chars = DOCUMENT_TITLE_MAX_CHARS;
        if (ui::text_field(shell, "##document-title", text, options).changed) {
            // The limit counts characters while resize counts bytes, so the cut is converted to a
            // byte offset and does not split a multi-byte character.
            if (document::char_count(text) > DOCUMENT_TITLE_MAX_CHARS)
                text.resize(document::char_to_byte_offset(text, DOCUMENT_TITLE_MAX_CHARS));
            out.changed = text;
        }
    }
    // The Enter that ends the title is taken, so the document that gets the keyboard next does
    // not split a paragraph with it.
    if (ImGui::IsItemDeactivated() && ui::consume_enter_key(input))
        out.enter = true;
    // Continues from the row's fixed height, not from where the text field left the cursor.
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + row_height));
    ImGui::Dummy(ImVec2(0, integrated ? 12 : 22));
    ImVec2 rule = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddRectFilled(rule, ImVec2(rule.x + 38, rule.y + 2), ui::scale_color(p[Role::Accent], 0.6f));
    ImGui::Dummy(ImVec2(38, 2));
    return out;
}

// Centred under the text by the width the button took in the last frame; the frame after a change
// of width is drawn again so that it settles at once.
bool centred_create_button(ui::Shell& shell, const ui::Palette& p, float x, float width)
{
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    ImGuiID key = ImGui::GetID("create-document-width");
    // Nothing is stored on the first frame, so the button starts at the middle: 200 points in for
    // a width of 400. If it measures 160, the next frame starts it at 120, which is centred.
    float last = storage.GetFloat(key, 0);
    ImGui::SetCursorScreenPos(ImVec2(x + std::max((width - last) / 2, 0.0f), ImGui::GetCursorScreenPos().y));
    bool clicked = ui::secondary_icon_button(shell, p, "plus", "Create a document").clicked;
    float drawn = ImGui::GetItemRectSize().x;
    // Storing and repainting only on a difference lets the drawing settle; an unconditional
    // request would keep repainting forever.
    if (drawn != last) {
        storage.SetFloat(key, drawn);
        shell.request_repaint();
    }
    return clicked;
}

// The pane without a document: an invitation to pick one or start one.
void draw_empty_editor(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, const ui::Palette& p)
{
    ImGui::Dummy(ImVec2(0, 80));
    float width = ImGui::GetContentRegionAvail().x;
    auto big = ui::label_galley(shell, "Room for your next chapter.", { ui::FAMILY_SERIF, 24 }, p[Role::Text]);
    auto small = ui::label_galley(shell, "Choose a document in the binder, or start a new one.", ui::FACE_LABEL, p[Role::Muted]);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ui::paint_galley(shell, big, pos.x + (width - big.width) / 2, pos.y);
    ui::paint_galley(shell, small, pos.x + (width - small.width) / 2, pos.y + big.height + 6);
    // Reserves the space of both painted lines: 6 points between them and 8 below.
    ImGui::Dummy(ImVec2(width, big.height + small.height + 14));
    ImGui::Dummy(ImVec2(0, 8));
    if (centred_create_button(shell, p, pos.x, width))
        create_document(workspace, store);
}

}

// Gives an empty name when the file is not in the tree or its folder cannot be found. The root is
// answered directly from the project, before any search for the folder.
std::string document_folder_name(const core::Project& project, const std::string& file_id)
{
    auto place = find_parent_folder_id(project.tree, file_id);
    if (!place)
        return {};
    if (place->folder_id == project.tree.id)
        return project.tree.title;
    const core::Folder* folder = core::find_folder_node(project.tree, place->folder_id);
    return folder ? folder->title : std::string();
}

void edit_document_title(Workspace& workspace, store::LibraryStore& store, const std::string& file_id, const std::string& text)
{
    // Keeps the text exactly as typed, even when blank. draw_pane_document shows it in preference
    // to the stored title, so clearing the field does not bring the old title back while the user
    // is typing.
    workspace.title_edit = TitleEdit { file_id, text };
    // A blank text is not sent as a command, so the stored title keeps its last non-blank value.
    if (blank(text))
        return;
    // The key names the item, so edits of one document's title share a key and those of different
    // documents do not.
    core::UpdateFileMetadata update { file_id, text, std::nullopt, std::nullopt };
    (void)run_workspace_command(workspace, store, update, "title:" + file_id);
}

void create_document(Workspace& workspace, store::LibraryStore& store)
{
    if (!store.project)
        return;
    core::File file = core::new_file_node(std::string(UNTITLED_DOCUMENT));
    // The id is copied out before the file is moved into the command, because it is needed to open
    // the tab.
    std::string id = file.id;
    core::InsertItem insert { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(file)) };
    // The tab opens only when the insertion succeeded, so no tab refers to a document that was
    // never added.
    if (run_workspace_command(workspace, store, insert))
        open_document_tab(workspace, store, id);
}

// A break is the index of the block that starts a new page. With breaks at 4 and 9, block 3 is on
// page 1, block 4 on page 2 and block 12 on page 3. Without a focus, block 0 decides.
std::size_t caret_page(const std::vector<std::size_t>& breaks, const editor::Session& session)
{
    std::size_t block = session.focus ? session.focus->block : 0;
    return 1 + static_cast<std::size_t>(std::ranges::count_if(breaks, [&](std::size_t b) { return b <= block; }));
}

void jump_to_page(document::EditorDocument& document, editor::Session& session, const std::vector<std::size_t>& breaks, std::size_t page)
{
    // Page 1 has no break of its own, so page 2 maps to breaks[0]. With breaks at 4 and 9, page 3
    // starts at block 9. Testing page >= 2 first keeps the unsigned subtraction from wrapping;
    // pages 0, 1 and those past the end go to block 0.
    std::size_t target = page >= 2 && page - 2 < breaks.size() ? breaks[page - 2] : 0;
    auto takes_text = [&](std::size_t b) { return !document.blocks[b].units.empty(); };
    std::optional<std::size_t> found;
    // Looks for the first block with units from the target on, passing over blocks that have none,
    // so the caret may land after the page's first block.
    for (std::size_t b = target; b < document.blocks.size() && !found; ++b)
        if (takes_text(b))
            found = b;
    // Reached without a result only when nothing from the target to the end has units; it then
    // takes the first such block of the document.
    for (std::size_t b = 0; b < document.blocks.size() && !found; ++b)
        if (takes_text(b))
            found = b;
    // Unit 0 exists because the block found has units. If no block has any, the caret stays where
    // it is.
    if (found)
        editor::place_caret(session, *found, 0, core::CharIndex {}, core::CharIndex {});
}

void page_jump(ui::Shell& shell, document::EditorDocument& document, editor::Session& session, const ui::Palette& palette, const editor::EditorOptions& options,
    float leading_space)
{
    const std::vector<std::size_t> breaks = editor::compute_page_breaks(document, session, options.letter_page);
    std::size_t pages = breaks.size() + 1;
    // A document of one page has nowhere to jump, so nothing is drawn and the cursor does not
    // move.
    if (pages == 1)
        return;
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // Rounds the offset to 1/32 of a point: 10.33 * 32 = 330.56 becomes 331, which gives 10.34375.
    ImGui::SetCursorScreenPos(ImVec2(pos.x + std::round(leading_space * 32) / 32, pos.y));
    std::vector<ui::Choice> choices;
    for (const auto& page : collect_page_numbers(pages))
        choices.push_back({ page.value, page.label });
    // Serves as both input and output: the dropdown starts from the caret's page and leaves the
    // picked value in the same string.
    std::string current = std::to_string(caret_page(breaks, session));
    if (!ui::choice_dropdown(shell, palette, "page-jump", current, choices, PAGE_JUMP_WIDTH, PAGE_JUMP_HEIGHT, ui::FACE_SMALL))
        return;
    // A text that is no number leaves this at 0, which jump_to_page treats like the first page.
    std::size_t picked = 0;
    std::from_chars(current.data(), current.data() + current.size(), picked);
    jump_to_page(document, session, breaks, picked);
}

void draw_pane_document(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options)
{
    if (!store.project)
        return;
    if (!workspace.active_tab) {
        draw_empty_editor(workspace, store, shell, palette);
        return;
    }
    // A copy, because the calls below receive the workspace and may change its active tab, while
    // the title edit at the end must still go to the document drawn here.
    std::string file_id = *workspace.active_tab;
    std::string folder = document_folder_name(*store.project, file_id);
    const core::File* file = core::find_file_from_root(*store.project, file_id);
    // Text being typed for this same document wins over the stored title; a file that is not found
    // shows an empty field.
    std::string text = workspace.title_edit && workspace.title_edit->item_id == file_id ? workspace.title_edit->text
        : file                                                                        ? file->title
                                                                                      : std::string();
    if (!workspace.editor)
        return;
    // The classical layout formats from the pane's own header band; the other one from the rail.
    if (!options.full_page_layout)
        draw_pane_toolbar_row(workspace, shell, input, store, palette, options, true);
    // Checked again because the toolbar row gets the workspace in a form it can change, and the
    // editor is dereferenced next.
    if (!workspace.editor)
        return;
    TitleBarOutcome title;
    // The callback holds references to locals, title among them, and fills title while the editor
    // lays out its content.
    editor::handle_editor_events(shell, input, view, workspace.editor->document, workspace.editor->session, palette, options, [&](float width) {
        title = draw_document_title_bar(shell, input, palette, width, folder, text, options.full_page_layout);
    });
    // Takes the message out of the view as it is read, so one refusal is reported once and does
    // not overwrite a later error in the next frame.
    if (auto refused = std::exchange(view.refused, std::nullopt))
        workspace.error = std::move(refused);
    // The Enter was already consumed by the title bar, so moving the caret into the text does not
    // also split the first paragraph.
    if (title.enter && workspace.editor)
        editor::place_caret_at_start(workspace.editor->document, workspace.editor->session);
    // Applied last, so the project changes only after everything for this frame has been drawn
    // from it.
    if (title.changed)
        edit_document_title(workspace, store, file_id, *title.changed);
}

}
