/*
 * Runs one continuity scan: it prepares the passages, gathers facts from them in order, and
 * derives findings and pending network pairs from those facts. Each selected passage is either
 * read into one running fact context or has an earlier scan's cached entry appended to it, so
 * later passages build on what earlier ones left there. Source changes, the registry signature and
 * the preferences decide which entries may stand in. The loop also fills the cache for the next
 * scan, which is handed back as state beside the result. Cancellation is polled between the stages
 * and gives up the whole scan without a partial result.
 */
#include "continuity/scan/scan.hpp"

#include <algorithm>
#include <optional>

#include "storyreaders/reader_text.hpp"
#include "continuity/facts/fact_storage.hpp"
#include "continuity/facts/passage_facts.hpp"
#include "continuity/facts/templates.hpp"
#include "continuity/facts/value_builders.hpp"
#include "continuity/findings/event_graph.hpp"
#include "continuity/findings/open_threads.hpp"
#include "continuity/findings/rule_runner.hpp"
#include "continuity/scan/scan_preparation.hpp"
#include "continuity/scoring/colour_check.hpp"
#include "continuity/scoring/pair_builders.hpp"
#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

namespace {

bool is_manuscript_record(const SourceRecord& record)
{
    return record.kind == "manuscript_passage";
}

void mark_changed(SourceChanges& changes, const std::string& ref, const SourceRecord& record)
{
    // The ref is marked for every kind of source, but the owner only for manuscript passages,
    // since a changed card or link does not force a document to be read again.
    changes.refs.insert(ref);
    if (is_manuscript_record(record) && record.owner)
        changes.documents.insert(*record.owner);
}

// Whether the earlier scan's cached reading of the passage still stands for it: a manuscript
// passage is read again whenever any source of its document changed, because its facts may rest
// on the document's earlier passages.
const SourceCacheEntry* usable_entry(const ScanState& earlier, const SourceChanges& changes, const Passage& passage)
{
    if (!changes.refs.empty() && changes.refs.contains(passage.ref))
        return nullptr;
    if (passage.group == GROUP_MANUSCRIPT && passage.location.file_id && !passage.location.file_id->empty() &&
        changes.documents.contains(*passage.location.file_id))
        return nullptr;
    // The digest is compared on top of the change sets, so an entry is used only for the same
    // plain text it was made from.
    const auto found = earlier.source_cache.find(passage.ref);
    if (found == earlier.source_cache.end() || found->second.source_digest != passage.source_digest)
        return nullptr;
    return &found->second;
}

template<class T>
std::vector<T> items_after(const std::vector<T>& list, std::size_t start)
{
    // The start must not lie beyond the end of the list. Callers pass a size taken before the list
    // grew; if nothing was added, the result is empty.
    return {list.begin() + static_cast<std::ptrdiff_t>(start), list.end()};
}

// Text that looks like assistant instructions is withheld whatever facts it gave. Otherwise a
// passage is withheld only if it gave no fact, reported accounts are switched off and it matches
// the quote or question pattern; a single new fact makes it count as checked.
bool withheld(const Passage& passage, std::size_t new_facts, const Preferences& preferences)
{
    const std::string_view text = passage.plain_text ? std::string_view(*passage.plain_text) : std::string_view();
    if (looks_like_assistant_instructions(text))
        return true;
    return new_facts == 0 && !preferences.reported_accounts && pattern::js_is_match(quote_or_question_pattern(), text);
}

// A card that records a plot thread as still open, about an entity of the registry.
std::optional<Fact> card_open_thread_fact(const Passage& passage, const EntityRegistry& registry)
{
    const std::string_view text = passage.plain_text ? std::string_view(*passage.plain_text) : std::string_view();
    if (looks_like_assistant_instructions(text))
        return std::nullopt;
    // Either the tag or a matching line makes the card a candidate, but the status pattern must
    // match in both cases, since the matched text becomes the evidence.
    const bool tagged = std::find(passage.tags.begin(), passage.tags.end(), "plot-thread") != passage.tags.end();
    if (!tagged && !pattern::js_is_match(plot_thread_line_pattern(), text))
        return std::nullopt;
    const auto status = pattern::js_captures(open_thread_status_pattern(), text);
    if (!status || !passage.card_id)
        return std::nullopt;
    // The fact needs an entity as its subject, so a card without an entry in the registry gives
    // none.
    const auto entry = std::find_if(registry.entries.begin(), registry.entries.end(),
                                    [&](const EntityEntry& e) { return e.id == *passage.card_id; });
    if (entry == registry.entries.end())
        return std::nullopt;
    Fact fact;
    fact.subject = entity_ref_with_key(entry->id, entry->title);
    fact.object = entity_ref_new("open", "open");
    fact.attribute = "open thread";
    fact.evidence = make_evidence(passage, pattern::js_capture_text(*status, text, 0), fact.object, EVIDENCE_AUTHOR_RECORD, "");
    return fact;
}

// Reads the passage into the running context and keeps what it added as the passage's entry.
SourceCacheEntry read_passage(FactContext& context, const Passage& passage, const Preferences& preferences)
{
    // The context only accumulates, so this passage's share is whatever lies beyond these marks.
    // With 10 facts before and 13 after, the entry keeps the last three.
    const std::size_t facts = context.facts.size();
    const std::size_t changes = context.attribute_changes.size();
    const std::size_t rules = context.world_rules.size();
    const std::size_t travel = context.travel_rules.size();
    const FactCounters before = context.counters;
    const std::uint64_t ids = context.generated_fact_ids;
    extract_passage_facts(context, passage);
    SourceCacheEntry entry;
    entry.source_digest = passage.source_digest;
    entry.facts = items_after(context.facts, facts);
    entry.pair_records = items_after(context.attribute_changes, changes);
    entry.keyed_records = items_after(context.world_rules, rules);
    entry.keyed_pair_records = items_after(context.travel_rules, travel);
    // Exactly one of withheld and checked is 1, so a passage adds one to either the omitted or the
    // checked total.
    entry.withheld = withheld(passage, entry.facts.size(), preferences) ? 1 : 0;
    entry.checked = 1 - entry.withheld;
    // Counters are stored as differences, which lets a later scan add them to a context whose
    // totals are different.
    entry.sentences_withheld = context.counters.sentences_skipped - before.sentences_skipped;
    entry.references_unresolved = context.counters.pronouns - before.pronouns;
    entry.references_used = context.counters.inferred_subjects - before.inferred_subjects;
    entry.sentences_examined = context.counters.sentences_examined - before.sentences_examined;
    entry.fact_ids = context.generated_fact_ids - ids;
    // Taken as the flag stands after the read, not as a difference from before it.
    entry.limit_reached = context.truncated;
    return entry;
}

template<class T>
void append(std::vector<T>& to, const std::vector<T>& items)
{
    to.insert(to.end(), items.begin(), items.end());
}

// The passages whose cached entries stood in for reading them since the running manuscript context
// last started afresh. The context is moved past them only when a passage after them is read: that
// keeps a rescan from walking the context through every unchanged document, and gives the read
// passage exactly the context that moving past each of them would have given.
class DeferredContext {
public:
    // Only passages since the last fresh start need to be remembered. Take cached A1 and A2 of one
    // document, then cached B1 and B2 of another with no gap between them: B1 drops A1 and A2 from
    // the list, and a read of B3 clears the context and moves it past B1 and B2 only.
    void passed(const Passage& passage)
    {
        if (starts_afresh(passage)) {
            pending_.clear();
            fresh_ = true;
        } else if (pending_.empty()) {
            // The first passage pending after a read continues the same document, so what the
            // context already holds still counts and must not be cleared.
            fresh_ = false;
        }
        // Keeps a pointer, so the passages must stay in place until the next read or fresh start.
        pending_.push_back(&passage);
        last_key_ = passage_document_key(passage);
    }

