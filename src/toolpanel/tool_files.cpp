/*
 * Puts bytes on disk for the panel and passes files to the desktop. Failures come back as values
 * holding text to show, so callers pick where it appears.
 */
#include "toolpanel/tool_files.hpp"

#include "platform/desktop_open.hpp"
#include "platform/file_dialog.hpp"
#include "platform/private_dir.hpp"
#include "store/atomic_write.hpp"

#include <fmt/format.h>

namespace mirefold::toolpanel {

SaveResult save_file_with_dialog(std::string_view suggested_name, std::string_view bytes, std::string_view filter_label,
    std::string_view extension)
{
    platform::FileDialogRequest request { .kind = platform::FileDialogKind::Save, .filter_name = std::string(filter_label),
        .extensions = { std::string(extension) }, .suggested_name = std::string(suggested_name) };
    auto chosen = platform::choose_file(request);
    // No path means that nothing is written and that the caller has no failure to report.
    if (!chosen)
        return saved::Cancelled {};
    if (auto written = store::write_file_atomic(*chosen, bytes); !written)
        return saved::Failed { fmt::format("Could not save {}: {}", chosen->string(), written.error().text) };
    return saved::Path { *chosen };
}

Status open_with_shell(const std::filesystem::path& file)
{
    // The returned value is the error, so a value here means failure and an empty one success.
    if (auto error = platform::desktop_open(file))
        return std::unexpected(fmt::format("The desktop could not open {} (error {}).", file.string(), *error));
    return {};
}

std::string opener_failure_text(const platform::OpenerFailure& failure)
{
    return fmt::format("The desktop could not open {} (its opener ended with status {}).", failure.file.string(), failure.status);
}

Result<std::filesystem::path> write_print_preview(std::string_view html)
{
    // The private folder comes first, so the page is already out of other users' reach while its
    // own mode is still to be set.
    auto folder = platform::private_dir(PRIVATE_FOLDER_NAME);
    if (!folder)
        return std::unexpected(folder.error().text);
    std::filesystem::path target = *folder / std::string(PRINT_PREVIEW_FILE_NAME);
    if (auto written = store::write_file_atomic(target, html); !written)
        return std::unexpected(written.error().text);
    // If the mode cannot be set, the caller gets the error instead of the path and so does not
    // open the page.
    if (auto restricted = platform::make_owner_only(target); !restricted)
        return std::unexpected(restricted.error().text);
    return target;
}

}
