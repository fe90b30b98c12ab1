/*
 * Answers one research question about a project file and prints the answer as JSON lines.
 * research_command parses the arguments, research loads the project and builds the snapshot, the
 * index and the question form, and print_answer writes a head line and one line per tool call.
 * Without a finder pack the question is answered directly in one call; with one, ask_by_meaning
 * drives the panel state and a worker by polling. The functions ending in _json turn the result
 * types into ordered JSON, so keys come out in the order they are written here.
 */
#include "pack_manifest_file.hpp"
#include "registry.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "models/checker_models.hpp"
#include "models/pack_manifest.hpp"
#include "assist/meaning_search.hpp"
#include "assist/research_panel.hpp"
#include "research/research_scope.hpp"
#include "research/research_snapshot.hpp"
#include "research/passage_index.hpp"
#include "research/question_router.hpp"
#include "research/tool_calls.hpp"

namespace {

using namespace mirefold;
using namespace mirefold::research;
using OrderedJson = nlohmann::ordered_json;

// A missing value prints as null and its key stays, so the set of keys in an object does not
// depend on the data.
template<class T>
OrderedJson optional_json(const std::optional<T>& value)
{
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

// Starting from an array makes an empty list print as [] and not null. each may be a lambda or a
// named function such as source_json; its results keep the order of items.
template<class T, class F>
OrderedJson list_json(const std::vector<T>& items, F each)
{
    OrderedJson out = OrderedJson::array();
    for (const T& item : items)
        out.push_back(each(item));
    return out;
}

// The one shape for a source in all five result kinds, so a change here shows in each of them.
OrderedJson source_json(const ResearchSourceRef& source)
{
    return OrderedJson{{"position", optional_json(source.position)}, {"kind", source.kind}, {"id", source.id},
                {"document_id", optional_json(source.document_id)}, {"board_id", optional_json(source.board_id)},
                {"label", source.label}};
}

OrderedJson sources_json(const std::vector<ResearchSourceRef>& sources)
{
    return list_json(sources, source_json);
}

OrderedJson keyword_json(const KeywordSearchResult& r)
{
    const auto hit = [](const PassageHit& h) {
        return OrderedJson{{"location", source_json(h.location)}, {"ref", h.ref}, {"kind", h.kind}, {"snippet", h.snippet},
                    {"terms", h.terms}, {"score", h.score}};
    };
    const auto candidate = [](const EntityCandidate& c) {
        return OrderedJson{{"entity_id", c.entity_id}, {"title", c.title}, {"kind", c.kind}, {"name_source", c.name_source}};
    };
    // Captures by reference because it calls candidate, a local lambda; the reference does not
    // outlive this function.
    const auto mention = [&](const EntityMention& m) {
        return OrderedJson{{"text", m.text}, {"candidates", list_json(m.candidates, candidate)}, {"offset", m.offset},
                    {"ambiguous", m.ambiguous}};
    };
    const auto resolved = [](const ResolvedMention& m) {
        return OrderedJson{{"text", m.text}, {"entity_id", m.entity_id}, {"title", m.title}, {"kind", m.kind},
                    {"name_source", m.name_source}};
    };
    return OrderedJson{{"query", r.query}, {"hits", list_json(r.hits, hit)},
                {"ambiguous_mentions", list_json(r.ambiguous_mentions, mention)},
                {"resolved_mentions", list_json(r.resolved_mentions, resolved)}, {"scope_label", r.scope_label},
                {"kinds", r.kinds}, {"searched_count", r.searched_count}, {"match_count", r.match_count},
                {"indexed_count", r.indexed_count}, {"whole_project", r.whole_project},
                {"index_modified", r.index_modified}, {"out_of_date", r.out_of_date}};
}

OrderedJson lexical_json(const LexicalStatsResult& r)
{
    const auto vocabulary = [](const VocabularyEntry& v) {
        return OrderedJson{{"location", source_json(v.location)}, {"word", v.word}, {"count", v.count}};
    };
    const auto occurrence = [](const Occurrence& o) { return OrderedJson{{"location", source_json(o.location)}, {"count", o.count}}; };
    const auto echo = [](const Echo& e) {
        return OrderedJson{{"earlier", source_json(e.earlier)}, {"later", source_json(e.later)}, {"word", e.word},
                    {"distance", e.distance}};
    };
    const auto comparison = [](const TermComparison& c) {
        return OrderedJson{{"term", c.term}, {"locations", sources_json(c.locations)}, {"count", c.count}};
    };
    return OrderedJson{{"scope_label", r.scope_label}, {"term", r.term}, {"vocabulary", list_json(r.vocabulary, vocabulary)},
                {"occurrences", list_json(r.occurrences, occurrence)}, {"echoes", list_json(r.echoes, echo)},
                {"comparisons", list_json(r.comparisons, comparison)},
                {"scope_locations", sources_json(r.scope_locations)}, {"page_count", r.page_count},
                {"term_count", r.term_count}, {"total_words", r.total_words}, {"distinct_words", r.distinct_words},
                {"echo_count", r.echo_count}, {"echo_window", r.echo_window}, {"capped", r.capped}};
}

OrderedJson entity_json(const SnapshotEntity& e)
{
    return OrderedJson{{"source", source_json(e.source)}, {"id", e.id}, {"kind", e.kind}, {"title", e.title},
                {"tags", e.tags}, {"text", optional_json(e.text)}};
}

OrderedJson relation_json(const SnapshotRelation& r)
{
    return OrderedJson{{"id", r.id}, {"from", r.from}, {"to", r.to}, {"label", r.label}, {"kind", r.kind}};
}

OrderedJson graph_json(const WorldGraphResult& r)
{
    const auto connection = [](const GraphConnection& c) {
        return OrderedJson{{"from_location", source_json(c.from_location)}, {"to_location", source_json(c.to_location)},
                    {"link", relation_json(c.link)}};
    };
    const auto mention = [](const TitleMention& m) {
        return OrderedJson{{"passage_location", source_json(m.passage_location)}, {"card_location", source_json(m.card_location)},
                    {"card_id", m.card_id}, {"count", m.count}};
    };
    return OrderedJson{{"entities", list_json(r.entities, entity_json)}, {"connections", list_json(r.connections, connection)},
                {"mentions", list_json(r.mentions, mention)}, {"method", r.method}, {"depth", r.depth},
                {"capped", r.capped}};
}

OrderedJson context_json(const ScopedContextResult& r)
{
    const auto highlight = [](const EntityHighlight& h) {
        return OrderedJson{{"location", source_json(h.location)}, {"entity_id", h.entity_id}, {"title", h.title},
                    {"kind_word", h.kind_word}, {"start", h.start}, {"end", h.end}};
    };
    const auto chunk = [&](const ContextChunk& c) {
        return OrderedJson{{"location", source_json(c.location)}, {"text", c.text},
                    {"highlights", list_json(c.highlights, highlight)}, {"continues", c.continues}};
    };
    return OrderedJson{{"next_chunk", optional_json(r.next_chunk)}, {"scope_label", r.scope_label},
                {"chunks", list_json(r.chunks, chunk)}, {"page_count", r.page_count},
                {"next_character_offset", r.next_character_offset}, {"has_more", r.has_more}};
}

OrderedJson passages_json(const FindPassagesResult& r)
{
    const auto hit = [](const MeaningHit& h) {
        const auto range = [](const ByteRange& b) { return OrderedJson{{"start", b.start}, {"end", b.end}}; };
        return OrderedJson{{"location", source_json(h.location)}, {"ref", h.ref}, {"excerpt", h.excerpt},
                    {"highlights", list_json(h.highlights, range)}, {"score", h.score}, {"word_match", h.word_match}};
    };
    return OrderedJson{{"query", r.query}, {"passages", list_json(r.passages, hit)}, {"method", r.method},
                {"scope_label", r.scope_label}, {"index_modified", r.index_modified},
                {"scope_passage_count", r.scope_passage_count}, {"unread_count", r.unread_count},
                {"out_of_date", r.out_of_date}};
}

// Picks the converter by the type the variant holds. The last branch takes whatever the tests
// above let through, so a new alternative in ToolResult lands in passages_json and fails to
// compile unless it converts to FindPassagesResult; give it a branch of its own.
OrderedJson result_json(const ToolResult& result)
{
    return std::visit(
        [](const auto& r) -> OrderedJson {
            using T = std::decay_t<decltype(r)>;
            // r arrives as a const reference; decay_t removes that, without which none of these
            // comparisons would match.
            if constexpr (std::is_same_v<T, KeywordSearchResult>)
                return keyword_json(r);
            else if constexpr (std::is_same_v<T, LexicalStatsResult>)
                return lexical_json(r);
            else if constexpr (std::is_same_v<T, WorldGraphResult>)
                return graph_json(r);
            else if constexpr (std::is_same_v<T, ScopedContextResult>)
                return context_json(r);
            else
                return passages_json(r);
        },
        result);
}

// dump without an indent keeps the object on one line, and a line break inside a string is written
// as an escape, so one output line is one object.
void print_json_line(const OrderedJson& line)
{
    const std::string text = line.dump();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void print_answer(const ResearchAnswer& answer)
{
    OrderedJson head{{"mode", answer.mode}, {"explanation", answer.explanation}};
    // The thesaurus keys exist only in this mode. Within it both are present, and each may be
    // null: a term without an entry prints the term and a null thesaurus.
    if (answer.mode == "thesaurus") {
        head["thesaurus_term"] = optional_json(answer.thesaurus_term);
        head["thesaurus"] = answer.thesaurus ? OrderedJson{{"sense", answer.thesaurus->sense},
                                                    {"alternatives", answer.thesaurus->alternatives}}
                                             : OrderedJson(nullptr);
    }
    print_json_line(head);
    // The arguments go through text: dumping and parsing them again gives an OrderedJson value
    // with its keys in the order of the dump.
    for (const ToolCall& call : answer.calls)
        print_json_line(OrderedJson{{"tool", call.tool}, {"arguments", OrderedJson::parse(call.arguments.dump())},
                             {"result", result_json(call.result)}});
}

// An unset optional means the option was not given and the default stays in force; an option given
// as an empty string counts as given.
struct Options {
    std::string file;
    std::string question;
    std::optional<std::string> scope;
    std::optional<std::string> mode;
    std::optional<std::string> form;
    std::optional<std::string> finder;
    std::optional<std::string> manifest;
};

std::optional<Options> read_options(std::span<const std::string> args)
{
    // The first two arguments are FILE and QUESTION by position alone, so a question that starts
    // with dashes is accepted.
    if (args.size() < 2)
        return std::nullopt;
    Options options{args[0], args[1], {}, {}, {}, {}, {}};
    // Options come in pairs of name and value from index 2. With FILE QUESTION --mode there are 3
    // arguments, i + 1 is 3 and the call is refused. A repeated option keeps its last value.
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return std::nullopt;
        if (args[i] == "--scope")
            options.scope = args[i + 1];
        else if (args[i] == "--mode")
            options.mode = args[i + 1];
        else if (args[i] == "--form")
            options.form = args[i + 1];
        else if (args[i] == "--finder")
            options.finder = args[i + 1];
        else if (args[i] == "--manifest")
            options.manifest = args[i + 1];
        else
            return std::nullopt;
    }
    // A manifest describes the finder pack, so it is refused without one instead of being ignored.
    if (options.manifest && !options.finder)
        return std::nullopt;
    return options;
}

// The form a fresh research scope sends, with the options' changes: the scope and mode as chosen
// in the form's boxes, then every key of --form over them.
Result<nlohmann::json> question_form(const ResearchSnapshot& snapshot, const Options& options)
{
    // The layers go from weakest to strongest: the default scope for this manuscript, then
    // --scope, then --mode, then the keys of --form. With --mode a and --form {"mode":"b"} the
    // form ends with b.
    research::ResearchScope scope = research::default_research_scope(snapshot.manuscript_id);
    if (options.scope)
        research::select_scope(scope, *options.scope);
    if (options.mode)
        scope.mode = *options.mode;
    nlohmann::json form = research::research_scope_arguments(scope);
    if (!options.form)
        return form;
    // With exceptions off, broken JSON gives a discarded value, which is not an object, so the one
    // test below refuses both bad syntax and valid JSON such as [1].
    const nlohmann::json extra = nlohmann::json::parse(*options.form, nullptr, false);
    if (!extra.is_object())
        return fail("The --form value must be a JSON object.");
    for (const auto& [key, value] : extra.items())
        form[key] = value;
    return form;
}

// Returns a copy of the digest, so the result does not depend on the manifest's lifetime. A name
// that is not listed gives nullopt, and the first match wins if it is listed twice.
std::optional<std::string> manifest_digest(const models::PackManifest& manifest, std::string_view name)
{
    const auto entry = std::ranges::find(manifest.files, name, &models::PackFile::name);
    return entry == manifest.files.end() ? std::nullopt : std::optional<std::string>(entry->sha256);
}

// The pack's files by full path; the pack's runtime library is checked against the manifest's
// digest (an unlisted one never loads), the developer's own library named by ORT_DYLIB_PATH is not.
assist::PassageFinderPaths finder_paths(const std::string& folder, const models::PackManifest& manifest)
{
    // pack holds the address of manifest and is used only inside this function. The folder is made
    // absolute first, so that a later change of working directory does not matter.
    const models::InstalledPack pack{std::filesystem::absolute(folder), &manifest};
    assist::PassageFinderPaths paths{models::pack_file_path(pack, "model.fp16-weights.onnx"),
                                     models::pack_file_path(pack, models::PACK_TOKENIZER_FILE),
                                     models::pack_file_path(pack, "passage.json"), {}, {},
                                     manifest_digest(manifest, "model.fp16-weights.onnx")};
    if (auto own = dev::developer_runtime()) {
        paths.runtime_library = *own;
    } else {
        paths.runtime_library = models::pack_file_path(pack, models::RUNTIME_LIBRARY_FILE);
        paths.runtime_digest = manifest_digest(manifest, models::RUNTIME_LIBRARY_FILE).value_or(std::string());
    }
    return paths;
}

// Blocks the calling thread, testing every 5 milliseconds, and has no time limit. done must
// therefore turn true on failure as well as on success.
template<class Done>
void wait_until(Done done)
{
    while (!done())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Asks as the research panel does with meaning search on: the worker reads the project's passages
// first, then the question goes to it in mode "meaning" and its reply is ranked with the words.
Result<ResearchAnswer> ask_by_meaning(const Options& options, ResearchSnapshot snapshot, PassageIndex index,
                                      nlohmann::json form)
{
    // Declared outside the if because the manifest has to live until finder_paths has read it; it
    // owns the texts behind its entries.
    std::unique_ptr<dev::ManifestFile> manifest;
    if (options.manifest)
        manifest = MF_TRY(dev::read_manifest(*options.manifest));
    const assist::MeaningSearchConfig config{
        finder_paths(*options.finder, manifest ? manifest->manifest : models::PASSAGE_FINDER_PACK),
        std::make_shared<assist::PassageFinderSlot>()};
    std::optional<assist::MeaningSearchHandle> meaning;
    assist::start_meaning_search(meaning, config, std::nullopt, {});
    if (!meaning)
        return fail("Meaning search could not start.");
    research::ResearchPanelState panel;
    // Comes before the next line moves snapshot away, as manuscript_id is read from it.
    panel.scope = research::default_research_scope(snapshot.manuscript_id);
    panel.index = research::ResearchIndexResult{std::move(snapshot), std::move(index), {}};
    panel.installed_key = research::ResearchIndexKey{};
    // Has to run before the wait below, which compares the worker's batch with the request number
    // this panel holds.
    assist::update_meaning_exchanges(panel, {}, &*meaning);
    // Ends on a message, which is treated as a failure, or when the worker is ready with this
    // panel's batch. Being ready with another batch does not count.
    wait_until([&] {
        const assist::MeaningStatus status = assist::read_meaning_status(*meaning);
        return !status.message.empty() || (status.batch_id == panel.prepare_request_id && status.ready);
    });
    if (std::string message = assist::read_meaning_status(*meaning).message; !message.empty())
        return fail(std::move(message));
    // Set last, so it overrides a mode from --mode or --form.
    form["mode"] = "meaning";
    assist::ask_research_question(panel, options.question, std::move(form), &*meaning);
    // A question that was not taken leaves a sentence here. The test has to come before the wait,
    // which reads exchanges.back() and so needs at least one exchange.
    if (!panel.status_text.empty())
        return fail(panel.status_text);
    // Unlike the first wait, each round also updates the panel, since the reply has to be carried
    // from the worker into the exchange before its state can change.
    wait_until([&] {
        assist::update_meaning_exchanges(panel, {}, &*meaning);
        return !std::holds_alternative<research::PendingMeaning>(panel.exchanges.back().state);
    });
    if (auto* failed = std::get_if<research::FailedExchange>(&panel.exchanges.back().state))
        return fail(failed->text);
    // Pending and failed states are ruled out above; get would throw for a state other than an
    // answer.
    return std::get<ResearchAnswer>(panel.exchanges.back().state);
}

Result<ResearchAnswer> research(const Options& options)
{
    const core::Project project = MF_TRY(dev::load_project_file(options.file));
    ResearchSnapshot snapshot = research::build_research_snapshot(project, false);
    PassageIndex index = build_passage_index(snapshot, {});
    // The form is built while snapshot is still intact, because the finder branch moves snapshot,
    // index and form away.
    nlohmann::json form = MF_TRY(question_form(snapshot, options));
    if (options.finder)
        return ask_by_meaning(options, std::move(snapshot), std::move(index), std::move(form));
    return answer_research_question(snapshot, index, options.question, form);
}

// Answers one research question against the project's A4 snapshot and keyword index, or through
// meaning search on the passage finder in PACK_DIR: the answer's mode line, then one line per tool
// call with its arguments and result.
int research_command(std::span<const std::string> args)
{
    const std::optional<Options> options = read_options(args);
    if (!options) {
        std::fputs("usage: mirefold-dev research FILE QUESTION [--scope ID] [--mode MODE] [--form JSON] [--finder PACK_DIR [--manifest FILE]]\n", stderr);
        return 2;
    }
    const Result<ResearchAnswer> answer = research(*options);
    if (!answer) {
        std::fprintf(stderr, "%s\n", answer.error().c_str());
        return 1;
    }
    print_answer(*answer);
    return 0;
}

// The option list appears here, in the usage text of research_command and in read_options, so a
// new option has to be added to all three, besides a field in Options.
const dev::Registrar research_registrar("research",
                                        "research FILE QUESTION [--scope ID] [--mode MODE] [--form JSON] [--finder PACK_DIR [--manifest FILE]]",
                                        research_command);

}
