/*
 * Answers batches of statement pairs with one checker model out of several. Each public entry
 * passes its own row of settings to one common path, which tests the batch, finds or loads the
 * model, turns each pair into tokens, runs the session and makes probabilities of the logits. The
 * loaded models live in the slots of the caller's CheckerModels, so a call for another checker can
 * empty the slot that an earlier call filled. Failures travel up as a text, and the first one ends
 * the call.
 */
#include "models/scorer.hpp"

#include "core/utf8.hpp"
#include "models/shared_text.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>

namespace mirefold::models {

namespace {

// What sets one scoring entry apart from the others.
struct CheckerEntry {
    // Which member of CheckerModels holds this checker's loaded model; a pointer to member lets
    // one loader serve every slot.
    std::optional<CheckerModel> CheckerModels::* slot;
    CheckerFiles files;
    // Held by reference, so the list must live as long as the entry, which is never destroyed.
    const LabelList& labels;
    bool (*accepts)(std::string_view kind);
    // Absent for the checkers that every pack has.
    bool (*present)(const CheckerModels&);
    std::string_view missing_sentence;
    // Absent for the linker, which answers with its labels file's threshold.
    std::optional<float> threshold;
};

constexpr std::string_view TOO_MANY_PAIRS = "At most {} pairs can be checked at once.";
constexpr std::string_view PAIR_REFUSED = "The continuity pack only checks short eye and hair colour passages.";

bool accepts_colour(std::string_view kind) { return kind == "eyes" || kind == "hair"; }
bool accepts_relation(std::string_view kind) { return kind == "relation"; }
bool accepts_age(std::string_view kind) { return kind == "age"; }
bool accepts_place(std::string_view kind) { return kind == "place"; }
bool accepts_day(std::string_view kind) { return kind == "day"; }
bool accepts_year(std::string_view kind) { return kind == "years"; }
bool accepts_knowledge(std::string_view kind) { return kind == "first meeting"; }
bool accepts_death(std::string_view kind) { return kind == "death"; }
bool accepts_limit(std::string_view kind) { return kind == "can't read" || kind == "can't write" || kind == "can't swim"; }
// The set holds std::string keys, hence the copy. The match is exact: "ring" is taken, "Ring" is
// not.
bool accepts_object(std::string_view kind) { return possession_nouns().contains(std::string(kind)); }

// The entries are allocated once and never freed, so no destructor runs on them at exit. The last
// value is the threshold handed back with the scores; it is not applied to them here.
const CheckerEntry& COLOURS = *new const CheckerEntry{ &CheckerModels::colours, COLOUR_CHECKER, JUDGE_LABELS, accepts_colour, nullptr, {}, 0.6F };
const CheckerEntry& LINKER = *new const CheckerEntry{ &CheckerModels::linker, LINKER_CHECKER, LINKER_LABELS, is_linker_pronoun, nullptr, {}, std::nullopt };
const CheckerEntry& RELATIONS = *new const CheckerEntry{ &CheckerModels::relations, RELATION_CHECKER, JUDGE_LABELS, accepts_relation,
    has_relation_model, "The installed continuity pack has no relations checker.", 0.9F };
const CheckerEntry& AGES = *new const CheckerEntry{ &CheckerModels::ages, AGE_CHECKER, JUDGE_LABELS, accepts_age, has_age_model,
    "The installed continuity pack has no ages checker.", 0.5F };
const CheckerEntry& PLACES = *new const CheckerEntry{ &CheckerModels::places, PLACE_CHECKER, JUDGE_LABELS, accepts_place, has_place_model,
    "The installed continuity pack has no places checker.", 0.5F };
const CheckerEntry& DAYS = *new const CheckerEntry{ &CheckerModels::days, DAY_CHECKER, JUDGE_LABELS, accepts_day, has_day_model,
    "The installed continuity pack has no weekdays checker.", 0.5F };
const CheckerEntry& YEARS = *new const CheckerEntry{ &CheckerModels::years, YEAR_CHECKER, JUDGE_LABELS, accepts_year, has_year_model,
    "The installed continuity pack has no years checker.", 0.5F };
const CheckerEntry& KNOWLEDGE = *new const CheckerEntry{ &CheckerModels::knowledge, KNOWLEDGE_CHECKER, JUDGE_LABELS, accepts_knowledge,
    has_knowledge_model, "The installed continuity pack has no knowledge checker.", 0.95F };
const CheckerEntry& DEATHS = *new const CheckerEntry{ &CheckerModels::deaths, DEATH_CHECKER, JUDGE_LABELS, accepts_death, has_death_model,
    "The installed continuity pack has no life-and-death checker.", 0.5F };
const CheckerEntry& LIMITS = *new const CheckerEntry{ &CheckerModels::limits, LIMIT_CHECKER, JUDGE_LABELS, accepts_limit, has_limit_model,
    "The installed continuity pack has no stated-limits checker.", 0.98F };
const CheckerEntry& OBJECTS = *new const CheckerEntry{ &CheckerModels::objects, OBJECT_CHECKER, JUDGE_LABELS, accepts_object, has_object_model,
    "The installed continuity pack has no objects checker.", 0.5F };

// Lengths are counted in characters, not bytes, so a subject of 120 accented letters still passes
// although it takes more than 120 bytes.
bool pair_is_acceptable(const CheckerEntry& entry, const ScorerPair& pair)
{
    return entry.accepts(pair.kind) && core::utf8_char_count(pair.subject) <= MAX_SUBJECT_CHARS
        && core::utf8_char_count(pair.excerpt_a) <= MAX_EXCERPT_CHARS
        && core::utf8_char_count(pair.excerpt_b) <= MAX_EXCERPT_CHARS;
}

// The count is tested first, so an oversized batch is refused without looking at its pairs. One
// refused pair refuses the whole batch.
Status validate_batch(const CheckerEntry& entry, std::span<const ScorerPair> pairs)
{
    if (pairs.size() > MAX_PAIRS)
        return fail(fmt::format(fmt::runtime(TOO_MANY_PAIRS), MAX_PAIRS));
    for (const ScorerPair& pair : pairs)
        if (!pair_is_acceptable(entry, pair))
            return fail(std::string(PAIR_REFUSED));
    return {};
}

// The pointer returned leads into the slot itself and holds until the slots are next emptied, so
// it must not be kept across scoring calls. A filled slot is returned at once, with no second look
// at the pack or its digests.
Result<const CheckerModel*> loaded_checker(CheckerModels& models, const CheckerEntry& entry)
{
    std::optional<CheckerModel>& slot = models.*entry.slot;
    if (slot)
        return &*slot;
    if (entry.present && !entry.present(models))
        return fail(std::string(entry.missing_sentence));
    // This comes after the test for a missing checker, so asking for one the pack lacks leaves the
    // loaded model in place. It comes before the load, so the old and the new model are not held
    // together. If the load then fails, the slot stays empty and the next call tries again.
    unload_checker_models(models);
    const auto runtime = MF_TRY(ensure_runtime(models));
    const auto path = [&](std::string_view name) { return pack_file_path(models.pack, name); };
    // A file the manifest lists is used only as the bytes it lists, whatever checksums.txt says.
    const PackManifest& manifest = *models.pack.manifest;
    const CheckerDigests digests { manifest_sha256(manifest, entry.files.model),
        manifest_sha256(manifest, PACK_TOKENIZER_FILE), manifest_sha256(manifest, entry.files.labels) };
    slot = MF_TRY(load_checker_model(runtime, path(entry.files.model), path(PACK_TOKENIZER_FILE),
        path(entry.files.labels), entry.labels, models.threads, digests));
    return &*slot;
}

// Validation comes before loading, so a refused batch neither loads a model nor pushes out the one
// in use.
Result<PairScores> score_with(CheckerModels& models, const CheckerEntry& entry, std::span<const ScorerPair> pairs)
{
    MF_TRY_STATUS(validate_batch(entry, pairs));
    // An empty batch needs only the threshold. With a fixed one, such as 0.6 for colours, the
    // answer comes without a model, even if the pack has no such checker. The linker has none and
    // goes on to load its model, since its threshold comes with it.
    if (pairs.empty() && entry.threshold)
        return PairScores { {}, *entry.threshold };
    const CheckerModel* model = MF_TRY(loaded_checker(models, entry));
    auto scores = MF_TRY(judge_pairs(*model, pairs));
    return PairScores { std::move(scores), entry.threshold.value_or(model->threshold) };
}

// The names must match the inputs of the model. No segment ids are passed.
std::vector<ModelInput> checker_inputs(const Encoding& encoding)
{
    return { { "input_ids", widen_token_values(encoding.ids) },
        { "attention_mask", widen_token_values(encoding.attention_mask) } };
}

}

// Plain functions with one signature, so that each can stand in the table below as a ScoringEntry
// pointer.
Result<PairScores> score_colour_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, COLOURS, p); }
Result<PairScores> score_pronoun_links(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, LINKER, p); }
Result<PairScores> score_relation_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, RELATIONS, p); }
Result<PairScores> score_age_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, AGES, p); }
Result<PairScores> score_place_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, PLACES, p); }
Result<PairScores> score_day_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, DAYS, p); }
Result<PairScores> score_year_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, YEARS, p); }
Result<PairScores> score_knowledge_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, KNOWLEDGE, p); }
Result<PairScores> score_death_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, DEATHS, p); }
Result<PairScores> score_limit_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, LIMITS, p); }
Result<PairScores> score_object_pairs(CheckerModels& m, std::span<const ScorerPair> p) { return score_with(m, OBJECTS, p); }

