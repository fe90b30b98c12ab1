#include "platform/file_dialog.hpp"

#include "platform/shared_library.hpp"

#include <cstdlib>
#include <gtk/gtk.h>
#include <mutex>
#include <optional>

namespace mirefold::platform {

namespace {

FileChooser& installed_chooser()
{
    static FileChooser chooser;
    return chooser;
}

// The GTK functions the chooser calls. GTK and the several dozen libraries it pulls in are loaded
// when a dialog is first asked for, not at every start of the program, where they would only
// lengthen the time to the first frame and add to its memory.
struct Gtk {
    decltype(&::gtk_disable_setlocale) disable_setlocale = nullptr;
    decltype(&::gtk_init_check) init_check = nullptr;
    decltype(&::gtk_file_filter_new) file_filter_new = nullptr;
    decltype(&::gtk_file_filter_set_name) file_filter_set_name = nullptr;
    decltype(&::gtk_file_filter_add_pattern) file_filter_add_pattern = nullptr;
    decltype(&::gtk_file_chooser_native_new) file_chooser_native_new = nullptr;
    decltype(&::gtk_file_chooser_add_filter) file_chooser_add_filter = nullptr;
    decltype(&::gtk_file_chooser_set_do_overwrite_confirmation) file_chooser_set_do_overwrite_confirmation = nullptr;
    decltype(&::gtk_file_chooser_set_current_name) file_chooser_set_current_name = nullptr;
    decltype(&::gtk_file_chooser_get_filename) file_chooser_get_filename = nullptr;
    decltype(&::gtk_native_dialog_run) native_dialog_run = nullptr;
    decltype(&::gtk_events_pending) events_pending = nullptr;
    decltype(&::gtk_main_iteration) main_iteration = nullptr;
    decltype(&::g_free) free = nullptr;
    decltype(&::g_object_unref) object_unref = nullptr;
};

std::optional<Gtk> load_gtk()
{
    // Kept loaded for the rest of the run: GTK cannot be unloaded once initialised.
    auto library = LoadedLibrary::open("libgtk-3.so.0");
    if (!library)
        return std::nullopt;
    Gtk gtk;
    SymbolBinder bind(*library);
    bind(gtk.disable_setlocale, "gtk_disable_setlocale");
    bind(gtk.init_check, "gtk_init_check");
    bind(gtk.file_filter_new, "gtk_file_filter_new");
    bind(gtk.file_filter_set_name, "gtk_file_filter_set_name");
    bind(gtk.file_filter_add_pattern, "gtk_file_filter_add_pattern");
    bind(gtk.file_chooser_native_new, "gtk_file_chooser_native_new");
    bind(gtk.file_chooser_add_filter, "gtk_file_chooser_add_filter");
    bind(gtk.file_chooser_set_do_overwrite_confirmation, "gtk_file_chooser_set_do_overwrite_confirmation");
    bind(gtk.file_chooser_set_current_name, "gtk_file_chooser_set_current_name");
    bind(gtk.file_chooser_get_filename, "gtk_file_chooser_get_filename");
    bind(gtk.native_dialog_run, "gtk_native_dialog_run");
    bind(gtk.events_pending, "gtk_events_pending");
    bind(gtk.main_iteration, "gtk_main_iteration");
    bind(gtk.free, "g_free");
    bind(gtk.object_unref, "g_object_unref");
    if (bind.missing())
        return std::nullopt;
    // The program reads and writes numbers in the C locale; GTK must not switch it to the user's.
    gtk.disable_setlocale();
    if (!gtk.init_check(nullptr, nullptr))
        return std::nullopt;
    return gtk;
}

const Gtk* ready_gtk()
{
    static std::once_flag once;
    static std::optional<Gtk> gtk;
    std::call_once(once, [] { gtk = load_gtk(); });
    return gtk ? &*gtk : nullptr;
}

GtkFileFilter* make_filter(const Gtk& gtk, const FileDialogRequest& request)
{
    GtkFileFilter* filter = gtk.file_filter_new();
    gtk.file_filter_set_name(filter, request.filter_name.c_str());
    for (const auto& extension : request.extensions)
        gtk.file_filter_add_pattern(filter, ("*." + extension).c_str());
    return filter;
}

// The native chooser goes through the desktop portal where one runs, so a sandboxed or
// non-GTK desktop still shows its own dialog. GTK's checked casts would call into GTK by name, so
// the interfaces are taken by plain casts: the native chooser is both a chooser and a dialog.
std::optional<std::filesystem::path> run_native_chooser(const FileDialogRequest& request)
{
    const Gtk* gtk = ready_gtk();
    if (!gtk)
        return std::nullopt;
    bool save = request.kind == FileDialogKind::Save;
    GtkFileChooserNative* dialog = gtk->file_chooser_native_new(nullptr, nullptr,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    auto* chooser = reinterpret_cast<GtkFileChooser*>(dialog);
    gtk->file_chooser_add_filter(chooser, make_filter(*gtk, request));
    if (save) {
        gtk->file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!request.suggested_name.empty())
            gtk->file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    }
    std::optional<std::filesystem::path> chosen;
    if (gtk->native_dialog_run(reinterpret_cast<GtkNativeDialog*>(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (char* name = gtk->file_chooser_get_filename(chooser)) {
            chosen = std::filesystem::path(name);
            gtk->free(name);
        }
    }
    gtk->object_unref(dialog);
    // The closed dialog goes from the screen only once GTK has handled its pending events.
    while (gtk->events_pending())
        gtk->main_iteration();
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