    // Must run before the passage itself is read, because the read relies on the context the
    // pending passages would have left.
    void read(FactContext& context, const Passage& passage)
    {
        // What the context held before the first pending passage no longer counts when that passage
        // started it afresh; the context itself may still name an older document.
        if (fresh_ && !pending_.empty()) {
            context.running_context.clear();
            context.running_context_document.reset();
        }
        for (const Passage* earlier : pending_)
            rolling_passage_context(context, *earlier);
        pending_.clear();
        // Lets a cached passage that follows in the same document count as a continuation. The
        // fresh flag may stay set here, because it is consulted only with passages pending, and
        // the first of those sets it again.
        last_key_ = passage_document_key(passage);
    }

private:
    // The context is cleared at this passage whatever came before it.
    bool starts_afresh(const Passage& passage) const
    {
        // Anything outside the manuscript always starts afresh; a manuscript passage does so after
        // a gap or when its document differs from that of the passage before.
        return passage.group != GROUP_MANUSCRIPT || passage.after_gap || passage_document_key(passage) != last_key_;
    }

    // In scan order, all since the last read or fresh start.
    std::vector<const Passage*> pending_;
    // Document key of the passage last handed to either method; empty before the first.
    std::string last_key_;
    // Whether the first pending passage started the context afresh.
    bool fresh_ = false;
};

// Stands the cached entry in for reading the passage.
void take_cached(FactContext& context, const Passage& passage, const SourceCacheEntry& entry)
{
    // The entry records no carried subject, so one left by an earlier passage is dropped rather
    // than passed on to the next passage read.
    context.carried_subject.reset();
    context.carried_subject_document = std::string(passage_document_key(passage));
    append(context.facts, entry.facts);
    append(context.attribute_changes, entry.pair_records);
    append(context.world_rules, entry.keyed_records);
    append(context.travel_rules, entry.keyed_pair_records);
    context.counters.sentences_skipped += entry.sentences_withheld;
    context.counters.pronouns += entry.references_unresolved;
    context.counters.inferred_subjects += entry.references_used;
    context.counters.sentences_examined += entry.sentences_examined;
    // Set after the facts are appended, so it points past this passage's own facts.
    context.counters.facts_at_last_passage_end = context.facts.size();
    // Moves the id counter on by as many ids as the original read used up, so later passages do
    // not get ids this passage's facts already took.
    context.generated_fact_ids += entry.fact_ids;
    context.truncated = context.truncated || entry.limit_reached;
}

// One record per key; a later record takes the earlier one's place.
template<class T>
std::vector<T> one_per_key(const std::vector<T>& records)
{
    std::vector<T> out;
    std::unordered_map<std::string, std::size_t> at;
    for (const T& record : records) {
        // The map gives each key its place in the output. Records with keys a, b, a give two
        // records: the second a in first place, then b.
        const auto [found, added] = at.try_emplace(record.key, out.size());
        if (added)
            out.push_back(record);
        else
            out[found->second] = record;
    }
    return out;
}

bool outside_selection(const Passage& passage, const Preferences& preferences)
{
    return (passage.group == GROUP_CARD && !preferences.include_cards) ||
           (passage.group == GROUP_LINK && !preferences.include_links);
}

using NetworkBuilder = std::vector<PendingPair> (*)(const ManuscriptReading&, const EntityRegistry&, std::string_view,
                                                   const Preferences&);

// Gives the weekday builder the common signature of the table; it has no use for the registry.
std::vector<PendingPair> weekdays_builder(const ManuscriptReading& reading, const EntityRegistry&,
                                          std::string_view revision, const Preferences& preferences)
{
    return pair_weekdays(reading, revision, preferences);
}

// The switches are pointers to members, so one constant table can be applied to the settings of
// any scan.
struct NetworkStep {
    PackNetwork network;
    bool NetworkSwitches::*installed;
    bool Preferences::*preference;
    NetworkBuilder build;
    bool cancel_point_after;
};

// The pair builders in the scan's order. The stated-limits and objects builders run without a cancel
// point between them.
constexpr NetworkStep NETWORK_STEPS[] = {
    {PackNetwork::Ages, &NetworkSwitches::ages_network, &Preferences::timeline, pair_ages, true},
    {PackNetwork::Places, &NetworkSwitches::places_network, &Preferences::timeline, pair_places, true},
    {PackNetwork::Weekdays, &NetworkSwitches::weekdays_network, &Preferences::timeline, weekdays_builder, true},
    {PackNetwork::Years, &NetworkSwitches::years_network, &Preferences::timeline, pair_years, true},
    {PackNetwork::Knowledge, &NetworkSwitches::knowledge_network, &Preferences::plot_states, pair_knowledge, true},
    {PackNetwork::NamesAndRelations, &NetworkSwitches::relations_network, &Preferences::relationships, pair_relations,
     true},
    {PackNetwork::LifeAndDeath, &NetworkSwitches::deaths_network, &Preferences::plot_states, pair_deaths, true},
    {PackNetwork::StatedLimits, &NetworkSwitches::limits_network, &Preferences::plot_states, pair_limits, false},
    {PackNetwork::Objects, &NetworkSwitches::objects_network, &Preferences::plot_states, pair_objects, true},
};

// Fills the pending list of every network that is installed and asked for; false once cancelled.
bool build_network_pairs(ScanResult& result, const ScanPreparation& prepared, std::string_view revision,
                         const ScanSettings& settings, const CancelTest& cancelled)
{
    // Read once for every builder: the chapters, people and ages are the same for all of them, and
    // so are the sentences and aligned text of each passage that most of their readers walk.
    const storyreaders::ReaderTextMemo memo;
    std::optional<ManuscriptReading> reading;
    for (const NetworkStep& step : NETWORK_STEPS) {
        // A network needs both its switch and its preference; otherwise its slot is left
        // untouched.
        if (!(settings.networks.*step.installed) || !(settings.preferences.*step.preference))
            continue;
        // Built for the first network that runs and shared by the rest, so a scan with no network
        // enabled never pays for it.
        if (!reading)
            reading.emplace(prepared.passages);
        result.network_slots[network_index(step.network)].pending =
            step.build(*reading, prepared.registry, revision, settings.preferences);
        if (step.cancel_point_after && cancelled())
            return false;
    }
    return true;
}

// What the passage loop gathers outside the fact context: the cache goes into the kept state, the
// card facts go to the rule checks.
struct SourceLoop {
    std::unordered_map<std::string, SourceCacheEntry> cache;
    std::vector<Fact> card_thread_facts;
};

}

