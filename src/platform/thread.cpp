#include "platform/thread.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace mirefold::platform {

namespace {

// Never destroyed: a detached worker unlists itself when it ends, which can be after main has
// returned and exit has run the static destructors.
std::mutex& registry_mutex()
{
    static std::mutex& m = *new std::mutex();
    return m;
}

std::vector<std::string>& registry()
{
    static std::vector<std::string>& names = *new std::vector<std::string>();
    return names;
}

void unlist(const std::string& name)
{
    std::lock_guard lock(registry_mutex());
    auto& names = registry();
    if (auto it = std::find(names.begin(), names.end(), name); it != names.end())
        names.erase(it);
}

// Throws std::system_error when the thread cannot be started, with the name already unlisted.
void start_listed(std::string name, std::function<void()> body)
{
    {
        std::lock_guard lock(registry_mutex());
        registry().push_back(name);
    }
    try {
        std::thread([name, body = std::move(body)] {
            std::string os_name = name.substr(0, 15);
            // The name only helps a debugger or a process list; a thread without it works alike.
            (void)pthread_setname_np(pthread_self(), os_name.c_str());
            body();
            unlist(name);
        }).detach();
    } catch (...) {
        unlist(name);
        throw;
    }
}

}

Status spawn_named(std::string name, std::function<void()> body)
{
    try {
        start_listed(std::move(name), std::move(body));
    } catch (const std::system_error& e) {
        return fail(e.code().message());
    }
    return {};
}

std::vector<std::string> running_thread_names()
{
    std::lock_guard lock(registry_mutex());
    return registry();
}

std::optional<std::string> exception_what(std::exception_ptr failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return std::nullopt;
    }
}

std::string current_exception_text()
{
    return exception_what(std::current_exception()).value_or("an exception of an unknown kind");
}

void lower_this_thread_priority()
{
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

}
