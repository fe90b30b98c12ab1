#pragma once

// The texts the window chrome shows, and how a project's name is cut to fit the title bar.

#include "store/library_store.hpp"
#include "store/project_summary.hpp"
#include "store/recovery_copy.hpp"
#include "ui/formats.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::app {

inline constexpr std::size_t TITLE_BAR_NAME_CHARS = 60;
// The command bar's tool tabs carry their labels from this inner width on.
inline constexpr float WIDE_COMMAND_BAR = 1280.0f;
inline constexpr std::string_view UNTITLED_PROJECT = "Untitled project";

// The project name as the title bar shows it: at most 60 characters, the 60th an ellipsis.
std::string title_bar_name(std::string_view name);

bool wide_command_bar(float inner_width);

// "1 project", "0 projects", "2 projects".
std::string project_count_text(std::size_t count);
std::string library_page_title(bool project_open);
std::string project_row_name(const store::ProjectSummary& summary);
// "Currently open" for the open project, else when it was last changed, in local time.
std::string project_row_subtitle(const store::ProjectSummary& summary, const std::optional<std::string>& open_project_id);

// The status bar's word count. It claims the work is saved only while saves are not failing.
std::string status_bar_words_text(std::uint64_t words, store::SaveState save_state, bool save_error);

std::string recovery_copy_line(const store::RecoveryCopy& copy);
std::string recovery_copy_warning(const store::RecoveryCopy& copy);
std::string delete_item_question(std::string_view title);

// The notice after an import: its notes joined by one space, or the plain confirmation.
std::string import_notice_text(const std::vector<std::string>& notes);

using ui::format_local_datetime;
using ui::group_digits;

}
