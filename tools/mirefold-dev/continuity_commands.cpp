/*
 * Loads a project file and prints what the continuity checks make of it as JSON lines: the
 * prepared scan input, the facts read from it, or the findings of a whole check. The first two
 * commands prepare the passages with default preferences and then only print. The check takes
 * aliases, preferences and decisions from an optional memory file, and runs either directly on
 * this thread or, when a pack is named, through a worker reached over two channels. Both ways end
 * in one ScanResult, so the same printers serve them. Handlers return 2 for wrong arguments, 1 for
 * a failure and 0 otherwise.
 */
#include "pack_manifest_file.hpp"
#include "registry.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "models/pack_manifest.hpp"
#include "models/pack_runtime.hpp"
#include "continuity/scan/continuity_worker.hpp"
#include "continuity/facts/fact_json.hpp"
#include "continuity/facts/fact_reading.hpp"
#include "continuity/memory/memory_edits.hpp"
#include "continuity/memory/memory_json.hpp"
#include "continuity/entities/name_resolution.hpp"
#include "continuity/scan/scan.hpp"
#include "continuity/scan/scan_input.hpp"
#include "continuity/scan/scan_preparation.hpp"
#include "core/json_parse.hpp"
#include "core/json_string.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "store/atomic_write.hpp"

namespace {

using namespace mirefold;
using namespace mirefold::continuity;

// The result brings its own quotes, which is why the format strings below put a bare {} after the
// colon for text values.
std::string json_text(std::string_view text)
{
    std::string out;
    core::append_json_string(out, text);
    return out;
}

const char* json_flag(bool value)
{
    return value ? "true" : "false";
}

using mirefold::dev::print_line;

// Sentence lines do not name their source, so a reader of the output must attach them to the
// nearest passage line above.
void print_passage(const Passage& passage)
{
    // The adjacent raw literals join into one format string before fmt reads it, and each doubled
    // brace prints as a single one. "units" counts UTF-16 code units, not bytes or characters: a
    // letter with an accent in one code point counts 1, an emoji outside the basic plane counts 2.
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
            // The lookup is given the registry, the name and the kind, but not this entry.
            // "entity" therefore says who lists the name and "ref" says what the name resolves to,
            // with null when it resolves to nothing.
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
    // The source and card counts come from the input as it was built, not from the prepared
    // passages, so they need not equal the number of passage lines printed above.
    print_line(fmt::format(R"({{"signature":{},"sourcesOffered":{},"sourcesSkipped":{},"totalUnits":{},)"
                           R"("cards":{},"cardsCapped":{},"relationshipsCapped":{}}})",
                           json_text(scan.registry.signature), input.sources_offered, input.sources_skipped,
                           input.total_units, input.cards.size(), json_flag(input.cards_capped),
                           json_flag(input.relationships_capped)));
    return 0;
}

// Constructed at namespace scope, so the command is registered without any function in this file
// having to run first.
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
    // One set of default preferences goes to both the preparation and the fact reading, so the two
    // stages cannot work under different switches.
    const Preferences preferences;
    const ScanPreparation scan = prepare_scan_passages(input, {}, preferences, nullptr);
    const FactContext facts = read_scan_facts(scan.registry, input, scan.passages, preferences);
    for (const Fact& fact : facts.facts)
        print_line(fact_json(fact));
    return 0;
}

const dev::Registrar facts_registrar("facts", "facts FILE", facts_command);


// The stored memory of the file, the empty memory when there is none yet.
Result<AssistantMemory> read_memory_file(const std::string& path)
{
    std::error_code code;
    // A missing file is no error: the first run starts from the empty memory, and the command
    // stores it under this path at the end. The error_code overload keeps the query from throwing.
    if (!std::filesystem::exists(path, code))
        return AssistantMemory{};
    std::string text;
    std::string error;
    if (!dev::read_file(path, text, error))
        return std::unexpected(error);
    // Text that does not parse is passed on as an error and ends the command, so the write at the
    // end never replaces a memory file that could not be parsed.
    auto value = core::parse_json_text(text);
    if (!value)
        return std::unexpected(value.error());
    return memory_from_json(*value);
}

// The finding's fingerprint is the key to its stored decision; a finding nobody has decided on
// prints null there.
void print_finding(const Finding& finding, const AssistantMemory& memory)
{
    // The separator goes before each item except the first, told by the string still being empty.
    // Two items give {...},{...} and none gives an empty string, which the caller's brackets turn
    // into [].
    std::string evidence;
    for (const Evidence& item : finding.evidence)
        evidence += fmt::format("{}{{\"ref\":{},\"sourceDigest\":{},\"matched\":{}}}", evidence.empty() ? "" : ",",
                                json_text(item.ref), json_text(item.source_digest), json_text(item.matched_text));
    const Decision* decision = find_decision(memory, finding.fingerprint);
    // Holds its own leading comma and stays empty without a model answer. Placed right before the
    // closing brace, it gives either "evidence":[...]} or "evidence":[...],"model":{...}}, both
    // valid JSON.
    std::string model;
    if (const std::optional<ModelAnswer>& answer = finding.model_answer)
        model = fmt::format(R"(,"model":{{"conflict":{},"explained":{},"threshold":{}}})", answer->conflict_probability,
                            answer->explained_probability, answer->threshold);
    print_line(fmt::format(R"({{"fingerprint":{},"rule":{},"kind":{},"subject":{},"title":{},"message":{},"decision":{},"evidence":[{}]{}}})",
                           json_text(finding.fingerprint), json_text(finding.group), json_text(finding.fact_kind),
                           json_text(finding.entity_title), json_text(finding.title), json_text(finding.message),
                           decision ? json_text(decision->decision) : "null", evidence, model));
}

