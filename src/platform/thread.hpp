#pragma once

// Named worker threads, and the names of those still running.

#include "platform/result.hpp"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::platform {

// Starts a detached worker thread with the given name. The OS name is cut to 15 bytes (Linux's
// limit); the full name stays listed in running_thread_names() for display. A thread that cannot
// be started is reported with the system's text for the reason (for the caller's sentence), and
// its name is not listed then.
[[nodiscard]] Status spawn_named(std::string name, std::function<void()> body);

// Lowers the calling thread below the others of the process, so that on a single processor a
// background worker yields to the window. Not to the lowest priority, which any busy program
// beside it would starve. A refusal leaves the thread at the usual priority.
void lower_this_thread_priority();

// Names of the workers started through spawn_named that are still running.
std::vector<std::string> running_thread_names();

// The what() of the exception `failure` holds when it is a std::exception; nothing for an
// exception of another kind (or no exception), so a caller can word that case itself.
std::optional<std::string> exception_what(std::exception_ptr failure);

// Inside a catch block: the text of the exception being handled, its what() for a
// std::exception. The catch-all at a worker's edge puts it in the sentence it reports, so the
// cause is not lost.
std::string current_exception_text();

}
