/*
 * Routes a research question either to the tools, which answer at once, or to the meaning-search
 * worker, which answers later, and records the outcome as an exchange in the panel state. A
 * question sent to the worker is stored as pending with its request id. The per-frame update asks
 * the worker to read the passages when needed, then matches replies to pending exchanges by that
 * id. Asking and answering both need an installed index, and an early failure leaves the typed
 * question in place because only a recorded exchange clears it.
 */
#include "assist/research_panel.hpp"

#include <algorithm>
#include <ranges>

#include "core/validate.hpp"
#include "research/question_patterns.hpp"
#include "research/question_router.hpp"

namespace mirefold::assist {

namespace {

constexpr std::string_view STRAIGHT_QUOTE = "\"";
constexpr std::string_view LEFT_QUOTE = "\u201C";
constexpr std::string_view RIGHT_QUOTE = "\u201D";

// Gives the byte length of the opening mark at this position, or 0 for none, so the caller knows
// where the quoted text starts. A curly mark is several bytes long in UTF-8, hence the prefix
// comparison instead of a single character.
std::size_t opening_mark(std::string_view text, std::size_t at)
{
    if (text.substr(at).starts_with(STRAIGHT_QUOTE))
        return STRAIGHT_QUOTE.size();
    if (text.substr(at).starts_with(LEFT_QUOTE))
        return LEFT_QUOTE.size();
    return 0;
}

// A missing mark gives npos, the largest value, so the minimum picks whichever mark exists and is
// npos only when both are absent. The kinds may mix: a straight opening mark can be closed by a
// curly one.
std::size_t closing_mark(std::string_view text, std::size_t from)
{
    return std::min(text.find(STRAIGHT_QUOTE, from), text.find(RIGHT_QUOTE, from));
}

bool is_blank(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

// Keeps the order of the positions, because the worker's scores come back one per passage in that
// same order. The positions must come from this very index, as they are used without a range
// check.
std::vector<std::string> passage_texts(const research::ResearchIndexResult& index, const std::vector<std::uint64_t>& positions)
{
    std::vector<std::string> texts;
    texts.reserve(positions.size());
    for (const std::uint64_t position : positions)
        texts.push_back(index.passage_index.passages[position].text);
    return texts;
}

// The tools are not handed the mode "meaning". The caller read the mode out of these arguments, so
// when it is "meaning" they are known to be an object and the write is valid.
void fall_back_to_search(nlohmann::json& arguments, std::string_view mode)
{
    if (mode == "meaning")
        arguments["mode"] = "search";
}

// An explicit "meaning" mode goes to the worker even before it has read the passages. In "auto"
// the worker must be ready, and the question must look like a help or search request, hold no
// quoted phrase and not be limited to kinds without the manuscript.
bool goes_to_meaning(const research::ResearchPanelState& panel, const assist::MeaningSearchHandle& meaning, std::string_view question,
                     std::string_view mode)
{
    if (mode == "meaning")
        return true;
    if (mode != "auto" || !meaning_search_ready(panel, meaning))
        return false;
    const std::string intent = research::classify_question_intent(question);
    return (intent == "help" || intent == "search") && !has_quoted_phrase(question) &&
           (!panel.scope.kinds || kinds_include_manuscript(*panel.scope.kinds));
}

// Each check returns before anything is sent, so a failure changes only the status text and leaves
// the scope and the question box as they were.
void ask_meaning(research::ResearchPanelState& panel, std::string question, const nlohmann::json& arguments,
                 assist::MeaningSearchHandle& meaning)
{
    const research::ResearchIndexResult& index = *panel.index;
    Result<research::ScopedQuestion> scoped = research::resolve_scope_phrase(index.snapshot, question, arguments);
    if (!scoped) {
        panel.status_text = scoped.error();
        return;
    }
    // A question can consist of a scope phrase alone, which leaves nothing to compare by meaning.
    if (is_blank(scoped->rest)) {
        panel.status_text = research::MEANING_QUESTION_MISSING;
        return;
    }
    Result<std::vector<std::uint64_t>> positions =
        research::passages_in_scope(index.passage_index, index.snapshot, scoped->scope_id);
    if (!positions) {
        panel.status_text = positions.error();
        return;
    }
    // The worker gets the question without its scope phrase, while the exchange shows it in full.
    // The id must be stored with the pending exchange, since it is the only link to the reply.
    const std::uint64_t id = assist::send_meaning_query(meaning, scoped->rest, passage_texts(index, *positions));
    panel.scope.scope_id = scoped->scope_id;
    push_research_exchange(panel, std::move(question), research::PendingMeaning{scoped->scope_id, scoped->rest, id});
}

// The form follows the scope and page that the first tool call settled on.
void follow_first_call(research::ResearchScope& scope, const research::ResearchAnswer& answer)
{
    if (answer.calls.empty())
        return;
    const nlohmann::json& arguments = answer.calls.front().arguments;
    if (arguments.is_object() && arguments.contains("scopeId") && arguments["scopeId"].is_string())
        scope.scope_id = arguments["scopeId"].get<std::string>();
    // A page of 12 becomes "12" and a string is kept as it is. A page of 0, a missing page or
    // arguments that are not an object clear the field, so an earlier page does not linger.
    const nlohmann::json page = arguments.is_object() ? arguments.value("page", nlohmann::json()) : nlohmann::json();
    if (page.is_number() && page != 0)
        scope.page = page.dump();
    else if (page.is_string())
        scope.page = page.get<std::string>();
    else
        scope.page.clear();
}

void ask_tools(research::ResearchPanelState& panel, std::string question, const nlohmann::json& arguments)
{
    Result<research::ResearchAnswer> answer;
    // An exception from the tools becomes a status sentence instead of leaving the frame, and the
    // question stays in the box.
    try {
        answer = research::answer_research_question(panel.index->snapshot, panel.index->passage_index, question,
                                                    arguments);
    } catch (...) {
        panel.status_text = std::string(TOOLS_STOPPED) + research::fault_text();
        return;
    }
    if (!answer) {
        panel.status_text = answer.error();
        return;
    }
    follow_first_call(panel.scope, *answer);
    // The label is put in only after the tools have seen the empty question, so it serves as a
    // heading and is not searched for.
    if (question.empty())
        question = SELECTED_ANALYSIS;
    push_research_exchange(panel, std::move(question), std::move(*answer));
}

// Runs on each frame without a handle. Repeating it is harmless, because a failed exchange is no
// longer pending.
void fail_waiting_questions(research::ResearchPanelState& panel)
{
    if (panel.scope.mode == "meaning")
        panel.scope.mode = "auto";
    for (research::ResearchExchange& exchange : panel.exchanges)
        if (std::holds_alternative<research::PendingMeaning>(exchange.state))
            exchange.state = research::FailedExchange{std::string(MEANING_TURNED_OFF)};
}

// The passages of the manuscript root's scope, whatever the form chose.
void send_prepare(research::ResearchPanelState& panel, const research::ResearchIndexKey& current_key, assist::MeaningSearchHandle& meaning)
{
    const research::ResearchIndexResult& index = *panel.index;
    Result<std::vector<std::uint64_t>> positions =
        research::passages_in_scope(index.passage_index, index.snapshot, std::nullopt);
    // Nothing is recorded on failure, so the next frame's update tries again.
    if (!positions)
        return;
    // These three values belong together: the request id, the content it covered and the worker
    // that got it. The readiness test compares all of them.
    panel.prepare_request_id = assist::send_meaning_prepare(meaning, passage_texts(index, *positions));
    panel.prepared_key = current_key;
    panel.prepared_generation = meaning.generation;
}

// Whatever happens, the result is a finished state: the worker's own sentence, a ranking error, a
// caught exception or the ranked answer. The pending exchange supplies the query and scope that
// were sent, as the form may have changed since.
research::ExchangeState ranked_reply(const research::ResearchPanelState& panel, const research::PendingMeaning& pending, assist::MeaningReply reply)
{
    if (auto* failure = std::get_if<std::string>(&reply.outcome))
        return research::FailedExchange{std::move(*failure)};
    const auto& scores = std::get<std::vector<research::PassageScore>>(reply.outcome);
    try {
        Result<research::ResearchAnswer> answer =
            research::search_by_meaning(panel.index->passage_index, panel.index->snapshot, pending.query,
                                        pending.scope_id, scores, MEANING_RESULT_LIMIT);
        if (!answer)
            return research::FailedExchange{answer.error()};
        return std::move(*answer);
    } catch (...) {
        return research::FailedExchange{assist::meaning_panic_text()};
    }
}

void take_replies(research::ResearchPanelState& panel, assist::MeaningSearchHandle& meaning)
{
    // Takes what has already arrived and does not wait, so drawing is not held up.
    while (std::optional<assist::MeaningReply> reply = meaning.replies->try_receive()) {
        const auto waiting = std::ranges::find_if(panel.exchanges, [&](const research::ResearchExchange& exchange) {
            const auto* pending = std::get_if<research::PendingMeaning>(&exchange.state);
            return pending && pending->request_id == reply->request_id;
        });
        // The exchange may have been pushed out by newer ones or removed by a reset; its reply is
        // then discarded.
        if (waiting == panel.exchanges.end() || !panel.index)
            continue;
        const research::PendingMeaning pending = std::get<research::PendingMeaning>(waiting->state);
        waiting->state = ranked_reply(panel, pending, std::move(*reply));
    }
}

}

// Tries each position as an opening mark. In say "fog" the mark is at 4, the text starts at 5 and
// the closing mark is at 8, so it counts; in "" the closing mark sits right at the start of the
// text, so it does not.
bool has_quoted_phrase(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t mark = opening_mark(text, at);
        if (mark == 0)
            continue;
        const std::size_t close = closing_mark(text, at + mark);
        if (close != std::string_view::npos && close > at + mark)
            return true;
    }
    return false;
}

bool kinds_include_manuscript(std::string_view kinds)
{
    // Items are not trimmed: "manuscript, notes" matches, but "notes, manuscript" does not,
    // because its second item begins with a space.
    for (const auto item : std::views::split(kinds, ','))
        if (std::string_view(item.begin(), item.end()) == "manuscript")
            return true;
    return false;
}

bool meaning_search_ready(const research::ResearchPanelState& panel, const assist::MeaningSearchHandle& meaning)
{
    // The worker updates its status from another thread, so one copy is taken and all the tests
    // below see the same report.
    const assist::MeaningStatus status = assist::read_meaning_status(meaning);
    return panel.prepared_key && panel.prepared_generation == meaning.generation && panel.index &&
           research::content_equal(*panel.prepared_key, panel.index->key) && status.batch_id == panel.prepare_request_id &&
           status.ready && status.message.empty();
}

void push_research_exchange(research::ResearchPanelState& panel, std::string question, research::ExchangeState state)
{
    ++panel.exchange_counter;
    // With six kept, the oldest goes first and the new one makes six again.
    if (panel.exchanges.size() >= RESEARCH_EXCHANGES_KEPT)
        panel.exchanges.erase(panel.exchanges.begin());
    panel.exchanges.push_back({std::move(question), std::move(state), panel.exchange_counter});
    panel.question.clear();
}

// The record of what the worker has prepared is left alone, so a reset does not make it read the
// passages again.
void reset_research_scope(research::ResearchPanelState& panel)
{
    panel.scope = research::default_research_scope(panel.index ? panel.index->snapshot.manuscript_id : std::string());
    panel.exchanges.clear();
    panel.question.clear();
    panel.status_text.clear();
    panel.copy_notice.clear();
    panel.scope_open = false;
}

void ask_research_question(research::ResearchPanelState& panel, std::string question, nlohmann::json arguments,
                           assist::MeaningSearchHandle* meaning)
{
    if (!panel.index)
        return;
    panel.status_text.clear();
    panel.copy_notice.clear();
    // A missing mode, one that is not a string, or arguments that are not an object all count as
    // "auto".
    const nlohmann::json mode_value = arguments.is_object() ? arguments.value("mode", nlohmann::json()) : nlohmann::json();
    const std::string mode = mode_value.is_string() ? mode_value.get<std::string>() : "auto";
    if (!meaning) {
        fall_back_to_search(arguments, mode);
        ask_tools(panel, std::move(question), arguments);
        return;
    }
    // Writing requests stop here, before anything reaches the worker: the tools refuse them.
    if (is_blank(question) || !core::within_utf16_length(question, QUESTION_UNIT_LIMIT) ||
        research::is_writing_request(question)) {
        fall_back_to_search(arguments, mode);
        ask_tools(panel, std::move(question), arguments);
        return;
    }
    if (goes_to_meaning(panel, *meaning, question, mode))
        ask_meaning(panel, std::move(question), arguments, *meaning);
    else
        ask_tools(panel, std::move(question), arguments);
}


void update_meaning_exchanges(research::ResearchPanelState& panel, const research::ResearchIndexKey& current_key,
                              assist::MeaningSearchHandle* meaning)
{
    if (!meaning) {
        fail_waiting_questions(panel);
        return;
    }
    // An index that lags behind the current key is not sent; the passages wait until the matching
    // index is installed.
    const bool index_current = panel.index && panel.index->key == current_key;
    // Only a difference in content or a new worker generation triggers another reading. A key that
    // differs in other ways but has equal content does not.
    if (index_current && (!panel.prepared_key || panel.prepared_generation != meaning->generation ||
                          !research::content_equal(*panel.prepared_key, current_key)))
        send_prepare(panel, current_key, *meaning);
    take_replies(panel, *meaning);
}

}
