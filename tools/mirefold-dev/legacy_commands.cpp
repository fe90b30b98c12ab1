/*
 * Registers a subcommand during static initialization that reads a browser profile directory and
 * dumps its records to stdout as JSON; bad usage exits with 2, a failed read with 1.
 */
#include "registry.hpp"

#include "store/legacy_import.hpp"

#include <cstdio>

namespace {

using mirefold::store::Json;

Json values_json(const std::vector<Json>& values) { return Json(values); }

// Prints the records of the earlier edition's browser profile as one JSON array, one object per
// origin; a reading failure is printed on stderr.
const mirefold::dev::Registrar legacy_read_command("legacy-read", "legacy-read PROFILE_DIR", [](std::span<const std::string> args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mirefold-dev legacy-read PROFILE_DIR\n");
        return 2;
    }
    auto records = mirefold::store::read_legacy_browser_data(args[0]);
    if (!records) {
        std::fprintf(stderr, "%s\n", records.error().to_string().c_str());
        return 1;
    }
    // Starting from an array makes a profile without records print [] instead of null.
    Json out = Json::array();
    for (const auto& record : *records)
        out.push_back(Json { { "origin", record.origin }, { "projects", values_json(record.projects) },
            { "settings", values_json(record.settings) }, { "recovery", values_json(record.recovery) },
            { "localStorage", record.local_storage }, { "continuityPreferences", values_json(record.continuity_preferences) },
            { "findings", values_json(record.findings) }, { "aliases", values_json(record.aliases) },
            { "reviews", values_json(record.reviews) } });
    // Bytes that are not valid UTF-8 are swapped for the replacement character; the default
    // handler would throw and lose the whole dump.
    std::string text = out.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
});

}
