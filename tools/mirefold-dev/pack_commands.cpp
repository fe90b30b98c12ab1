/*
 * Reports how much of each of two model packs is present under a data directory; the exit code is
 * 0 even for an incomplete pack, so a script has to read the state column.
 */
#include "registry.hpp"

#include "models/pack_files.hpp"

#include <cstdio>

namespace {

using namespace mirefold;

// One line per pack: id, bytes present of total, and "complete", "stale" or "incomplete".
int run_pack(std::span<const std::string> args)
{
    if (args.size() != 2 || args[0] != "status") {
        std::fprintf(stderr, "usage: mirefold-dev pack status DATA_DIR\n");
        return 2;
    }
    for (const models::PackManifest* manifest : { &models::CONTINUITY_PACK, &models::PASSAGE_FINDER_PACK }) {
        const auto status = models::pack_install_status(models::pack_folder(*manifest, args[1]));
        // Complete is tested first, so a stale file is reported only for a pack that is not
        // complete.
        const char* state = status.complete ? "complete" : status.has_stale_file ? "stale" : "incomplete";
        std::printf("%s\t%llu/%llu\t%s\n", status.id.c_str(), static_cast<unsigned long long>(status.present_bytes),
            static_cast<unsigned long long>(status.total_bytes), state);
    }
    return 0;
}

const dev::Registrar pack_command("pack", "pack status DATA_DIR", run_pack);

}
