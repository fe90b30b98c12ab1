#include "platform/file_dialog.hpp"

#include <cstdlib>
#include <gtk/gtk.h>
#include <mutex>

namespace mirefold::platform {

namespace {

FileChooser& installed_chooser()
{
    static FileChooser chooser;
    return chooser;
}

bool gtk_ready()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        // The program reads and writes numbers in the C locale; GTK must not switch it to the user's.
        gtk_disable_setlocale();
        ready = gtk_init_check(nullptr, nullptr);
    });
    return ready;
}

GtkFileFilter* make_filter(const FileDialogRequest& request)
{
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    for (const auto& extension : request.extensions)
        gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    return filter;
}

// The native chooser goes through the desktop portal where one runs, so a sandboxed or
// non-GTK desktop still shows its own dialog.
std::optional<std::filesystem::path> run_native_chooser(const FileDialogRequest& request)
{
    if (!gtk_ready())
        return std::nullopt;
    bool save = request.kind == FileDialogKind::Save;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(nullptr, nullptr,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_add_filter(chooser, make_filter(request));
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!request.suggested_name.empty())
            gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    }
    std::optional<std::filesystem::path> chosen;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (char* name = gtk_file_chooser_get_filename(chooser)) {
            chosen = std::filesystem::path(name);
            g_free(name);
        }
    }
    g_object_unref(dialog);
    // The closed dialog goes from the screen only once GTK has handled its pending events.
    while (gtk_events_pending())
        gtk_main_iteration();
    return chosen;
}

}

std::optional<std::filesystem::path> choose_file(const FileDialogRequest& request)
{
    if (const auto& chooser = installed_chooser())
        return chooser(request);
    if (const char* answer = std::getenv(FILE_DIALOG_ANSWER_ENV)) {
        if (*answer == '\0')
            return std::nullopt;
        return std::filesystem::path(answer);
    }
    return run_native_chooser(request);
}

void set_file_chooser(FileChooser chooser)
{
    installed_chooser() = std::move(chooser);
}

}
