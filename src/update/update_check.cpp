/*
 * Fetches the manifest once and turns the answer into one of three results: up to date, a sentence
 * explaining the failure, or a newer release to download. The fetch settles transport and status
 * problems itself and passes a complete body on to the reader, which touches no network.
 */
#include "update/update_check.hpp"

#include "core/chars.hpp"
#include "update/release_manifest.hpp"
#include "update/release_version.hpp"

#include <fmt/format.h>

namespace mirefold::update {

std::string update_manifest_url()
{
    return MIREFOLD_UPDATE_MANIFEST_URL;
}

CheckResult read_manifest_answer(std::string_view body)
{
    const check_result::Failed unreadable { std::string(UNREADABLE_MANIFEST_TEXT) };
    auto manifest = parse_release_manifest(body);
    if (!manifest)
        return unreadable;
    const auto offered = parse_release_version(manifest->version);
    if (!offered)
        return unreadable;
    const auto running = parse_release_version(APP_VERSION);
    // An older or equal offer counts as latest, and so does a running version that cannot be
    // parsed. The platform is looked up only after this, so a missing Linux entry matters only for
    // a newer release.
    if (!running || !(*offered > *running))
        return check_result::Latest {};
    const auto entry = manifest->platforms.find(RELEASE_PLATFORM_KEY);
    if (entry == manifest->platforms.end())
        return check_result::Failed { fmt::format("Version {} has no Linux download yet. Try again later.", manifest->version) };
    if (!entry->second.url.starts_with("https://"))
        return unreadable;
    return AvailableRelease {
        .version = std::string(core::trim_unicode_white(manifest->version)),
        .notes = std::string(core::trim_unicode_white(manifest->notes.value_or(""))),
        .url = entry->second.url,
        .signature = entry->second.signature,
    };
}

CheckResult check_for_update(const HttpAgent& agent, const std::string& manifest_url)
{
    if (auto loaded = agent.load_client(); !loaded)
        return check_result::Failed { std::move(loaded).error() };
    std::string body;
    bool too_large = false;
    auto head = agent.get(manifest_url, { "Cache-Control: no-cache" },
        [](const HttpHead& h) { return h.status >= 200 && h.status < 300 && h.status != 204 ? BodyChoice::Read : BodyChoice::Skip; },
        [&](std::string_view piece) {
            // The manifest must be shorter than the limit: a body that reaches it is refused.
            if (body.size() + piece.size() >= MANIFEST_BODY_LIMIT) {
                too_large = true;
                return false;
            }
            body.append(piece);
            return true;
        });
    // The flag is checked beside the head, so a cut-off body is refused however the agent reports
    // the stop.
    if (!head || too_large)
        return check_result::Failed { std::string(CANNOT_REACH_TEXT) };
    // Must come before the reading: 204 lies within 200 to 299, and its skipped body would be
    // reported as an unreadable manifest.
    if (head->status == 204)
        return check_result::Latest {};
    if (head->status < 200 || head->status >= 300)
        return check_result::Failed { std::string(NO_UPDATE_INFORMATION_TEXT) };
    return read_manifest_answer(body);
}

}