// Names are compared exactly, case included. The caller must test for null before calling the
// result.
ScoringEntry scoring_entry_for_slot(std::string_view slot)
{
    static constexpr std::pair<std::string_view, ScoringEntry> ENTRIES[] = {
        { "colours", score_colour_pairs },
        { "linker", score_pronoun_links },
        { "relations", score_relation_pairs },
        { "ages", score_age_pairs },
        { "places", score_place_pairs },
        { "days", score_day_pairs },
        { "years", score_year_pairs },
        { "knowledge", score_knowledge_pairs },
        { "deaths", score_death_pairs },
        { "limits", score_limit_pairs },
        { "objects", score_object_pairs },
    };
    for (const auto& [name, entry] : ENTRIES)
        if (name == slot)
            return entry;
    return nullptr;
}

// Pairs are run one at a time, so the scores line up with the pairs by index; an empty span gives
// an empty list.
Result<std::vector<Probabilities>> judge_pairs(const CheckerModel& model, std::span<const ScorerPair> pairs)
{
    std::vector<Probabilities> scores;
    scores.reserve(pairs.size());
    for (const ScorerPair& pair : pairs)
        scores.push_back(MF_TRY(judge_one_pair(model, pair)));
    return scores;
}

Result<Probabilities> judge_one_pair(const CheckerModel& model, const ScorerPair& pair)
{
    if (!model.tokenizer || !model.session.session)
        return fail(std::string(PACK_NOT_INSTALLED));
    // Subject, kind and earlier excerpt form the first segment, as in "Anna | eyes | Her eyes were
    // blue."; the later excerpt is the second. The order and the separators are part of the
    // model's input, so changing them changes the scores.
    const std::string first = fmt::format("{} | {} | {}", pair.subject, pair.kind, pair.excerpt_a);
    const Encoding encoding = MF_TRY(model.tokenizer->encode_pair(first, pair.excerpt_b));
    const ModelOutput logits = MF_TRY(run_model(model.session, checker_inputs(encoding), "logits"));
    // A checker answers three float logits; anything else is a pack this program cannot read.
    if (logits.element_type != ort::ElementType::Float || logits.floats.size() < 3)
        return fail(std::string(PACK_MISMATCH));
    // More than three logits pass the test above; the extra ones then take a share of the sum, and
    // the three probabilities add up to less than 1.
    return temperature_softmax(logits.floats, model.temperature);
}

Probabilities temperature_softmax(std::span<const float> logits, float temperature)
{
    float largest = std::numeric_limits<float>::lowest();
    for (float x : logits)
        if (x / temperature > largest)
            largest = x / temperature;
    // Only the first three exponentials are kept; the rest only add to the sum.
    Probabilities first {};
    float sum = 0.0F;
    for (std::size_t i = 0; i < logits.size(); ++i) {
        // The largest value gives exp(0) = 1, so the sum is at least 1 and the division below
        // cannot be by zero.
        const float e = std::exp(logits[i] / temperature - largest);
        if (i < first.size())
            first[i] = e;
        sum += e;
    }
    return { first.at(0) / sum, first.at(1) / sum, first.at(2) / sum };
}

}
