/*
 * Builds an export preview and makes files from it. refresh_export_preview stores a built document
 * together with the change counter, scope and order it was made with. The export and print
 * functions compare those with the present values and refuse a stale preview, then write from the
 * stored document, not from the live project. settle_export_options should come first, so that the
 * scope names something that exists.
 */
#include "toolpanel/export_tools.hpp"

#include "core/ids.hpp"
#include "export/docx.hpp"
#include "export/file_name.hpp"
#include "export/publication.hpp"
#include "export/scope.hpp"
#include "export/markdown.hpp"
#include "export/text.hpp"
#include "ui/formats.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>

namespace mirefold::toolpanel {

namespace {

// The first entry is also the fallback for an unknown key, so plain text must stay in front.
// "html" and "print" share an extension and differ in opening the file after saving.
constexpr std::array<ExportFormat, 5> FORMATS { {
    { "txt", "Plain text (.txt)", "Plain text", "txt", false },
    { "md", "Markdown (.md)", "Markdown", "md", false },
    { "html", "HTML (.html)", "HTML page", "html", false },
    { "docx", "Word document (.docx)", "Word document", "docx", false },
    { "print", "Print / Save as PDF (via HTML)", "HTML page", "html", true },
} };

// Visits a folder before its children, which keeps tree order. Depth is the number of dashes:
// children of the root come in at 1, their children at 2.
void push_scope_choices(const std::vector<core::ManuscriptNode>& children, std::size_t depth, std::vector<ui::Choice>& choices)
{
    std::string dashes;
    for (std::size_t i = 0; i < depth; ++i)
        dashes += "\u2014";
    for (const auto& child : children) {
        if (const auto* folder = std::get_if<core::Folder>(&child)) {
            choices.push_back({ folder->id, fmt::format("{} Folder: {}", dashes, folder->title) });
            push_scope_choices(folder->children, depth + 1, choices);
        } else if (const auto* file = std::get_if<core::File>(&child)) {
            choices.push_back({ file->id, fmt::format("{} Document: {}", dashes, file->title) });
        }
    }
}

// The first test also guarantees that the preview exists before it is dereferenced. The binder's
// sort matters only if the preview followed it: one built unsorted goes stale once the binder is
// sorted by title, while one with the option off does not.
bool strictly_current(const ToolsPanelState& state, std::uint64_t change_counter, bool binder_sorted_by_title)
{
    if (!preview_is_current(state, change_counter))
        return false;
    const ExportPreview& preview = *state.export_preview;
    return !preview.use_binder_order || preview.title_order == binder_sorted_by_title;
}

Result<std::string> write_format(const ToolsPanelState& state, const ExportFormat& format, const exporter::ExportDocument& document)
{
    if (format.key == "docx")
        return exporter::export_docx(document, core::now_iso_timestamp());
    // Testing the extension rather than the key catches both "html" and "print". Page boundaries
    // and preset are read from the state here, so changing them does not make a preview stale.
    if (format.extension == "html")
        return exporter::build_publication_html(document, state.use_page_boundaries, state.page_preset);
    if (format.key == "md")
        return exporter::export_markdown(document);
    return exporter::export_plain_text(document);
}

}

std::span<const ExportFormat> export_formats() { return FORMATS; }

const ExportFormat& export_format(std::string_view key)
{
    for (const ExportFormat& format : FORMATS)
        if (format.key == key)
            return format;
    return FORMATS.front();
}

std::vector<ui::Choice> export_scope_choices(const core::Project& project)
{
    std::vector<ui::Choice> choices { { project.tree.id, "Entire manuscript" } };
    push_scope_choices(project.tree.children, 1, choices);
    return choices;
}

void settle_export_options(ToolsPanelState& state, const core::Project& project)
{
    auto choices = export_scope_choices(project);
    // Checked against the real list of choices, so the id of a deleted folder or document falls
    // back to the root.
    bool known = std::ranges::any_of(choices, [&](const ui::Choice& choice) { return choice.value == state.export_scope; });
    if (!known)
        state.export_scope = project.tree.id;
    if (state.export_format.empty())
        state.export_format = DEFAULT_EXPORT_FORMAT;
    if (state.page_preset.empty())
        state.page_preset = DEFAULT_PAGE_PRESET;
}

void refresh_export_preview(ToolsPanelState& state, const store::LibraryStore& store, bool binder_sorted_by_title)
{
    if (!store.project)
        return;
    // Title order needs both the sorted binder and the option to follow it. The preview stores
    // this result beside the raw option, because strictly_current needs both.
    bool title_order = binder_sorted_by_title && state.use_binder_order;
    auto document = exporter::build_export_document(*store.project, state.export_scope, title_order);
    // Returning here keeps the earlier preview, which still has to pass the staleness tests before
    // it can be exported.
    if (!document) {
        state.status_message = document.error();
        return;
    }
    state.export_preview = ExportPreview { state.export_scope, std::move(*document), store.change_count, state.use_binder_order, title_order };
    state.status_message = PREVIEW_READY_TEXT;
}

bool preview_is_current(const ToolsPanelState& state, std::uint64_t change_counter)
{
    const auto& preview = state.export_preview;
    return preview && preview->change_counter == change_counter && preview->scope == state.export_scope
        && preview->use_binder_order == state.use_binder_order;
}

bool can_export_preview(const ToolsPanelState& state, std::uint64_t change_counter)
{
    // The first test must come before the dereference, as the preview may be empty.
    return preview_is_current(state, change_counter) && !state.export_preview->document.documents.empty();
}

Result<ExportFile> export_from_preview(const ToolsPanelState& state, std::uint64_t change_counter, bool binder_sorted_by_title)
{
    if (!strictly_current(state, change_counter, binder_sorted_by_title))
        return std::unexpected(std::string(STALE_EXPORT_TEXT));
    // The format is looked up at export time and is not part of the preview, so one preview can be
    // saved in several formats.
    const ExportFormat& format = export_format(state.export_format);
    const exporter::ExportDocument& document = state.export_preview->document;
    auto bytes = write_format(state, format, document);
    if (!bytes)
        return std::unexpected(std::move(bytes.error()));
    return ExportFile { exporter::export_file_name(document.title, format.extension), std::move(*bytes), std::string(format.label),
        std::string(format.extension), format.open_after_saving };
}

Result<std::string> print_preview_html(const ToolsPanelState& state, std::uint64_t change_counter, bool binder_sorted_by_title)
{
    if (!strictly_current(state, change_counter, binder_sorted_by_title))
        return std::unexpected(std::string(STALE_EXPORT_TEXT));
    // Builds HTML whatever export format is chosen.
    return exporter::build_publication_html(state.export_preview->document, state.use_page_boundaries, state.page_preset);
}

std::string export_summary_line(const ExportPreview& preview)
{
    auto count = static_cast<std::int64_t>(preview.document.documents.size());
    // Only a count of 1 takes the singular, so an empty preview reads "0 documents".
    return fmt::format("{} {} · {}", ui::group_digits(count), count == 1 ? "document" : "documents",
        preview.title_order ? "Title A–Z within each folder" : "Manual manuscript order");
}

std::vector<std::string> export_order_lines(const ExportPreview& preview)
{
    std::vector<std::string> lines;
    std::size_t position = 0;
    // position is raised before it is printed, so numbering starts at 1.
    for (const auto& exported : preview.document.documents)
        lines.push_back(fmt::format("{}. {}", ++position, exported.title.empty() ? "Untitled document" : exported.title));
    return lines;
}

}