// Everything here is the scan's own count except the last field, which comes from the memory as it
// was read.
void print_scan_counters(const ScanResult& r, const AssistantMemory& memory)
{
    print_line(fmt::format(R"({{"sourcesOffered":{},"sourcesSkipped":{},"sourcesChecked":{},"sourcesOmitted":{},)"
                           R"("sourcesOutsideSelection":{},"sourcesRead":{},"sourcesReused":{},"findingsTotal":{},)"
                           R"("storyFactsTotal":{},"referencesUsed":{},"referencesUnresolved":{},"sentencesWithheld":{},)"
                           R"("coverageLimited":{},"storyFactsCapped":{},"unreadableMemoryRecords":{}}})",
                           r.sources_offered, r.sources_skipped, r.sources_checked, r.sources_omitted,
                           r.sources_outside_selection, r.sources_read, r.sources_reused, r.findings_total,
                           r.story_facts_total, r.references_used, r.references_unresolved, r.sentences_withheld,
                           json_flag(r.coverage_limited), json_flag(r.story_facts_capped), memory.unreadable_count));
}

constexpr const char* CONTINUITY_USAGE =
    "usage: mirefold-dev continuity FILE [--memory MEMORY.json] [--pack DIR [--manifest FILE]]\n";

// Looked up by network index in print_network_lines, so the order has to match the slots of
// ScanResult. The array is sized by PACK_NETWORK_COUNT: one name too many does not compile, but
// one too few leaves an empty name at the end.
constexpr std::array<std::string_view, PACK_NETWORK_COUNT> NETWORK_NAMES = {
    "EyeAndHair", "Ages", "Places", "Weekdays", "Years", "Knowledge", "NamesAndRelations", "LifeAndDeath",
    "StatedLimits", "Objects",
};

// Only the project is required. An unset optional means that its flag was not given, which the
// parser also relies on to notice a repeated flag.
struct ContinuityArguments {
    std::string project;
    std::optional<std::string> memory;
    std::optional<std::string> pack;
    std::optional<std::string> manifest;
};

// Accepts the project path followed by flag and value pairs in any order. Gives nullopt for no
// arguments, a flag without a value, an unknown or repeated flag, or a manifest without a pack;
// the caller answers each with the usage line.
std::optional<ContinuityArguments> continuity_arguments(std::span<const std::string> args)
{
    if (args.empty())
        return std::nullopt;
    ContinuityArguments out{args[0], {}, {}, {}};
    // i stands on the flags, at 1, 3 and 5, with the value right after. For "p.json --pack" there
    // are two arguments, so i + 1 is 2 and the missing value is caught before it is read.
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return std::nullopt;
        std::optional<std::string>* target = args[i] == "--memory" ? &out.memory
                                             : args[i] == "--pack" ? &out.pack
                                             : args[i] == "--manifest" ? &out.manifest
                                                                       : nullptr;
        // A null target is an unknown flag, and a target already holding a value is a flag given
        // twice.
        if (!target || *target)
            return std::nullopt;
        *target = args[i + 1];
    }
    // Tested after the loop because --manifest may come before --pack on the command line.
    if (out.manifest && !out.pack)
        return std::nullopt;
    return out;
}

// Prints a line for each network whether or not it answered. The stats decide "answered" and the
// two counters, while the message is independent of them and may stand on either kind of line.
void print_network_lines(const ScanResult& result)
{
    for (std::size_t i = 0; i < PACK_NETWORK_COUNT; ++i) {
        const std::optional<std::string>& message = result.network_slots[i].message;
        const std::string message_json = message ? json_text(*message) : "null";
        // Network names are inserted between plain quotes because these constants hold only
        // letters; the message is free text and has to go through json_text.
        if (const std::optional<NetworkStats>& stats = result.network_stats[i])
            print_line(fmt::format(R"({{"network":"{}","answered":true,"pairs_sent":{},"findings_kept":{},"message":{}}})",
                                   NETWORK_NAMES[i], stats->pairs_sent, stats->findings_kept, message_json));
        else
            print_line(fmt::format(R"({{"network":"{}","answered":false,"message":{}}})", NETWORK_NAMES[i], message_json));
    }
}

