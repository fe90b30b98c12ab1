/*
 * Runs continuity checks one at a time on a named thread, taking requests from one channel and
 * sending outcomes to another. For each request check_request builds the input and settings, runs
 * the scan, lets the model pack's scorers refine the result and returns it under the request's id.
 * WorkerState carries the scan state from one check to the next, so the next scan can be given it.
 * The loop ends when no further request arrives or an outcome can no longer be sent.
 */
#include "continuity/scan/continuity_worker.hpp"

#include <fmt/format.h>

#include "continuity/scoring/score_caches.hpp"
#include "models/checker_models.hpp"
#include "platform/thread.hpp"

namespace mirefold::continuity {

namespace {

// A presence test on the pack's models, with the lock held for the test alone.
bool pack_has(models::SharedPackRuntime& pack, bool (*test)(const models::CheckerModels&))
{
    auto held = pack.lock();
    return held && test((*held)->checker_models);
}

ScanSettings settings_for(const ContinuityRequest& request)
{
    ScanSettings settings;
    // Only a pointer to the aliases is stored, so the settings must not outlive the request.
    settings.saved_aliases = &request.alias_entries;
    settings.preferences = request.scan_preferences;
    settings.networks = offered_networks(request.pack_handle);
    if (const models::PackRuntimeHandle& pack = request.pack_handle)
        settings.link_scorer = [pack](const std::vector<models::ScorerPair>& pairs) {
            // The scorer captures its own copy of the pack handle, so it does not depend on the
            // reference taken from the request.
            return score_pronouns_locked(pack, pairs);
        };
    return settings;
}

// Closes both channels when the worker goes, whichever way it leaves.
struct ChannelsCloser {
    // Holds references, so the channels must outlive it; in run_continuity_worker they are
    // parameters and outlive every local.
    RequestChannel& requests;
    OutcomeChannel& outcomes;
    ~ChannelsCloser()
    {
        requests->close();
        outcomes->close();
    }
};

}

CancelToken new_cancel_token()
{
    return std::make_shared<std::atomic<bool>>(false);
}

std::string panic_text(std::exception_ptr failure)
{
    if (std::optional<std::string> what = platform::exception_what(failure))
        return fmt::format("The continuity check failed: {}", *what);
    return "The continuity check failed:";
}

bool continuity_cancelled(const CancelToken& token)
{
    // A request without a token can never be cancelled. Relaxed order is enough because the flag
    // carries no other data with it.
    return token && token->load(std::memory_order_relaxed);
}

NetworkSwitches offered_networks(const models::PackRuntimeHandle& pack)
{
    NetworkSwitches on;
    // Link names are offered even without a pack, and the colour network with every pack; the
    // others depend on the model being present.
    on.link_names = true;
    if (!pack)
        return on;
    on.colour_network = true;
    on.ages_network = pack_has(*pack, models::has_age_model);
    on.places_network = pack_has(*pack, models::has_place_model);
    on.weekdays_network = pack_has(*pack, models::has_day_model);
    on.years_network = pack_has(*pack, models::has_year_model);
    on.knowledge_network = pack_has(*pack, models::has_knowledge_model);
    on.limits_network = pack_has(*pack, models::has_limit_model);
    on.objects_network = pack_has(*pack, models::has_object_model);
    return on;
}

ContinuityOutcome check_request(const ContinuityRequest& request, WorkerState& state, const CheckSeam& seam)
{
    // The outcome starts as cancelled, so both early returns below report that without setting
    // anything.
    ContinuityOutcome out{request.request_id, CheckCancelled{}};
    if (continuity_cancelled(request.cancel))
        return out;
    // The state is taken out before the scan. If the scan throws, it is not put back, and the next
    // check starts without an earlier state.
    std::optional<ScanState> earlier = std::exchange(state.held_state, std::nullopt);
    try {
        const ScanInput input = build_card_scan_input(request.project_copy);
        const ScanSettings settings = settings_for(request);
        const CancelToken token = request.cancel;
        ScanOutcome scanned = run_continuity_scan(input, settings, earlier ? &*earlier : nullptr, [&token, &seam] {
            if (seam.before_cancel_poll)
                seam.before_cancel_poll();
            return continuity_cancelled(token);
        });
        if (std::holds_alternative<ScanCancelled>(scanned)) {
            // A cancelled scan hands the earlier state back, so the next check can still use it.
            state.held_state = std::move(earlier);
            return out;
        }
        ScanCompleted& completed = std::get<ScanCompleted>(scanned);
        if (request.pack_handle) {
            NetworkScorers scorers = seam.scorers ? seam.scorers(request.pack_handle) : network_scorers(request.pack_handle);
            completed.result = apply_pack_answers(std::move(completed.result), scorers);
        }
        // A completed scan that brings no state of its own leaves the earlier one in place.
        state.held_state = completed.state ? std::move(completed.state) : std::move(earlier);
        out.outcome = std::move(completed.result);
    } catch (...) {
        // Turning every exception into a failed outcome keeps the loop alive for the next request.
        out.outcome = CheckFailed{panic_text(std::current_exception())};
    }
    return out;
}

void run_continuity_worker(RequestChannel requests, OutcomeChannel outcomes, models::RepaintRequest repaint)
{
    const ChannelsCloser closer{requests, outcomes};
    WorkerState state;
    while (std::optional<ContinuityRequest> request = requests->receive()) {
        // A refused send ends the worker, and the closer then closes the request channel as well.
        if (!outcomes->send(check_request(*request, state)))
            return;
        // The window closes the outcome channel before it goes, so a repaint asked for after
        // that reaches no window.
        if (repaint)
            (void)outcomes->while_open(repaint);
    }
}

Status start_continuity_worker(RequestChannel requests, OutcomeChannel outcomes, models::RepaintRequest repaint)
{
    return platform::spawn_named(std::string(CONTINUITY_THREAD_NAME),
                                 [requests = std::move(requests), outcomes = std::move(outcomes),
                                  repaint = std::move(repaint)]() mutable {
                                     // The lambda is mutable because moving the captured channels
                                     // and callback out of it changes them.
                                     run_continuity_worker(std::move(requests), std::move(outcomes), std::move(repaint));
                                 });
}

}
