/*
 * Decides, once per poll, whether the open project needs a continuity check, and exchanges
 * requests and outcomes with a worker over two channels. Everything hangs on a stamp made of the
 * store's change count and the state's check generation: results, failures and the running request
 * each carry the stamp they belong to and count only while it equals the current one. A poll first
 * makes sure the state belongs to the open project, then takes in outcomes, then picks the status
 * and perhaps sends a request. Its return value says how long to wait before polling again, or
 * none when no timer is needed.
 */
#include "assist/continuity_schedule.hpp"

#include "continuity/memory/memory_edits.hpp"
#include "continuity/memory/memory_json.hpp"
#include "store/side_files.hpp"

#include <memory>
#include <utility>
#include <variant>

namespace mirefold::assist {

namespace {

using continuity::CheckCancelled;
using continuity::CheckFailed;
using continuity::ContinuityOutcome;
using continuity::ContinuityRequest;
using continuity::ScanResult;

// Sets the flag the worker's request shares, then forgets the request. An answer that still
// arrives finds no matching id in keep_outcome and is dropped.
void cancel_in_flight(ResearchState& state)
{
    if (state.in_flight && state.in_flight->cancel)
        state.in_flight->cancel->store(true);
    state.in_flight.reset();
}

bool project_open(const ContinuityFrame& frame)
{
    return frame.store && frame.store->project.has_value();
}

void open_research_state(std::optional<ResearchState>& research, const ContinuityFrame& frame,
                         const ContinuityWorkerStart& start_worker)
{
    const std::string& project_id = frame.store->project->id;
    MemoryLoad load = load_continuity_settings(*frame.store, project_id);
    // The old project's state goes first, so its worker is told to end before a new one starts.
    research.reset();
    ResearchState* state = &research.emplace();
    state->request_sender = std::make_shared<platform::Channel<ContinuityRequest>>();
    state->result_receiver = std::make_shared<platform::Channel<ContinuityOutcome>>();
    // A worker that cannot start is not reported here: its closed channel makes the first send
    // fail, and that failure is what the panel shows.
    if (!start_worker(state->request_sender, state->result_receiver)) {
        state->request_sender->close();
        state->result_receiver->close();
    }
    state->project_id = project_id;
    state->error_text = std::move(load.failure);
    state->memory = std::move(load.memory);
    // Opening counts as an edit, so a project waits out a full pause before its first check.
    state->last_edit = frame.now;
    state->status = state->memory ? ContinuityStatus::Waiting : ContinuityStatus::Unavailable;
}

// The pack's runtime when the pack may be used this frame: wanted, every file current and no
// download replacing them. Reads only the window thread's slot, never the runtime's lock.
models::PackRuntimeHandle offered_pack(const ContinuityFrame& frame)
{
    if (!frame.continuity_pack || !frame.pack)
        return nullptr;
    const models::PackSlot& slot = frame.pack->slot;
    if (!slot.install_status.complete || slot.download)
        return nullptr;
    return frame.pack->runtime;
}

void keep_outcome(ResearchState& state, ContinuityOutcome outcome)
{
    // An answer can arrive for a request that was cancelled or replaced. If request 4 was
    // cancelled and 5 is in flight, the answer to 4 is ignored and 5 keeps running.
    if (!state.in_flight || state.in_flight->request_id != outcome.request_id)
        return;
    // The outcome is filed under the stamp of its request, not the present one, so a result for
    // older text cannot pass as current. It is copied here because the reset destroys the
    // original.
    CheckStamp stamp = state.in_flight->stamp;
    state.in_flight.reset();
    // An outcome that is neither a failure nor a result only frees the slot, so decide_status may
    // send the same stamp again.
    if (auto* failed = std::get_if<CheckFailed>(&outcome.outcome)) {
        state.failure = stamp;
        state.error_text = std::move(failed->text);
    } else if (auto* result = std::get_if<ScanResult>(&outcome.outcome)) {
        state.last_result = std::move(*result);
        state.last_result_stamp = stamp;
        state.error_text.clear();
    }
}

void take_outcomes(ResearchState& state)
{
    while (auto outcome = state.result_receiver->try_receive())
        keep_outcome(state, std::move(*outcome));
}

ContinuityRequest build_request(const ResearchState& state, const core::Project& project,
                                models::PackRuntimeHandle pack, continuity::CancelToken cancel)
{
    // The memory must be loaded here; decide_status turns back earlier without one. The
    // preferences are a copy, so setting the two switches does not alter the saved ones.
    continuity::Preferences preferences = state.memory->preferences;
    preferences.enabled = true;
    preferences.paused = false;
    return { state.request_counter, project, continuity::list_saved_aliases(*state.memory), std::move(cancel),
             std::move(pack), preferences };
}

void send_request(ResearchState& state, const core::Project& project, models::PackRuntimeHandle pack, CheckStamp stamp)
{
    // Raised before build_request reads it, so the id in the request equals the one kept in
    // in_flight. The token is likewise given to both, which is how cancel_in_flight reaches the
    // worker.
    ++state.request_counter;
    continuity::CancelToken cancel = continuity::new_cancel_token();
    if (state.request_sender->send(build_request(state, project, std::move(pack), cancel))) {
        state.in_flight = InFlightCheck { std::move(cancel), state.request_counter, stamp };
        state.status = ContinuityStatus::Checking;
        return;
    }
    state.status = ContinuityStatus::Stopped;
    state.error_text = std::string(CHECKS_COULD_NOT_START);
    // Recording the failure under this stamp keeps the status at Stopped instead of sending again
    // on each poll. An edit, a new generation or a retry opens the way for another attempt.
    state.failure = stamp;
}

// Waiting: the delay until the pause is over, or nothing once the request has gone.
std::optional<std::chrono::nanoseconds> wait_or_send(ResearchState& state, const ContinuityFrame& frame,
                                                     models::PackRuntimeHandle pack, CheckStamp stamp)
{
    state.status = ContinuityStatus::Waiting;
    // A dirty editor asks for a full pause again, however long ago last_edit was.
    if (frame.editor_dirty)
        return CONTINUITY_PAUSE;
    auto elapsed = frame.now - state.last_edit;
    // When a quarter of the pause has passed, the other three quarters are returned, so the next
    // poll can come just as it ends.
    if (elapsed < CONTINUITY_PAUSE)
        return CONTINUITY_PAUSE - std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
    if (frame.store->project->id == state.project_id)
        send_request(state, *frame.store->project, std::move(pack), stamp);
    return std::nullopt;
}

// The order of the tests matters: a missing memory comes first because the preferences are read
// from it, and the switches come before the stamps so that no request goes out while checks are
// off or paused.
std::optional<std::chrono::nanoseconds> decide_status(ResearchState& state, const ContinuityFrame& frame,
                                                      models::PackRuntimeHandle pack)
{
    if (!state.memory) {
        state.status = ContinuityStatus::Unavailable;
        return std::nullopt;
    }
    if (!state.memory->preferences.enabled || state.memory->preferences.paused) {
        cancel_in_flight(state);
        state.status = state.memory->preferences.enabled ? ContinuityStatus::Paused : ContinuityStatus::Off;
        return std::nullopt;
    }
    // An edit moves the stamp from (7, 2) to (8, 2), a settings change to (7, 3). Either one puts
    // results, failures and running checks stamped (7, 2) out of date.
    const CheckStamp current { frame.store->change_count, state.check_generation };
    // Only a new change count restarts the pause here. A generation raised because the pack came
    // or went does not, so with the pause already over a new check can go out in the same poll.
    if (state.seen_change_count != current.change_count) {
        state.seen_change_count = current.change_count;
        state.last_edit = frame.now;
    }
    if (state.in_flight && state.in_flight->stamp != current)
        cancel_in_flight(state);
    // A result for the current stamp wins over a failure, and a request is sent only when there is
    // neither of them nor a check in flight. This keeps it to one request at a time.
    if (state.last_result && state.last_result_stamp == current)
        state.status = ContinuityStatus::ReviewAvailable;
    else if (state.failure == current)
        state.status = ContinuityStatus::Stopped;
    else if (state.in_flight)
        state.status = ContinuityStatus::Checking;
    else
        return wait_or_send(state, frame, std::move(pack), current);
    return std::nullopt;
}

}

ResearchState::~ResearchState()
{
    // Cancelling comes first so that a worker busy with a check is told to stop, not only one
    // waiting on a channel. The pointers below are tested because the state is constructed before
    // its channels are assigned.
    cancel_in_flight(*this);
    if (request_sender)
        request_sender->close();
    if (result_receiver)
        result_receiver->close();
}

std::string_view continuity_status_label(ContinuityStatus status)
{
    switch (status) {
    case ContinuityStatus::Off: return "Off";
    case ContinuityStatus::Paused: return "Paused";
    case ContinuityStatus::Unavailable: return "Unavailable";
    case ContinuityStatus::Waiting: return "Waiting for a pause in editing";
    case ContinuityStatus::Checking: return "Checking locally";
    case ContinuityStatus::ReviewAvailable: return "Review available";
    case ContinuityStatus::Stopped: return "Check stopped";
    }
    return "Off";
}

ContinuityWorkerStart continuity_worker_thread(models::RepaintRequest repaint)
{
    return [repaint = std::move(repaint)](continuity::RequestChannel requests, continuity::OutcomeChannel outcomes) {
        // The repaint request is copied on each call, not moved, because the returned function is
        // called again for each project that is opened.
        return continuity::start_continuity_worker(std::move(requests), std::move(outcomes), repaint);
    };
}

MemoryLoad load_continuity_settings(const store::LibraryStore& store, std::string_view project_id)
{
    // A failed read gives no memory and a sentence to show, which leads to Unavailable. A project
    // with nothing stored gets a default memory instead, so checks there follow the default
    // preferences.
    auto stored = store::read_research_memory(store, project_id);
    if (!stored)
        return { std::nullopt, std::string(SETTINGS_UNAVAILABLE_PREFIX) + stored.error().to_string() };
    if (!*stored)
        return { continuity::AssistantMemory {}, {} };
    return { continuity::memory_from_json(**stored), {} };
}

std::optional<std::chrono::nanoseconds> poll_continuity_checks(std::optional<ResearchState>& research,
                                                               const ContinuityFrame& frame,
                                                               const ContinuityWorkerStart& start_worker)
{
    // Dropping the state runs its destructor, which cancels the check and closes both channels.
    if (!frame.research_helper || !project_open(frame)) {
        research.reset();
        return std::nullopt;
    }
    if (!research || research->project_id != frame.store->project->id)
        open_research_state(research, frame, start_worker);
    ResearchState& state = *research;
    models::PackRuntimeHandle pack = offered_pack(frame);
    // A pack that appears or disappears changes what a check can use, so the generation is raised
    // to make the last result out of date. Comparing with the stored flag does this once per
    // change, not on every poll.
    if ((pack != nullptr) != state.pack_available) {
        state.pack_available = pack != nullptr;
        ++state.check_generation;
    }
    // These are noted before take_outcomes and decide_status, since either can change what is
    // shown; decide_status does so when a send fails.
    const CheckStamp shown_stamp = state.last_result_stamp;
    const bool shown_result = state.last_result.has_value();
    const std::optional<CheckStamp> shown_failure = state.failure;
    take_outcomes(state);
    auto wait = decide_status(state, frame, std::move(pack));
    // The frame was drawn before the worker's answer was kept: one more shows it.
    if (state.last_result_stamp != shown_stamp || state.last_result.has_value() != shown_result || state.failure != shown_failure)
        return std::chrono::nanoseconds { 0 };
    return wait;
}

void retry_continuity_check(ResearchState& state, const store::LibraryStore& store, store::MonotonicInstant now)
{
    // A memory that could not be read is tried again first, as decide_status stays at Unavailable
    // without one.
    if (!state.memory) {
        MemoryLoad load = load_continuity_settings(store, state.project_id);
        state.memory = std::move(load.memory);
        state.error_text = std::move(load.failure);
    }
    state.failure.reset();
    // Dating the last edit back by a whole pause lets the next poll send at once. A dirty editor
    // or a new change count still makes it wait.
    state.last_edit = now - CONTINUITY_PAUSE;
}

std::vector<continuity::EntityEntry> cached_memory_entities(ResearchState& state, const store::LibraryStore& store)
{
    // The list is rebuilt when the project or the generation has changed. Saving or removing an
    // alias raises the generation, so corrected names show up on the next call.
    const CheckStamp stamp { store.change_count, state.check_generation };
    if (state.entity_sources && state.entity_sources->stamp == stamp)
        return state.memory_entities;
    std::vector<continuity::CardEntry> entries;
    if (store.project)
        for (const core::Whiteboard& board : store.project->whiteboards)
            for (const core::Card& card : board.nodes) {
                // The break leaves only the current board's loop; later boards are still visited
                // but add nothing, since the list is already full.
                if (entries.size() >= MAX_MEMORY_SOURCE_ENTRIES)
                    break;
                entries.push_back({ card.id, card.title, card.type });
            }
    // The entries are resolved before they are moved into the cache record below.
    state.memory_entities = state.memory ? continuity::resolve_memory_entity(*state.memory, entries)
                                         : std::vector<continuity::EntityEntry> {};
    state.entity_sources = EntitySources { std::move(entries), stamp };
    return state.memory_entities;
}

std::optional<std::size_t> pending_review_count(const std::optional<ResearchState>& research, bool research_helper,
                                                std::uint64_t change_count)
{
    if (!research || !research_helper)
        return std::nullopt;
    const ResearchState& state = *research;
    const CheckStamp current { change_count, state.check_generation };
    // None means there is no count to show, while 0 also covers a check that is missing, out of
    // date or not yet ready for review.
    if (!state.last_result || state.last_result_stamp != current || state.status != ContinuityStatus::ReviewAvailable)
        return 0;
    std::size_t pending = 0;
    for (const continuity::Finding& finding : state.last_result->findings) {
        // If several saved decisions share the fingerprint, the last one counts. Of three
        // findings, one dismissed, one marked pending and one without a decision, two are counted.
        const continuity::Decision* decision = nullptr;
        if (state.memory)
            for (const continuity::Decision& saved : state.memory->findings)
                if (saved.fingerprint == finding.fingerprint)
                    decision = &saved;
        if (!decision || decision->decision == "pending")
            ++pending;
    }
    return pending;
}

}
