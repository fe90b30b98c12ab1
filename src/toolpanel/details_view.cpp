/*
 * Draws the details tab: the focused document's fields first, then notes and page layout. It
 * redraws from the project on each call and never changes the project itself; edits are made on
 * copies and queued as actions for the caller. Choices and half-typed text that must outlast a
 * frame live in ToolsPanelState. The settle functions bring that state in line with the project
 * before the widgets read it.
 */
#include "toolpanel/document_details.hpp"
#include "toolpanel/framed_box.hpp"
#include "toolpanel/publication_notes.hpp"
#include "toolpanel/tool_fields.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/sections.hpp"
#include "ui/widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::toolpanel {

namespace {

using Role = ui::PaletteRole;


void field_label(ui::Shell& shell, const ui::Palette& p, std::string_view text, float width)
{
    wrapped(shell, text, ui::FACE_LABEL, p[Role::Text], width);
}

void document_details_section(ui::Shell& shell, const core::File& file, const ui::Palette& p, std::vector<ToolAction>& actions,
    ToolsPanelState& state, float width)
{
    wrapped(shell, file.title, ui::FACE_BODY_BOLD, p[Role::Text], width);
    // The fields edit this copy, since the file is const. Without an edit the copy is dropped, and
    // the next frame starts again from the stored values.
    core::Meta meta = file.meta;
    bool changed = false;
    field_label(shell, p, "Point of view", width);
    // The |= operator on bool does not short-circuit, so every field is drawn even after an
    // earlier one has changed.
    changed |= text_field(shell, "##meta-pov", meta.pov, width);
    field_label(shell, p, "Location", width);
    changed |= text_field(shell, "##meta-location", meta.location, width);
    field_label(shell, p, "Draft status", width);
    changed |= text_field(shell, "##meta-status", meta.status, width);
    field_label(shell, p, "Notes", width);
    changed |= multiline_field(shell, "##meta-notes", meta.notes, width, 4);
    if (changed)
        actions.push_back(metadata_action(file, meta));
    // Must run before the field below, which dereferences tags_buffer. It also compares the buffer
    // with the file's tags, so a queued tags edit has to reach the file before the next frame, or
    // the typed text is replaced by the stored tags.
    settle_tags_buffer(state, file);
    field_label(shell, p, "Tags (one per line)", width);
    if (multiline_field(shell, "##meta-tags", state.tags_buffer->second, width, 3))
        actions.push_back(tags_action(file, state.tags_buffer->second));
}

void document_details(ui::Shell& shell, float width, ToolsPanelState& state, const core::Project& project,
    const std::optional<std::string>& focused, const ui::Palette& p, std::vector<ToolAction>& actions)
{
    const core::File* file = details_document(project, focused);
    if (!file) {
        wrapped(shell, NO_DOCUMENT_DETAILS_TEXT, ui::FACE_LABEL, p[Role::Muted], width);
        return;
    }
    FramedBox box(width, 12, 4, 0, p[Role::Border]);
    document_details_section(shell, *file, p, actions, state, box.inner_width());
}

void listed_notes(ui::Shell& shell, const core::File& file, const ui::Palette& p, std::vector<ToolAction>& actions, float width)
{
    if (!file.notes)
        return;
    for (std::size_t i = 0; i < file.notes->size(); ++i) {
        const core::Note& note = (*file.notes)[i];
        wrapped(shell, note_label(note, i + 1), ui::FACE_LABEL, p[Role::Muted], width);
        // A per-frame copy for the widget; it is moved into the action on an edit and otherwise
        // discarded.
        std::string text = note.text;
        // Every note uses the label "##note-text", and ImGui tells widgets apart by id, so the
        // note's own id has to be in scope to keep the fields separate.
        ui::IdScope id_scope(note.id.c_str());
        if (multiline_field(shell, "##note-text", text, width, 3))
            actions.push_back(note_text_action(note, std::move(text)));
    }
}

void attach_part(ui::Shell& shell, ToolsPanelState& state, const core::Project& project, const core::File& file, const ui::Palette& p,
    std::vector<ToolAction>& actions, float width)
{
    static const std::vector<ui::Choice> kinds { { "footnote", "Footnote" }, { "endnote", "Endnote" } };
    field_label(shell, p, "Note document", width);
    const core::File* chosen = &file;
    // A new document makes the chosen passage out of date, so the choices are settled again at
    // once. The passage list and the notes below then follow the new document in this same frame.
    if (ui::choice_dropdown(shell, p, "note-file", state.note_file, note_file_choices(project), width, DROPDOWN_HEIGHT, ui::FACE_LABEL))
        chosen = settle_note_choices(state, project);
    field_label(shell, p, "Anchor passage", width);
    ui::choice_dropdown(shell, p, "note-block", state.note_block, note_block_choices(*chosen), width, DROPDOWN_HEIGHT, ui::FACE_LABEL);
    field_label(shell, p, "Note type", width);
    // The dropdown works on text keys while the state keeps a bool, so the value is converted on
    // the way in and, after a change, on the way out.
    std::string kind = state.endnote_selected ? "endnote" : "footnote";
    if (ui::choice_dropdown(shell, p, "note-kind", kind, kinds, width, DROPDOWN_HEIGHT, ui::FACE_LABEL))
        state.endnote_selected = kind == "endnote";
    field_label(shell, p, "New note body", width);
    multiline_field(shell, "##note-body", state.note_body, width, 3);
    {
        // The inner block limits the disabled look to the button; the notes listed after it stay
        // editable.
        ui::EnabledArea enabled(can_attach_note(state));
        if (ui::full_width_text_button(shell, p, "Attach note", width, ATTACH_NOTE_HEIGHT).clicked)
            attach_note(state, actions);
    }
    listed_notes(shell, *chosen, p, actions, width);
}

void layout_part(ui::Shell& shell, ToolsPanelState& state, const core::Project& project, std::uint64_t words, const ui::Palette& p,
    std::vector<ToolAction>& actions, float width)
{
    wrapped(shell, "Running text supports {project}, {section}, {author} and {page}.", ui::FACE_LABEL, p[Role::Muted], width);
    field_label(shell, p, "Page layout scope", width);
    ui::choice_dropdown(shell, p, "layout-target", state.layout_target, layout_target_choices(project), width, DROPDOWN_HEIGHT, ui::FACE_LABEL);
    // Read after the dropdown, so a newly picked scope shows its own layout in the same frame. The
    // untouched copy is kept to detect edits.
    const core::PublicationLayout shown = shown_layout(project, state.layout_target);
    core::PublicationLayout layout = shown;
    field_label(shell, p, "Author", width);
    text_field(shell, "##layout-author", layout.author, width);
    field_label(shell, p, "Header", width);
    text_field(shell, "##layout-header", layout.header, width);
    field_label(shell, p, "Footer", width);
    text_field(shell, "##layout-footer", layout.footer, width);
    ImGui::Checkbox("Suppress running text on first page", &layout.suppress_first);
    ImGui::Checkbox("Include note text in publication word count", &layout.include_notes);
    // Comparing whole layouts covers the checkboxes too, whose results are not kept, and queues
    // one action however many fields differ.
    if (layout != shown)
        actions.push_back(layout_action(state.layout_target, layout));
    wrapped(shell,
        fmt::format("Publication total: {} words. Daily writing progress continues to count prose only.",
            publication_total(project, words, layout.include_notes)),
        ui::FACE_LABEL, p[Role::Text], width);
}

void publication_notes(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    ui::heavy_heading_label(shell, p, "Publication notes & page layout", 14);
    wrapped(shell, "Attach a note at the end of a passage. The marker moves with the prose; note bodies remain separate.",
        ui::FACE_LABEL, p[Role::Muted], width);
    const core::Project& project = *store.project;
    // Settles the note document and passage before the dropdowns read them. With no document to
    // attach to, only the heading and the explanation appear.
    const core::File* file = settle_note_choices(state, project);
    if (!file)
        return;
    std::uint64_t words = cached_word_count(state, store);
    {
        FramedBox box(width, 12, 4, 0, p[Role::Border]);
        attach_part(shell, state, project, *file, p, actions, box.inner_width());
        layout_part(shell, state, project, words, p, actions, box.inner_width());
    }
    gap(8);
}

}

// store.project is dereferenced without a test, so a project must be open when this is called.
void draw_details_tab(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store,
    const std::optional<std::string>& focused, const ui::Palette& p, std::vector<ToolAction>& actions)
{
    document_details(shell, width, state, *store.project, focused, p, actions);
    gap(8);
    publication_notes(shell, width, state, store, p, actions);
}

}
