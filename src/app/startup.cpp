#include "app/startup.hpp"

#include "app/frame.hpp"
#include "platform/fs.hpp"
#include "store/library_session.hpp"

#include <cstdlib>

namespace mirefold::app {

Result<store::LibraryStore> open_library(const std::filesystem::path& data_dir)
{
    std::filesystem::path library = data_dir / "library";
    auto lock = store::lock_library(library);
    if (!lock) {
        if (lock.error().kind == store::LibraryError::Kind::AlreadyOpen)
            return fail(std::string(ALREADY_OPEN_SENTENCE));
        return fail("Your project library could not be opened: " + lock.error().to_string());
    }
    return store::new_library_store(std::move(*lock), library, store::DEFAULT_MAX_RECOVERY_COPIES, store::DEFAULT_MAX_RECOVERY_BYTES);
}

std::optional<PassageFinderPaths> development_passage_paths(const char* passage_dir, const char* runtime_library)
{
    if (!passage_dir || !runtime_library)
        return std::nullopt;
    std::filesystem::path folder(passage_dir);
    PassageFinderPaths paths { folder / "model.fp16-weights.onnx", folder / "tokenizer.json", folder / "passage.json", runtime_library, {} };
    for (const auto* file : { &paths.model, &paths.tokenizer, &paths.settings, &paths.runtime_library }) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(*file, error)))
            return std::nullopt;
    }
    return paths;
}

AppState create_app(const store::DataFolderChoice& choice)
{
    AppState state;
    state.data_dir = store::default_data_dir().value_or(platform::temp_dir() / "Mirefold");
    if (choice.copied)
        state.notice = Notice { std::string(COPIED_NOTICE), {} };
    state.error = choice.message;

    if (auto library = open_library(state.data_dir)) {
        state.store = std::move(*library);
        store::open_active_project(*state.store);
        if (state.store->error)
            state.error = state.store->error;
    } else {
        state.error = library.error();
    }

    state.settings = load_settings(state.data_dir).value_or(default_settings());
    if (has_open_project(state))
        state.workspace = new_workspace(*state.store);
    state.palette = palette_for_theme(state.settings.theme);
    state.boards = new_boards_state();
    state.passage_finder_paths = development_passage_paths(std::getenv("MRF_PASSAGE_DIR"), std::getenv("ORT_DYLIB_PATH"));
    state.update_state = new_update_ui();
    if (state.notice)
        state.notice->set_at = std::chrono::steady_clock::now();
    return state;
}

}
