#include "app/shell_files.hpp"

#include "platform/desktop_open.hpp"
#include "platform/file_dialog.hpp"
#include "platform/fs.hpp"
#include "store/atomic_write.hpp"

#include <fmt/format.h>

namespace mirefold::app {

Status open_with_shell(const std::filesystem::path& file)
{
    if (auto error = platform::desktop_open(file))
        return std::unexpected(fmt::format("The desktop could not open {} (error {}).", file.string(), *error));
    return {};
}

SaveOutcome save_with_dialog(std::string_view suggested_name, std::string_view bytes, std::string_view filter_name,
    const std::vector<std::string>& extensions)
{
    platform::FileDialogRequest request { .kind = platform::FileDialogKind::Save, .filter_name = std::string(filter_name),
        .extensions = extensions, .suggested_name = std::string(suggested_name) };
    auto chosen = platform::choose_file(request);
    if (!chosen)
        return save_outcome::Cancelled {};
    if (auto written = store::write_file_atomic(*chosen, bytes); !written)
        return save_outcome::Failed { fmt::format("Could not save {}: {}", chosen->string(), written.error().text) };
    return save_outcome::Saved { *chosen };
}

Result<std::string> read_import_file(const std::filesystem::path& path)
{
    auto bytes = platform::read_file_capped(path, IMPORT_LIMIT_BYTES);
    if (bytes)
        return std::move(*bytes);
    if (bytes.error().is_too_large())
        return std::unexpected(std::string(IMPORT_TOO_LARGE_TEXT));
    return std::unexpected(fmt::format("Could not read {}: {}", path.string(), bytes.error().text));
}

}
