#pragma once

#include "platform/result.hpp"

#include <functional>
#include <string>
#include <vector>

namespace mirefold::platform {

// Starts a detached worker thread with the given name. The OS name is cut to 15 bytes (Linux's
// limit); the full name stays listed in running_thread_names() for display.
void spawn_named(std::string name, std::function<void()> body);

// The same, but a thread that cannot be started is reported with the system's text instead of
// thrown; its name is not listed then.
[[nodiscard]] Status try_spawn_named(std::string name, std::function<void()> body);

// Names of the workers started through spawn_named that are still running.
std::vector<std::string> running_thread_names();

}
