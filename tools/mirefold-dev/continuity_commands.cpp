#include "registry.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "continuity/compact_json.hpp"
#include "continuity/fact_json.hpp"
#include "continuity/fact_reading.hpp"
#include "continuity/name_resolution.hpp"
#include "continuity/scan_input.hpp"
#include "continuity/scan_preparation.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

namespace {

using namespace mirefold;
using namespace mirefold::continuity;

std::string json_text(std::string_view text)
{
    std::string out;
    append_json_string(out, text);
    return out;
}

const char* json_flag(bool value)
{
    return value ? "true" : "false";
}

void print_line(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void print_passage(const Passage& passage)
{
    print_line(fmt::format(R"({{"source":{},"path":{},"group":{},"units":{},"sentences":{},"afterGap":{},)"
                           R"("flashback":{},"unreliable":{},"digest":{}}})",
                           json_text(passage.ref), json_text(passage.path), json_text(passage.group),
                           core::utf16_length(passage.text), passage.sentences->size(), json_flag(passage.after_gap),
                           json_flag(passage.flashback), json_flag(passage.unreliable), json_text(passage.source_digest)));
    for (const SentenceRecord& s : *passage.sentences)
        print_line(fmt::format(R"({{"sentence":{},"mode":{},"start":{},"end":{},"quoted":{},"flashback":{},"text":{}}})",
                               s.index, json_text(narrative_mode_label(s.mode)), s.start, s.end, json_flag(s.quoted),
                               json_flag(s.flashback), json_text(s.text)));
}

void print_names(const EntityRegistry& registry)
{
    for (const EntityEntry& entry : registry.entries)
        for (const EntityName& name : entry.names) {
            const auto ref = entity_ref_for_name(registry, name.name, entry.kind);
            print_line(fmt::format(R"({{"name":{},"source":{},"entity":{},"ref":{}}})", json_text(name.name),
                                   json_text(name.source), json_text(entry.id), ref ? fact_key_json(*ref) : "null"));
        }
}

// One line per source with its counters, then its sentences; then every registered name with the
// reference it resolves to under its entity's kind; then the registry signature and the input's counts.
int scan_input_command(std::span<const std::string> args)
{
    if (args.size() != 1) {
        std::fputs("usage: mirefold-dev scan-input FILE\n", stderr);
        return 2;
    }
    auto project = dev::load_project_file(args[0]);
    if (!project) {
        std::fprintf(stderr, "%s\n", project.error().c_str());
        return 1;
    }
    const ScanInput input = build_card_scan_input(*project);
    const ScanPreparation scan = prepare_scan_passages(input, {}, Preferences{}, nullptr);
    for (const Passage& passage : scan.passages.passages)
        print_passage(passage);
    print_names(scan.registry);
    print_line(fmt::format(R"({{"signature":{},"sourcesOffered":{},"sourcesSkipped":{},"totalUnits":{},)"
                           R"("cards":{},"cardsCapped":{},"relationshipsCapped":{}}})",
                           json_text(scan.registry.signature), input.sources_offered, input.sources_skipped,
                           input.total_units, input.cards.size(), json_flag(input.cards_capped),
                           json_flag(input.relationships_capped)));
    return 0;
}

const dev::Registrar scan_input_registrar("scan-input", "scan-input FILE", scan_input_command);

// Every fact of the project in storing order, one compact JSON object a line.
int facts_command(std::span<const std::string> args)
{
    if (args.size() != 1) {
        std::fputs("usage: mirefold-dev facts FILE\n", stderr);
        return 2;
    }
    auto project = dev::load_project_file(args[0]);
    if (!project) {
        std::fprintf(stderr, "%s\n", project.error().c_str());
        return 1;
    }
    const ScanInput input = build_card_scan_input(*project);
    const Preferences preferences;
    const ScanPreparation scan = prepare_scan_passages(input, {}, preferences, nullptr);
    const FactContext facts = read_scan_facts(scan.registry, input, scan.passages, preferences);
    for (const Fact& fact : facts.facts)
        print_line(fact_json(fact));
    return 0;
}

const dev::Registrar facts_registrar("facts", "facts FILE", facts_command);

}
