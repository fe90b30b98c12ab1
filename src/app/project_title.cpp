/*
 * Keeps the title being typed apart from the stored project name, and gathers the figures shown
 * beside it. edit_project_title records a draft in state.views before it tries the rename, and
 * project_title_text prefers that draft, so the field shows what was typed even if the rename is
 * skipped or fails. The daily figures pass through a cache kept in the same views.
 */
#include "app/project_title.hpp"

#include "core/text.hpp"
#include "store/library_session.hpp"
#include "store/library_settings.hpp"
#include "workspace/save.hpp"

namespace mirefold::app {

namespace {

bool blank(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

// Needs an open project. The reference points into the cache and holds until the next refill or
// reset of the views. The key has no project id; reset_project_views drops the cache when another
// project is opened.
const core::Progress& project_progress_cached(AppState& state)
{
    const auto& store = *state.store;
    auto& cache = state.views.progress_cache;
    if (!cache || cache->change_count != store.change_count || cache->revision != store.revision)
        cache = ProgressCache { store::project_progress(store, store.project->id), store.change_count, store.revision };
    return cache->progress;
}

}

void edit_project_title(AppState& state, std::string_view project_id, std::string_view text)
{
    // Clearing the field leaves an empty draft on show while the project keeps its old name.
    state.views.title_edit = std::pair { std::string(project_id), std::string(text) };
    if (blank(text) || !state.store)
        return;
    if (state.views.workspace)
        workspace::save_workspace(*state.views.workspace, *state.store);
    core::ProjectCommand rename = core::Rename { std::string(project_id), std::string(text) };
    if (auto done = store::apply_project_command(*state.store, rename, std::string(PROJECT_TITLE_MERGE_KEY)); !done)
        state.action_error = done.error().to_string();
}

std::string project_title_text(const AppState& state)
{
    if (!state.store || !state.store->project)
        return {};
    const auto& project = *state.store->project;
    if (state.views.title_edit && state.views.title_edit->first == project.id)
        return state.views.title_edit->second;
    return project.project_name;
}

std::optional<ProgressSummary> writing_progress_summary(AppState& state)
{
    if (!state.store || !state.store->project)
        return std::nullopt;
    ProgressSummary summary;
    summary.words = shown_word_count(state.word_counter, *state.store);
    const core::Progress& progress = project_progress_cached(state);
    summary.goal = progress.goal;
    // Today's figures are the ledger's: typing counts there once a save has merged it.
    summary.today = core::progress_for_day(progress, core::today_local_date());
    return summary;
}

}
