/*
 * Registers a command that prints the tool's name and version.
 */
#include "registry.hpp"

#include <cstdio>

namespace {

const mirefold::dev::Registrar version_command("version", "version", [](auto) {
    std::printf("mirefold-dev 0.1.0");
    return 0;
});

}
