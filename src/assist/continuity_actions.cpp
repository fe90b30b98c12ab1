/*
 * Applies the requests the continuity panels collected during a frame to the research state.
 * Rebuild, retry and open requests are handled directly, while the others edit a copy of the
 * assistant memory, write it to the store and only then put it in place of the old one. A saved
 * change to preferences or aliases also raises the check generation, which the check schedule
 * reads as a sign that its last result is out of date. Errors are left as sentences in
 * memory_error, and the remaining actions still run.
 */
#include "assist/continuity_actions.hpp"

#include "continuity/memory/memory_edits.hpp"
#include "continuity/memory/memory_json.hpp"
#include "research/review_excerpts.hpp"
#include "store/side_files.hpp"

#include <utility>

namespace mirefold::assist {

namespace {

namespace action = panel_action;
using continuity::AssistantMemory;

// What a saved change means beyond the memory itself.
enum class Follows { Nothing, CheckInputs, Names };

// Holds references, so it must not outlive the apply_continuity_actions call that builds it. The
// index may be null.
struct Context {
    assist::ResearchState& state;
    const store::LibraryStore& store;
    const research::ResearchIndexResult* index;
    const ActionTime& time;
};

// Preferences and saved aliases are sent along with a check request, so changing them calls for a
// new check. Decisions and source reviews are not part of the request, so saving them leaves the
// current result valid.
Follows follows(const ContinuityPanelAction& action)
{
    if (std::holds_alternative<action::SetPreferences>(action))
        return Follows::CheckInputs;
    if (std::holds_alternative<action::SaveAlias>(action) || std::holds_alternative<action::RemoveAlias>(action))
        return Follows::Names;
    return Follows::Nothing;
}

Status review_source(Context& context, AssistantMemory& memory, const action::SaveSourceReview& review)
{
    if (!context.index)
        return std::unexpected(std::string(MEMORY_NOT_SAVED_PREFIX) + std::string(PROJECT_STILL_BEING_READ));
    const auto& index = context.index->passage_index;
    auto sources = research::review_board_membership(index, context.index->snapshot);
    auto excerpt = research::review_source_excerpt(sources, index, review.ref);
    if (!excerpt)
        return std::unexpected(std::string(MEMORY_NOT_SAVED_PREFIX) + excerpt.error());
    // The panel supplies only the ref, the decision and the note. Digest, excerpt, label and
    // revision are taken from the index as it stands now, so the review is tied to the text that
    // was actually read.
    continuity::ReviewSource source { excerpt->ref, excerpt->source_digest, excerpt->excerpt, excerpt->label,
                                      excerpt->revision };
    return continuity::save_source_review(memory.reviews, source, review.decision, review.note, context.time.timestamp);
}

// The change on the copy; an error is the sentence of the operation that refused it.
Status change_memory(Context& context, AssistantMemory& memory, const ContinuityPanelAction& action)
{
    const std::string& now = context.time.timestamp;
    if (const auto* set = std::get_if<action::SetPreferences>(&action)) {
        memory.preferences = set->preferences;
    } else if (const auto* decide = std::get_if<action::SaveDecision>(&action)) {
        return continuity::save_review_decision(memory.findings, decide->finding, decide->decision, decide->note, now);
    } else if (const auto* forget = std::get_if<action::RemoveDecision>(&action)) {
        continuity::remove_review_decision(memory.findings, forget->fingerprint);
    } else if (const auto* alias = std::get_if<action::SaveAlias>(&action)) {
        // The entities are resolved from state.memory, not from the copy; at this point both hold
        // the same records, since the alias has not been added yet.
        auto entities = assist::cached_memory_entities(context.state, context.store);
        return continuity::save_alias_correction(memory, entities, alias->entity_id, alias->name, alias->decision,
                                                 alias->correction_key, now);
    } else if (const auto* unalias = std::get_if<action::RemoveAlias>(&action)) {
        continuity::remove_saved_alias(memory.aliases, unalias->entity_id, unalias->key);
    } else if (const auto* review = std::get_if<action::SaveSourceReview>(&action)) {
        return review_source(context, memory, *review);
    } else if (const auto* unreview = std::get_if<action::RemoveSourceReview>(&action)) {
        continuity::remove_source_review(memory.reviews, unreview->ref);
    }
    // Setting preferences and the removals report no refusal, so they end here as a success and
    // the memory is written.
    return {};
}

void after_saved(Context& context, const ContinuityPanelAction& action)
{
    assist::ResearchState& state = context.state;
    Follows what = follows(action);
    if (what == Follows::Nothing)
        return;
    // The new generation makes the last result stop counting as current, and the next poll cancels
    // a running check. Moving last_edit restarts the pause, so several changes in quick succession
    // lead to one check.
    ++state.check_generation;
    state.last_edit = context.time.now;
    if (what != Follows::Names)
        return;
    ++state.memory_revision;
    // The form is emptied only after the write has succeeded, so a refused or unwritten alias
    // leaves the typed name in place.
    if (const auto* alias = std::get_if<action::SaveAlias>(&action); alias && alias->clear_form) {
        state.alias_name.clear();
        state.alias_correction_key.reset();
    }
}

void apply_memory_change(Context& context, const ContinuityPanelAction& action)
{
    assist::ResearchState& state = context.state;
    // A source review is excerpted from the index, so without one it fails before the memory is
    // looked at.
    if (std::holds_alternative<action::SaveSourceReview>(action) && !context.index) {
        state.memory_error = std::string(MEMORY_NOT_SAVED_PREFIX) + std::string(PROJECT_STILL_BEING_READ);
        return;
    }
    if (!state.memory)
        return;
    AssistantMemory copy = *state.memory;
    // What reading dropped is told once; a memory written again holds only what it shows.
    copy.unreadable_records = false;
    copy.unreadable_count = 0;
    if (auto changed = change_memory(context, copy, action); !changed) {
        state.memory_error = changed.error();
        return;
    }
    // The file is written before state.memory is replaced, so the memory in use does not get ahead
    // of the stored one when the write fails.
    if (auto written = store::write_research_memory(context.store, state.project_id, continuity::memory_to_json(copy));
        !written) {
        state.memory_error = std::string(DECISION_NOT_SAVED_PREFIX) + written.error().to_string();
        return;
    }
    state.memory = std::move(copy);
    state.memory_error.clear();
    ++state.memory_writes;
    after_saved(context, action);
}

}

std::optional<action::OpenSource> apply_continuity_actions(assist::ResearchState& state, const store::LibraryStore& store,
                                                           const research::ResearchIndexResult* index,
                                                           std::vector<ContinuityPanelAction> actions,
                                                           const ActionTime& time)
{
    Context context { state, store, index, time };
    std::optional<action::OpenSource> opened;
    // Each action sees what the earlier ones left behind. RetryChecks may load a missing memory,
    // so a SaveDecision after it in the list can be applied while one before it was skipped.
    for (ContinuityPanelAction& action : actions) {
        if (std::holds_alternative<action::RebuildIndex>(action))
            ++state.index_rebuilds;
        else if (std::holds_alternative<action::RetryChecks>(action))
            assist::retry_continuity_check(state, store, time.now);
        else if (auto* open = std::get_if<action::OpenSource>(&action))
            opened = std::move(*open);
        else
            apply_memory_change(context, action);
    }
    return opened;
}

}