// One request through a real worker holding the pack: the outcome's result, or its failure text.
Result<ScanResult> check_with_pack(core::Project project, const AssistantMemory& memory, const ContinuityArguments& args,
                                   const models::PackManifest& manifest)
{
    // Needs args.pack to be set, which the caller tests first. The manifest is handed over by
    // address, and the caller keeps it alive for the whole of this call.
    models::PackRuntime runtime =
        models::new_pack_runtime({*args.pack, &manifest}, std::thread::hardware_concurrency());
    // The hooks are filled in before the runtime is moved into the shared handle, since from then
    // on the worker may be using it.
    runtime.checker_models.runtime_path = dev::developer_runtime();
    runtime.checker_models.write = store::write_file_atomic;
    // Both channels are shared, so the worker's side can keep them independently of this
    // function's own pointers.
    auto requests = std::make_shared<platform::Channel<ContinuityRequest>>();
    auto outcomes = std::make_shared<platform::Channel<ContinuityOutcome>>();
    if (!start_continuity_worker(requests, outcomes, nullptr))
        return fail("The continuity checks could not start.");
    ContinuityRequest request;
    request.request_id = 1;
    request.project_copy = std::move(project);
    request.alias_entries = list_saved_aliases(memory);
    request.cancel = new_cancel_token();
    request.pack_handle = std::make_shared<models::SharedPackRuntime>(std::move(runtime));
    request.scan_preferences = memory.preferences;
    requests->send(std::move(request));
    std::optional<ContinuityOutcome> outcome = outcomes->receive();
    // Closed only once the answer is in: this was the single request, and no other will follow.
    requests->close();
    if (!outcome)
        return fail("The continuity checks could not start.");
    if (auto* failed = std::get_if<CheckFailed>(&outcome->outcome))
        return fail(failed->text);
    // Whatever is neither a failure nor a result is reported as a cancel, so a further alternative
    // added to the outcome would also end up here.
    if (!std::holds_alternative<ScanResult>(outcome->outcome))
        return fail("The continuity check was cancelled.");
    return std::get<ScanResult>(std::move(outcome->outcome));
}

// Scans the project as the quiet checks do, with the aliases and switches of the memory file when
// one is given; prints each finding (with the stored decision on it) as one JSON line, then the
// scan's counters. With a pack the check runs through the worker with the pack's checkers, and a
// line per network comes before the counters. The memory is written back in its stored form,
// without the records it dropped.
int continuity_command(std::span<const std::string> args)
{
    const std::optional<ContinuityArguments> parsed = continuity_arguments(args);
    if (!parsed) {
        std::fputs(CONTINUITY_USAGE, stderr);
        return 2;
    }
    auto project = dev::load_project_file(parsed->project);
    if (!project) {
        std::fprintf(stderr, "%s\n", project.error().c_str());
        return 1;
    }
    // Stays empty without --memory, so the code below can use it without asking whether a file was
    // given, up to the write at the end.
    AssistantMemory memory;
    if (parsed->memory) {
        auto stored = read_memory_file(*parsed->memory);
        if (!stored) {
            std::fprintf(stderr, "%s\n", stored.error().c_str());
            return 1;
        }
        memory = std::move(*stored);
    }
    ScanResult result;
    if (parsed->pack) {
        // Declared outside the inner block because the check below takes a reference into it.
        // Without --manifest it stays null and CONTINUITY_PACK is used instead.
        std::unique_ptr<dev::ManifestFile> manifest;
        if (parsed->manifest) {
            auto read = dev::read_manifest(*parsed->manifest);
            if (!read) {
                std::fprintf(stderr, "%s\n", read.error().c_str());
                return 1;
            }
            manifest = std::move(*read);
        }
        auto checked = check_with_pack(std::move(*project), memory, *parsed,
                                       manifest ? manifest->manifest : models::CONTINUITY_PACK);
        if (!checked) {
            std::fprintf(stderr, "%s\n", checked.error().c_str());
            return 1;
        }
        result = std::move(*checked);
    } else {
        const ScanInput input = build_card_scan_input(*project);
        const std::vector<SavedAlias> aliases = list_saved_aliases(memory);
        ScanSettings settings;
        // The settings hold only a pointer, so the alias list has to stay alive until the scan
        // returns.
        settings.saved_aliases = &aliases;
        settings.preferences = memory.preferences;
        // The callback answers false each time, so no stop is ever requested from here. std::get
        // accepts a completed scan only and would throw std::bad_variant_access for another
        // outcome.
        auto outcome = run_continuity_scan(input, settings, nullptr, [] { return false; });
        result = std::move(std::get<ScanCompleted>(outcome).result);
    }
    for (const Finding& finding : result.findings)
        print_finding(finding, memory);
    if (parsed->pack)
        print_network_lines(result);
    print_scan_counters(result, memory);
    // Comes after all printing, so the findings are already out when the write fails and the
    // command returns 1.
    if (parsed->memory)
        if (auto written = store::write_file_atomic(*parsed->memory, core::to_compact_json(memory_to_json(memory)));
            !written) {
            std::fprintf(stderr, "%s\n", written.error().text.c_str());
            return 1;
        }
    return 0;
}

const dev::Registrar continuity_registrar("continuity", "continuity FILE [--memory MEMORY.json] [--pack DIR [--manifest FILE]]",
                                          continuity_command);

}
