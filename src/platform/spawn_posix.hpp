#pragma once

// The attributes every program the platform starts is given; not for use outside src/platform.

#include <spawn.h>

namespace mirefold::platform::posix {

// Starts the program with no signal blocked and every signal at its default action, whatever the
// starting thread blocks or the process ignores. The window thread blocks SIGTERM and SIGINT so
// that one thread of its own takes them; a program started from it would keep them blocked across
// exec, and then neither a SIGTERM nor Ctrl+C could end it.
class SpawnAttributes {
public:
    // `flags` are further POSIX_SPAWN_ flags, such as a session of its own.
    explicit SpawnAttributes(short flags = 0);
    ~SpawnAttributes();
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // 0 once the attributes are set, else the system's error number: nothing may be started then.
    int error() const { return m_error; }
    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes {};
    bool m_made = false;
    int m_error = 0;
};

}
