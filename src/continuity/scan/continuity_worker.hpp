#pragma once

// The worker thread that runs the continuity checks, and the requests and outcomes it trades with the window
// thread.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/scan.hpp"
#include "continuity/scoring/pair_merges.hpp"
#include "core/model.hpp"
#include "models/pack_runtime.hpp"
#include "platform/channel.hpp"
#include "platform/result.hpp"

namespace mirefold::continuity {

inline constexpr std::string_view CONTINUITY_THREAD_NAME = "continuity checks";

// Set once by the window thread when the request is outdated; only read here.
using CancelToken = std::shared_ptr<std::atomic<bool>>;

CancelToken new_cancel_token();

struct ContinuityRequest {
    std::uint64_t request_id = 0;
    core::Project project_copy;
    std::vector<SavedAlias> alias_entries;
    CancelToken cancel;
    models::PackRuntimeHandle pack_handle;
    Preferences scan_preferences;
};

struct CheckCancelled {};

struct CheckFailed {
    std::string text;
};

struct ContinuityOutcome {
    std::uint64_t request_id = 0;
    std::variant<ScanResult, CheckCancelled, CheckFailed> outcome;
};

using RequestChannel = platform::SharedChannel<ContinuityRequest>;
using OutcomeChannel = platform::SharedChannel<ContinuityOutcome>;

// "The continuity check failed: " and the failure's text; nothing after the colon for a failure
// that carries none.
std::string panic_text(std::exception_ptr failure);

bool continuity_cancelled(const CancelToken& token);

// Which networks the installed pack offers, each test under the runtime's lock; a poisoned lock
// offers none. The names-and-relations and life-and-death networks are never offered.
NetworkSwitches offered_networks(const models::PackRuntimeHandle& pack);

// What the worker keeps between requests.
struct WorkerState {
    std::optional<ScanState> held_state;
};

// Where a test reaches into one check: the scorers the merges call, and a call before each poll of
// the cancel flag (a test sets the flag there to cancel a scan half-way). The worker uses neither.
struct CheckSeam {
    std::function<NetworkScorers(const models::PackRuntimeHandle&)> scorers;
    std::function<void()> before_cancel_poll;
};

// One request: the scan, then with a pack the ten answer merges. A failure anywhere in them is caught
// and reported; it also drops the kept scan state.
ContinuityOutcome check_request(const ContinuityRequest& request, WorkerState& state, const CheckSeam& seam = {});

// The thread body: requests one at a time until the request channel is closed and empty or an
// outcome cannot be posted. Closes both channels when it ends, so the window side sees it gone.
void run_continuity_worker(RequestChannel requests, OutcomeChannel outcomes, models::RepaintRequest repaint);

// Starts the worker on its own named, detached thread.
[[nodiscard]] Status start_continuity_worker(RequestChannel requests, OutcomeChannel outcomes,
                                             models::RepaintRequest repaint);

}
