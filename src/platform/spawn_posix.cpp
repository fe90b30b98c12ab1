/*
 * Prepares spawn attributes that give a child an empty signal mask and default signal actions. The
 * first step that fails leaves its code in m_error and skips the later ones.
 */
#include "platform/spawn_posix.hpp"

#include <csignal>

namespace mirefold::platform::posix {

SpawnAttributes::SpawnAttributes(short flags)
{
    m_error = posix_spawnattr_init(&m_attributes);
    if (m_error != 0)
        return;
    m_made = true;
    sigset_t none;
    sigemptyset(&none);
    // Every signal whose action can be set; an ignored one would stay ignored across exec.
    sigset_t every;
    sigfillset(&every);
    sigdelset(&every, SIGKILL);
    sigdelset(&every, SIGSTOP);
    m_error = posix_spawnattr_setsigmask(&m_attributes, &none);
    if (m_error == 0)
        m_error = posix_spawnattr_setsigdefault(&m_attributes, &every);
    // The mask and default set stored above take effect only with their flags set, so the caller's
    // flags are added to these two.
    if (m_error == 0)
        m_error = posix_spawnattr_setflags(&m_attributes,
            static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | flags));
}

SpawnAttributes::~SpawnAttributes()
{
    if (m_made)
        posix_spawnattr_destroy(&m_attributes);
}

}
