/*
 * Turns project, save and recovery data into the sentences the window shows. The functions keep no
 * state and draw nothing, so each text follows from the arguments, apart from dates, which are put
 * in local time. Symbols outside ASCII are written as UTF-8 byte escapes; such an escape runs on
 * through any hex digits after it, so a letter from a to f must not follow one directly.
 */
#include "app/chrome_text.hpp"

#include "ui/formats.hpp"

#include "core/ids.hpp"
#include "core/utf8.hpp"
#include "workspace/display.hpp"

#include <algorithm>
#include <ctime>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace mirefold::app {

std::string title_bar_name(std::string_view name)
{
    return workspace::truncate_with_ellipsis(name, TITLE_BAR_NAME_CHARS);
}

bool wide_command_bar(float inner_width)
{
    return inner_width >= WIDE_COMMAND_BAR;
}

// The singular is for exactly 1; zero takes the plural.
std::string project_count_text(std::size_t count)
{
    return fmt::format("{} {}", count, count == 1 ? "project" : "projects");
}

std::string library_page_title(bool project_open)
{
    return project_open ? "Your project library" : "A little space. A bigger story.";
}

// Just an empty name is replaced; one made of spaces is shown as it is.
std::string project_row_name(const store::ProjectSummary& summary)
{
    return summary.name.empty() ? std::string(UNTITLED_PROJECT) : summary.name;
}

// The open project is recognised by its id, so two projects with the same name are told apart. A
// summary without a change time leaves nothing after the dot.
std::string project_row_subtitle(const store::ProjectSummary& summary, const std::optional<std::string>& open_project_id)
{
    if (open_project_id && *open_project_id == summary.id)
        return "Currently open";
    return "Saved locally \xC2\xB7 " + (summary.content_modified ? format_local_datetime(*summary.content_modified) : std::string());
}

// Any one of the three signs of trouble drops the claim: the caller's own flag, a failed save or a
// conflict with another window. The word count itself stays.
std::string status_bar_words_text(std::uint64_t words, store::SaveState save_state, bool save_error)
{
    std::string count = group_digits(static_cast<std::int64_t>(words)) + " words";
    bool failing = save_error || save_state == store::SaveState::SaveFailed || save_state == store::SaveState::WindowConflict;
    return failing ? count : count + " \xC2\xB7 Saved on this device";
}

std::string recovery_copy_line(const store::RecoveryCopy& copy)
{
    return fmt::format("{} \xC2\xB7 {} \xC2\xB7 {}", copy.name, format_local_datetime(copy.created), copy.reason);
}

std::string recovery_copy_warning(const store::RecoveryCopy& copy)
{
    std::string text = "This removes only this recovery copy. Saving it does not prove that you have a usable backup.";
    if (copy.is_protected)
        text += " This copy protects unresolved work.";
    return text;
}

std::string delete_item_question(std::string_view title)
{
    return fmt::format("Delete \xE2\x80\x9C{}\xE2\x80\x9D and everything in it?", title);
}

std::string import_notice_text(const std::vector<std::string>& notes)
{
    if (notes.empty())
        return "Imported as a separate project.";
    return fmt::format("{}", fmt::join(notes, " "));
}


}
