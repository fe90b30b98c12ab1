#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace mirefold::test_support {

// Runs the body with the process's time zone set to `zone` (a TZ value) and puts the old one back,
// unset if it was unset.
template<class F>
void in_zone(const char* zone, F&& body)
{
    const char* old = std::getenv("TZ");
    std::string kept = old ? old : "";
    setenv("TZ", zone, 1);
    tzset();
    body();
    if (old)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}