// Compares the two tables by ref in two passes: the first finds new and altered sources, the
// second those that are gone.
SourceChanges detect_source_changes(const SourceTable& earlier, const SourceTable& current)
{
    SourceChanges changes;
    for (const auto& [ref, record] : current) {
        const auto old = earlier.find(ref);
        if (old == earlier.end()) {
            mark_changed(changes, ref, record);
            continue;
        }
        const bool moved = old->second.owner != record.owner;
        if (old->second.identity != record.identity || (old->second.position != record.position && is_manuscript_record(record) && moved)) {
            mark_changed(changes, ref, record);
            // A passage that moved to another file changes both: facts in the file it left may
            // have rested on it, as the rolling context of that file's later passages.
            if (moved)
                mark_changed(changes, ref, old->second);
        }
    }
    // A removed manuscript passage marks its document too, so the passages that remain there are
    // read again without it.
    for (const auto& [ref, record] : earlier)
        if (!current.contains(ref))
            mark_changed(changes, ref, record);
    return changes;
}

// The earlier state is only read, so a cancelled scan leaves it fit for the next attempt. Null, or
// a state of another project, means every selected passage is read.
ScanOutcome run_continuity_scan(const ScanInput& input, const ScanSettings& settings, const ScanState* earlier,
                                const CancelTest& cancelled)
{
    const Preferences& preferences = settings.preferences;
    const ScanState* considered = earlier && earlier->project_id == input.project_id ? earlier : nullptr;
    SourceTable sources;
    build_source_records(input.sources, 0, card_type_map(input.cards), sources);
    const SourceChanges changes = considered ? detect_source_changes(considered->source_map, sources) : SourceChanges{};

    // An empty list that is never destroyed, used when the settings bring no aliases.
    static const std::vector<SavedAlias>& no_aliases = *new const std::vector<SavedAlias>();
    auto prepared = std::make_shared<ScanPreparation>(prepare_scan_passages(
        input, settings.saved_aliases ? *settings.saved_aliases : no_aliases, preferences,
        considered ? &considered->passage_index : nullptr));
    if (cancelled())
        return ScanCancelled{};
    const EntityRegistry& registry = prepared->registry;
    // Cached facts were drawn with a particular registry and set of preferences, so both must be
    // equal. The passage texts and sentences were already offered for reuse above on the project
    // alone, so a changed registry still spares converting unchanged sources.
    const bool reuse = considered && considered->registry_signature == registry.signature &&
                       considered->preferences == preferences;

    ScanResult result;
    FactContext context = build_name_pattern(registry, input, preferences);
    result.coverage_limited = registry.entries.size() > MAX_REGISTRY_ENTRIES || context.truncated;
    SourceLoop loop;
    DeferredContext deferred;
    const std::vector<Passage>& passages = prepared->passages.passages;
    for (std::size_t position = 0; position < passages.size(); ++position) {
        // The poll also happens at position 0, and then once every stride, skipped passages
        // included in the count.
        if (position % CANCEL_STRIDE == 0 && cancelled())
            return ScanCancelled{};
        const Passage& passage = passages[position];
        // A passage left out by the preferences adds no facts and gets no cache entry.
        if (outside_selection(passage, preferences)) {
            ++result.sources_outside_selection;
            continue;
        }
        const SourceCacheEntry* cached = reuse ? usable_entry(*considered, changes, passage) : nullptr;
        SourceCacheEntry entry;
        if (cached) {
            take_cached(context, passage, *cached);
            deferred.passed(passage);
            // The copy goes into the new cache, so an unchanged passage keeps its entry over many
            // scans, its open-thread fact included.
            entry = *cached;
            ++result.sources_reused;
        } else {
            deferred.read(context, passage);
            entry = read_passage(context, passage, preferences);
            // Stored in the entry rather than only in the loop's list, so a later scan finds it
            // without matching the card again.
            if (preferences.open_threads && passage.group == GROUP_CARD)
                entry.open_thread_fact = card_open_thread_fact(passage, registry);
            ++result.sources_read;
        }
        if (entry.open_thread_fact)
            loop.card_thread_facts.push_back(*entry.open_thread_fact);
        result.sources_checked += entry.checked;
        result.sources_omitted += entry.withheld;
        result.sentences_withheld += entry.sentences_withheld;
        result.references_unresolved += entry.references_unresolved;
        result.references_used += entry.references_used;
        result.coverage_limited = result.coverage_limited || entry.limit_reached;
        // Comes last because it moves the entry away. For a repeated ref the later passage's entry
        // stays.
        loop.cache.insert_or_assign(passage.ref, std::move(entry));
    }
    if (cancelled())
        return ScanCancelled{};

    // Rules are reduced to the last record per key, while facts and attribute changes go in whole.
    const EventGraph graph = build_event_graph(context.facts, one_per_key(context.world_rules),
                                               one_per_key(context.travel_rules), context.attribute_changes);
    const CandidateList candidates = run_rule_checks(context.facts, prepared->passages, loop.card_thread_facts, preferences, graph);
    EmittedFindings emitted =
        emit_findings(candidates.candidates, prepared->passages, input.content_modified, preferences, MAX_SCAN_FINDINGS);
    if (cancelled())
        return ScanCancelled{};
    // The colour step is given the emitted findings, so it has to run before they are moved into
    // the result below.
    if (settings.networks.colour_network)
        result.colour_candidates =
            colour_step({prepared->passages, registry, context.facts, context.colour_facts, context.pronoun_requests,
                         settings.link_scorer, input.content_modified, preferences, true, settings.networks.link_names},
                        emitted.findings);
    if (!build_network_pairs(result, *prepared, input.content_modified, settings, cancelled))
        return ScanCancelled{};

    // These are pointers to facts, so the context's list must not change until the numbered
    // records are made.
    const std::vector<const Fact*> eligible = eligible_story_facts(context.facts);
    result.story_facts = facts_to_numbered_records(eligible, MAX_STORY_FACTS, 0, input);
    result.story_facts_total = eligible.size();
    // A count exactly at the maximum is not capped; the total counts the eligible facts beyond it
    // too.
    result.story_facts_capped = eligible.size() > MAX_STORY_FACTS;
    result.findings = std::move(emitted.findings);
    result.findings_total = emitted.total;
    result.project_id = input.project_id;
    result.content_modified = input.content_modified;
    result.sources_offered = input.sources_offered;
    result.sources_skipped = input.sources_skipped;
    result.total_units = input.total_units;
    // Adds to what the loop already counted: 3 passages withheld and 2 sources skipped give 5
    // omitted.
    result.sources_omitted += input.sources_skipped;
    result.cards_capped = input.cards_capped;
    result.relationships_capped = input.relationships_capped;
    // Coverage counts as limited for any single reason, be it a full registry, a truncated read,
    // overflowing candidates, cut findings or capped or skipped input.
    result.coverage_limited = result.coverage_limited || candidates.overflowed || emitted.cut || input.cards_capped ||
                              input.relationships_capped || input.sources_skipped != 0;

    ScanCompleted completed;
    // Above this size the result is still returned, but without state, so this scan leaves nothing
    // for a later one to reuse.
    if (passages.size() <= MAX_STATE_PASSAGES) {
        ScanState state{input.project_id, registry.signature, std::move(sources), {}, std::move(loop.cache), preferences};
        // The index shares the texts and sentences with the passages, so the state stays usable
        // after the result is gone.
        index_passages_by_ref(passages, state.passage_index);
        completed.state = std::move(state);
    }
    // Points at the passages but shares ownership of the whole preparation, which keeps them alive
    // with the result and avoids a copy.
    result.passages = std::shared_ptr<const PassageSet>(prepared, &prepared->passages);
    completed.result = std::move(result);
    return completed;
}

}
