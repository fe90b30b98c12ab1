#include "app/startup.hpp"

#include "platform/fs.hpp"

namespace mirefold::app {

namespace {

constexpr const char* LIBRARY_FOLDERS[] = { "projects", "recovery", "layouts", "research" };

std::string library_io_error(const platform::IoError& error)
{
    return "Could not read or write the library: " + error.text;
}

}

Result<store::LibraryStore> open_library(const std::filesystem::path& data_dir)
{
    std::filesystem::path library = data_dir / "library";
    for (auto const* folder : LIBRARY_FOLDERS)
        if (auto made = platform::create_directories(library / folder); !made)
            return fail("Your project library could not be opened: " + library_io_error(made.error()));
    auto lock = platform::FileLock::try_lock_exclusive(library / "library.lock");
    if (!lock) {
        if (lock.error().would_block())
            return fail(std::string(ALREADY_OPEN_SENTENCE));
        return fail("Your project library could not be opened: " + library_io_error(lock.error()));
    }
    store::LibraryStore opened;
    opened.lock = std::move(*lock);
    opened.root = library;
    return opened;
}

AppState create_app(const store::DataFolderChoice& choice)
{
    AppState state;
    state.data_dir = store::default_data_dir().value_or(platform::temp_dir() / "Mirefold");
    if (choice.copied)
        state.notice = Notice { std::string(COPIED_NOTICE), {} };
    state.error = choice.message;

    if (auto library = open_library(state.data_dir))
        state.store = std::move(*library);
    else
        state.error = library.error();

    state.settings = load_settings(state.data_dir).value_or(default_settings());
    state.palette = palette_for_theme(state.settings.theme);
    if (state.notice)
        state.notice->set_at = std::chrono::steady_clock::now();
    return state;
}

}
