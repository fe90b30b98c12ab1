/*
 * Turns a finished research answer into widgets, choosing the section by the answer's mode and
 * reading the typed result from its first or last tool call. Drawing does not carry out requests
 * on the spot: clicks on pills are left in the shared results context, where the exchange drawing
 * handles copied words and the panel handles the next batch. Open sections and the number of
 * passages shown live in the ImGui window storage, keyed by the exchange's sequence, so they
 * outlast the frame. The text and ordering helpers hold no state and need no window.
 */
#include "assistpanels/research_results.hpp"

#include "assistpanels/continuity_widgets.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/window_shell.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <imgui.h>

#include <algorithm>

namespace mirefold::assistpanels {

namespace {

using Role = ui::PaletteRole;
using research::ResearchSourceRef;

constexpr std::string_view STALE_INDEX = "The project changed after this index was built, so these results may be out of date.";

// At least 1, so that wrap widths and the sizes derived from this stay positive in a window
// squeezed to nothing.
float available_width()
{
    return std::max(ImGui::GetContentRegionAvail().x, 1.0f);
}

// Changes the vertical gap and keeps the horizontal one. The push belongs to the caller's
// StyleVars, so it lasts as long as that object does.
void item_spacing_y(ui::StyleVars& vars, float y)
{
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, y));
}

// Expects the first byte of a character: 0xE2 shifted right by 4 is 0xE, so the length is 3. A
// continuation byte such as 0x80 matches none of the tests and comes out as 4.
std::uint32_t utf8_length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    return 4;
}

// The byte offset of a UTF-16 position: one inside a character above U+FFFF moves to its end, one
// past the end is the text's length.
std::size_t byte_at_unit(std::string_view text, std::uint64_t unit)
{
    std::size_t byte = 0;
    std::uint64_t units = 0;
    // For "a", a four-byte character and "b", unit 2 falls inside the pair: after "a" the count is
    // 1 at byte 1, then 3 at byte 5, and the loop stops with 5. The clamp keeps a character cut
    // off at the end of the text from carrying the offset past it.
    while (byte < text.size() && units < unit) {
        std::uint32_t length = utf8_length(static_cast<unsigned char>(text[byte]));
        units += length == 4 ? 2 : 1;
        byte = std::min(text.size(), byte + length);
    }
    return byte;
}

// A run of text with one face and one colour. Pieces are joined with nothing between them, so any
// space has to be part of a piece's text.
struct Piece {
    std::string text;
    ui::TextFace face;
    ui::Color32 color;
};

// One wrapping label made of styled pieces, as one item.
void pieces_label(ui::Shell& shell, const std::vector<Piece>& pieces)
{
    ui::LayoutJob job;
    job.wrap_width = available_width();
    for (const Piece& piece : pieces) {
        ui::LayoutSection section;
        // Sections are byte ranges of the joined text, so the start is taken before the piece is
        // appended and the end after it. "12" followed by " words" gives 0 to 2 and 2 to 8.
        section.byte_start = job.text.size();
        job.text += piece.text;
        section.byte_end = job.text.size();
        section.format.family = std::string(piece.face.family);
        section.format.size = piece.face.size;
        section.format.color = piece.color;
        job.sections.push_back(section);
    }
    // Kept as a copy because the job is moved into the layout, while the log call below still
    // needs the text.
    std::string text = job.text;
    ui::Galley galley = ui::layout_text(shell.fonts(), std::move(job));
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ui::paint_galley(shell, galley, pos.x, pos.y);
    // Painting at a position does not make an ImGui item. The Dummy reserves the space, advances
    // the cursor and supplies the item rectangle that is logged.
    ImGui::Dummy(ImVec2(galley.width, galley.height));
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    log_drawn(text, { min.x, min.y, max.x, max.y }, pieces.empty() ? 0 : pieces.front().color, DrawnAs::Text);
}

// A label placed in a flow row at its own width.
void flow_label(ui::Shell& shell, const ui::Palette& p, FlowRow& row, std::string_view text)
{
    // The row must be told the width before the label is drawn, since that is where it can wrap. A
    // label wider than the room left asks for just that room.
    row.next(std::min(cached_label_galley(shell, text, ui::FACE_BODY, p[Role::Text]).width, row.remaining()));
    small_label(shell, p, text);
}

// Same order as for a label: the chip is measured and the row advanced before the button is drawn.
void flow_chip(ui::Shell& shell, const ui::Palette& p, FlowRow& row, const ResearchSourceRef& source, ResearchResultsContext& context)
{
    row.next(chip_width(shell, source.label));
    chip_button(shell, p, source, context);
}

// A line of text followed by chips, wrapping, 4 points between lines.
void line_with_chips(ui::Shell& shell, const ui::Palette& p, std::string_view text, std::initializer_list<const ResearchSourceRef*> sources,
    ResearchResultsContext& context)
{
    FlowRow row(4, 4);
    flow_label(shell, p, row, text);
    for (const ResearchSourceRef* source : sources)
        flow_chip(shell, p, row, *source, context);
}

// The key joins all three parts, as in "research-details/3/entities", so two exchanges do not
// share a section's state. GetID also mixes in the current ID stack, so the call has to be made
// under the same scopes each frame to find the same value.
ImGuiID remembered_id(std::string_view kind, std::uint64_t sequence, std::string_view key)
{
    std::string text = fmt::format("{}/{}/{}", kind, sequence, key);
    return ImGui::GetID(text.c_str());
}

// The "▸"/"▾" header of a section kept closed or open for this exchange; the body follows the
// flag as it was before a click of this frame.
bool section_header(ui::Shell& shell, const ui::Palette& p, std::uint64_t sequence, std::string_view key, std::string_view title)
{
    ImGuiID id = remembered_id("research-details", sequence, key);
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    // Sections start closed: a missing entry reads as false.
    bool open = storage.GetBool(id, false);
    std::string text = fmt::format("{} {}", open ? "\u25BE" : "\u25B8", title);
    const ui::Galley& galley = cached_label_galley(shell, text, ui::FACE_LABEL, p[Role::Muted]);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // Every header uses the same button name, so the section's own id is pushed to keep them
    // apart. The storage id was computed before this push and does not depend on it.
    ui::IdScope id_scope(static_cast<int>(id));
    // ImGui does not accept an invisible button of zero size, hence the minimum of 1. The button
    // is submitted in a disabled area too, so the layout stays the same and just the click is
    // dropped.
    bool clicked = ImGui::InvisibleButton("##section", ImVec2(std::max(galley.width, 1.0f), std::max(galley.height, 1.0f))) && ui::area_enabled();
    if (ImGui::IsItemHovered())
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ui::paint_galley(shell, galley, pos.x, pos.y);
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    log_drawn(text, { min.x, min.y, max.x, max.y }, p[Role::Muted], DrawnAs::Button);
    // The flag is flipped in storage while the old value is returned, so the arrow and the body
    // agree within a frame and both change in the next one.
    if (clicked)
        storage.SetBool(id, !open);
    return open;
}

// The body is called only while the section is open, so a closed section does not build its rows.
template<class Body>
void collapsible(ui::Shell& shell, const ui::Palette& p, std::uint64_t sequence, std::string_view key, std::string_view title, Body&& body)
{
    if (!section_header(shell, p, sequence, key, title))
        return;
    ImGui::Indent();
    body();
    ImGui::Unindent();
}

// The tighter spacing ends with this function's StyleVars, so what follows the list has the
// caller's spacing again.
template<class Item, class Row>
void spaced_rows(const std::vector<Item>& items, Row&& row)
{
    ui::StyleVars vars;
    item_spacing_y(vars, 6);
    for (const Item& item : items)
        row(item);
}

// Null when the call holds another kind of result. Callers test for that and leave the section
// out.
template<class T>
const T* result_of(const research::ToolCall& call)
{
    return std::get_if<T>(&call.result);
}

// Mentions and connections are listed in full view, each with chips for both of its ends, while
// the entities stay folded. The counts in the first line are of what the result holds, which the
// note about capping qualifies.
void graph_section(ui::Shell& shell, const ui::Palette& p, std::uint64_t sequence, const research::WorldGraphResult& graph,
    ResearchResultsContext& context)
{
    small_label(shell, p,
        fmt::format("{} entities \u00B7 {} recorded connections.{}", graph.entities.size(), graph.connections.size(),
            graph.capped ? " Results capped; choose a narrower scope." : ""));
    for (const research::TitleMention& mention : graph.mentions)
        bullet_row(shell, p, [&] { line_with_chips(shell, p, mention_line(graph, mention), { &mention.passage_location, &mention.card_location }, context); });
    for (const research::GraphConnection& connection : graph.connections)
        bullet_row(shell, p, [&] { line_with_chips(shell, p, connection_line(connection.link), { &connection.from_location, &connection.to_location }, context); });
    collapsible(shell, p, sequence, "entities", "Source entities and card notes", [&] {
        spaced_rows(graph.entities, [&](const research::SnapshotEntity& entity) {
            bullet_row(shell, p, [&] {
                line_with_chips(shell, p, fmt::format("{}: {}", entity.kind, entity.title), { &entity.source }, context);
                // A card's text is optional. Absent and empty are treated alike, and the entity
                // keeps its title line without a card under it.
                if (entity.text && !entity.text->empty())
                    draw_result_card(shell, p, card_text_excerpt(*entity.text), {}, 13);
            });
        });
    });
    if (graph.mentions.empty())
        small_label(shell, p, "No literal card-title mentions were found in the selected prose (or this query started from an entity).");
}

// Says what was searched before showing hits, then how names in the question were understood:
// ambiguous ones with their candidates, resolved ones as extra names searched. An empty hit list
// ends with a sentence that limits what the absence proves.
void search_section(ui::Shell& shell, const ui::Palette& p, const research::KeywordSearchResult& search, ResearchResultsContext& context)
{
    small_label(shell, p,
        fmt::format("Searched {} of {} indexed passages and cards in {}{}. {} matched.", search.searched_count, search.indexed_count,
            search.scope_label, search.whole_project ? ", the whole project" : "", search.match_count));
    if (search.out_of_date)
        small_label(shell, p, STALE_INDEX);
    for (const research::EntityMention& name : search.ambiguous_mentions) {
        // Views into the candidates' titles, good for this call because the search result outlives
        // them. Two candidates read as "A or B".
        std::vector<std::string_view> titles;
        for (const research::EntityCandidate& candidate : name.candidates)
            titles.push_back(candidate.title);
        small_label(shell, p, fmt::format("\u201C{}\u201D could mean {}. Use the full name to search for one of them.", name.text,
            fmt::join(titles, " or ")));
    }
    if (!search.resolved_mentions.empty()) {
        std::vector<std::string_view> names;
        for (const research::ResolvedMention& name : search.resolved_mentions)
            names.push_back(name.title);
        small_label(shell, p, fmt::format("Also searched the names of {}.", fmt::join(names, ", ")));
    }
    for (const research::PassageHit& hit : search.hits)
        draw_search_hit_row(shell, p, hit, context);
    if (search.hits.empty())
        small_label(shell, p, "No matches in the material searched. That does not show it never happens in the story.");
}

void vocabulary_table(ui::Shell& shell, const ui::Palette& p, const std::vector<research::VocabularyEntry>& vocabulary,
    ResearchResultsContext& context)
{
    constexpr float CELL_GAP = 8;
    float width = available_width();
    // The last column gives up 16 for the two gaps of 8, so the row fills the width: at 500 the
    // columns are 180, 80 and 224, and with the gaps that makes 500.
    const float columns[] = { 0.36f * width, 0.16f * width, 0.48f * width - 16 };
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ui::StyleVars vars;
    // Without vertical spacing each row starts where the last one ended, so the heights measured
    // below are the whole distance between rows.
    item_spacing_y(vars, 0);
    // Draws three cells side by side and makes the row as tall as its tallest cell. The header and
    // the entries go through the same lambda, which keeps their columns aligned.
    auto row = [&](auto&& cell) {
        ImVec2 start = ImGui::GetCursorScreenPos();
        float x = start.x, bottom = start.y;
        for (int column = 0; column < 3; ++column) {
            ImGui::SetCursorScreenPos(ImVec2(x, start.y));
            {
                ui::GroupScope group;
                RightEdge edge(x + columns[column]);
                cell(column);
            }
            // The group has closed by now, so the last item is the whole cell, including a word or
            // chip that took several lines.
            bottom = std::max(bottom, ImGui::GetItemRectMax().y);
            x += columns[column] + CELL_GAP;
        }
        // The cells moved the cursor about. Going back to the start and placing one Dummy over the
        // full row makes the next row begin below the tallest cell.
        ImGui::SetCursorScreenPos(start);
        ImGui::Dummy(ImVec2(width, bottom - start.y));
        // The half-pixel offset centres the one-pixel line on a pixel row instead of straddling
        // two.
        draw.AddLine(ImVec2(start.x, bottom + 0.5f), ImVec2(start.x + width, bottom + 0.5f), p[Role::Border], 1);
    };
    const std::string_view headers[] = { "Word", "Count", "Source" };
    row([&](int column) { panel_label(shell, headers[column], ui::FACE_SMALL_HEADING, p[Role::Muted]); });
    for (const research::VocabularyEntry& entry : vocabulary)
        row([&](int column) {
            if (column == 0)
                small_label(shell, p, entry.word);
            else if (column == 1)
                small_label(shell, p, fmt::format("{}", entry.count));
            else
                chip_button(shell, p, entry.location, context);
        });
}

// Serves both the lexical and the thesaurus mode. Totals, scope chips and occurrence sources
// appear in either, while the explanation, vocabulary and echoes are kept to lexical mode.
void counts_section(ui::Shell& shell, const ui::Palette& p, std::uint64_t sequence, const research::ResearchAnswer& answer,
    const research::LexicalStatsResult& lexical, ResearchResultsContext& context)
{
    bool lexical_mode = answer.mode == "lexical";
    // Without a term there is nothing to count, and the section starts with the word totals.
    if (!lexical.term.empty())
        pieces_label(shell,
            { { fmt::format("{}", lexical.term_count), { ui::FAMILY_UI_BOLD, 20 }, p[Role::Accent] },
                { fmt::format(" {} of \u201C{}\u201D in {}.", occurrence_word(lexical.term_count), lexical.term, lexical.scope_label),
                    { ui::FAMILY_PROPORTIONAL, 15 }, p[Role::Text] } });
    pieces_label(shell,
        { { fmt::format("{}", lexical.total_words), ui::FACE_BODY_BOLD, p[Role::Text] },
            { " words \u00B7 ", ui::FACE_BODY, p[Role::Text] },
            { fmt::format("{}", lexical.distinct_words), ui::FACE_BODY_BOLD, p[Role::Text] },
            { fmt::format(" distinct words in {}.", lexical.scope_label), ui::FACE_BODY, p[Role::Text] } });
    // In this mode the caller leaves the explanation out, and it is placed here beneath the
    // totals.
    if (lexical_mode)
        caption_label(shell, p, answer.explanation);
    if (!lexical.scope_locations.empty()) {
        FlowRow row(4, 4);
        for (const ResearchSourceRef& source : lexical.scope_locations)
            flow_chip(shell, p, row, source, context);
    }
    // The header is dropped along with the list, so there is no section that opens onto nothing.
    if (!lexical.occurrences.empty())
        collapsible(shell, p, sequence, "hits", "Occurrence sources", [&] {
            spaced_rows(lexical.occurrences, [&](const research::Occurrence& occurrence) {
                bullet_row(shell, p, [&] { line_with_chips(shell, p, fmt::format("{} matches", occurrence.count), { &occurrence.location }, context); });
            });
        });
    if (lexical_mode) {
        collapsible(shell, p, sequence, "vocabulary", "Vocabulary (top 50)", [&] { vocabulary_table(shell, p, lexical.vocabulary, context); });
        collapsible(shell, p, sequence, "echoes", fmt::format("{} repeated-word pairs within {} words", lexical.echo_count, lexical.echo_window),
            [&] {
                spaced_rows(lexical.echoes, [&](const research::Echo& echo) {
                    bullet_row(shell, p, [&] {
                        line_with_chips(shell, p, fmt::format("\u201C{}\u201D \u00B7 {} words apart", echo.word, echo.distance),
                            { &echo.earlier, &echo.later }, context);
                    });
                });
            });
    }
    if (lexical.capped)
        small_label(shell, p, "Counts are complete. Source lists, vocabulary and echo examples are capped.");
}

// Pairs the chosen sense with the usage counts from the lexical result. The alternatives listed
// are the compared terms, most used first, and a term with no uses still gets its row.
void thesaurus_section(ui::Shell& shell, const ui::Palette& p, const research::ThesaurusEntry& sense, const research::LexicalStatsResult& lexical,
    ResearchResultsContext& context)
{
    small_label(shell, p, fmt::format("Sense: {}", sense.sense));
    small_label(shell, p, "Alternatives are ordered by their existing frequency in this scope, to help you compare them with your own vocabulary.");
    // The pointers refer to the comparisons inside the lexical result. The temporary vector itself
    // lives until the loop ends.
    for (const research::TermComparison* alternative : ordered_alternatives(lexical.comparisons)) {
        FlowRow row(6, 6);
        std::string pill = fmt::format("Copy term: {}", alternative->term);
        row.next(pill_width(shell, pill));
        // A click counts only if the term is also among the sense's alternatives. The word is left
        // in the context, and draw_research_exchange puts it on the clipboard after the answer is
        // drawn.
        if (small_pill_button(shell, p, pill, context.enabled).clicked
            && std::ranges::find(sense.alternatives, alternative->term) != sense.alternatives.end())
            context.copy_text = alternative->term;
        flow_label(shell, p, row, fmt::format("{} existing uses", alternative->count));
        for (const ResearchSourceRef& source : alternative->locations)
            flow_chip(shell, p, row, source, context);
    }
    if (lexical.term_count == 0)
        small_label(shell, p, "The selected word does not occur in this scope. These are general lexical alternatives.");
}

// Shows the ranked passages in the order given, ten at first, with a button for more. How many are
// shown is remembered per exchange and query, not in the result.
void meaning_section(ui::Shell& shell, const ui::Palette& p, std::uint64_t sequence, const research::FindPassagesResult& meaning,
    ResearchResultsContext& context)
{
    // Empty when everything has been read, otherwise a sentence with its own leading space, so the
    // format below needs no separate case.
    std::string unread = meaning.unread_count == 0
        ? std::string()
        : fmt::format(" {} not read yet, so they come last.", format_thousands(meaning.unread_count));
    small_label(shell, p,
        fmt::format("Ranked {} {} in {}.{}", format_thousands(meaning.scope_passage_count), meaning.scope_passage_count == 1 ? "passage" : "passages",
            meaning.scope_label, unread));
    if (meaning.out_of_date)
        small_label(shell, p, STALE_INDEX);
    ImGuiID shown_id = remembered_id("research-meaning-shown", sequence, meaning.query);
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    // The stored number is signed, and a negative one would become huge as a size, so it is raised
    // to 0 first.
    std::size_t shown = static_cast<std::size_t>(std::max(storage.GetInt(shown_id, MEANING_SHOWN_STEP), 0));
    for (std::size_t i = 0; i < std::min(shown, meaning.passages.size()); ++i)
        draw_passage_row(shell, p, meaning.passages[i], context);
    // With 23 passages the button offers 10, then 10, then the last 3. The stored number then
    // becomes 30, which is more than there are; the loop above is bounded by the list, and the
    // button disappears.
    if (std::size_t more = show_more_count(meaning.passages.size(), shown); more > 0) {
        if (small_pill_button(shell, p, fmt::format("Show {} more", more), context.enabled).clicked)
            storage.SetInt(shown_id, static_cast<int>(shown + MEANING_SHOWN_STEP));
    } else if (meaning.passages.empty()) {
        small_label(shell, p, "No passages with text in this scope.");
    }
}

// Shows each excerpt as a card with its highlights and a chip for its source. It takes the call as
// well as the result because the next batch repeats that call's arguments.
void context_section(ui::Shell& shell, const ui::Palette& p, const research::ToolCall& call, const research::ScopedContextResult& excerpts,
    ResearchResultsContext& context)
{
    small_label(shell, p, fmt::format("{} \u00B7 {} approximate pages in this scope.", excerpts.scope_label, excerpts.page_count));
    for (const research::ContextChunk& chunk : excerpts.chunks) {
        // The highlight spans count UTF-16 units while the card takes byte ranges, so they are
        // converted against this chunk's own text.
        draw_result_card(shell, p, chunk.text, context_highlights(chunk.text, chunk.highlights), 13);
        {
            FlowRow row(4, 4);
            flow_chip(shell, p, row, chunk.location, context);
        }
        if (chunk.continues)
            caption_label(shell, p, "Excerpt continues in the next batch.");
    }
    // The button is drawn only when there is more to fetch, as the test comes first. The click
    // just records the arguments, and draw_research_panel asks the question after all exchanges
    // are drawn.
    if (excerpts.has_more && small_pill_button(shell, p, "Next source excerpts", context.enabled).clicked)
        context.next_batch = next_batch_arguments(call.arguments, excerpts);
}

// One row per tool call in the order of the calls, so a tool used twice is listed twice.
void analysis_section(ui::Shell& shell, const ui::Palette& p, std::uint64_t sequence, const research::ResearchAnswer& answer)
{
    collapsible(shell, p, sequence, "analysis", "Analysis performed", [&] {
        spaced_rows(answer.calls, [&](const research::ToolCall& call) { bullet_row(shell, p, [&] { small_label(shell, p, analysis_sentence(call.tool)); }); });
    });
}

}

std::string_view occurrence_word(std::uint64_t count)
{
    return count == 1 ? "occurrence" : "occurrences";
}

std::size_t show_more_count(std::size_t total, std::size_t shown)
{
    // The comparison has to come before the subtraction: both numbers are unsigned, and 8 minus 10
    // would wrap to a huge count.
    return shown >= total ? 0 : std::min<std::size_t>(total - shown, MEANING_SHOWN_STEP);
}

// The result points into the span, so the alternatives must outlive it and stay where they are.
std::vector<const research::TermComparison*> ordered_alternatives(std::span<const research::TermComparison> alternatives)
{
    std::vector<const research::TermComparison*> ordered;
    ordered.reserve(alternatives.size());
    for (const research::TermComparison& alternative : alternatives)
        ordered.push_back(&alternative);
    // A stable sort is what keeps equal counts in their incoming order: counts 2, 5, 2 become 5,
    // then the first 2, then the second.
    std::ranges::stable_sort(ordered, [](const auto* a, const auto* b) { return a->count > b->count; });
    return ordered;
}

std::vector<research::ByteRange> context_highlights(std::string_view text, std::span<const research::EntityHighlight> spans)
{
    std::vector<const research::EntityHighlight*> ordered;
    ordered.reserve(spans.size());
    for (const research::EntityHighlight& span : spans)
        ordered.push_back(&span);
    // Spans 5-9, 0-4, 0-7 and 7-8 sort to 0-7, 0-4, 5-9, 7-8. After 0-7 is taken, the spans
    // starting at 0 and 5 are skipped, and 7-8 is kept because it begins exactly where the first
    // ends.
    std::ranges::stable_sort(ordered, [](const auto* a, const auto* b) { return a->start != b->start ? a->start < b->start : a->end > b->end; });
    std::vector<research::ByteRange> ranges;
    std::uint64_t reached = 0;
    for (const research::EntityHighlight* span : ordered) {
        if (span->start < reached)
            continue;
        // Overlap is judged in units and only the output is in bytes. A letter such as "é" is one
        // unit but two bytes, so the two scales must not be mixed.
        ranges.push_back({ byte_at_unit(text, span->start), byte_at_unit(text, span->end) });
        reached = span->end;
    }
    return ranges;
}

nlohmann::json next_batch_arguments(const nlohmann::json& last_arguments, const research::ScopedContextResult& context)
{
    // Starting from a copy keeps settings such as the scope if the last call had them. Anything
    // that is not an object, null included, is replaced by an empty one so the keys below can be
    // set.
    nlohmann::json next = last_arguments.is_object() ? last_arguments : nlohmann::json::object();
    next["mode"] = "context";
    // A missing next chunk is written as an explicit null, which also overwrites a start carried
    // over from the last call.
    next["startChunk"] = context.next_chunk ? nlohmann::json(*context.next_chunk) : nlohmann::json(nullptr);
    next["characterOffset"] = context.next_character_offset;
    return next;
}

// Matches the exact tool name. Any other name, not just a keyword search, gets the last sentence.
std::string_view analysis_sentence(std::string_view tool)
{
    if (tool == "find_passages")
        return "Ranked your passages by meaning and by words on this device";
    if (tool == "query_world_graph")
        return "Read recorded relationships and literal name mentions";
    if (tool == "query_lexical_stats")
        return "Counted words and phrases locally";
    if (tool == "fetch_scoped_context")
        return "Retrieved exact source excerpts";
    return "Searched the local project index";
}

std::string connection_line(const research::SnapshotRelation& relation)
{
    // Both branches are views, so the choice does not copy the label.
    return fmt::format("{}: {}", relation.kind, relation.label.empty() ? std::string_view("Unlabelled connection") : std::string_view(relation.label));
}

std::string mention_line(const research::WorldGraphResult& graph, const research::TitleMention& mention)
{
    // Looks the card up by id among the entities of the same result. With a title of "Mara" and a
    // count of 3 the line reads "Literal name mention: Mara (3)".
    auto entity = std::ranges::find(graph.entities, mention.card_id, &research::SnapshotEntity::id);
    std::string_view title = entity != graph.entities.end() ? std::string_view(entity->title) : std::string_view(mention.card_location.label);
    return fmt::format("Literal name mention: {} ({})", title, mention.count);
}

// The mode picks the section and the result's type confirms it: if the two disagree, that section
// is left out and nothing else is drawn in its place.
void draw_research_results(ui::Shell& shell, const ui::Palette& p, std::uint64_t sequence, const research::ResearchAnswer& answer,
    ResearchResultsContext& context)
{
    const std::string& mode = answer.mode;
    if (mode != "lexical")
        caption_label(shell, p, answer.explanation);
    // The first and last calls are read below, which an empty list does not have. An answer
    // without calls ends here, with no analysis section either.
    if (answer.calls.empty())
        return;
    const research::ToolCall& first = answer.calls.front();
    const research::ToolCall& last = answer.calls.back();
    // Excerpts are read from the last call, whereas the other sections use the first. With a
    // single call both are the same one.
    auto context_of_last = [&] {
        if (const auto* excerpts = result_of<research::ScopedContextResult>(last))
            context_section(shell, p, last, *excerpts, context);
    };
    if (mode == "graph") {
        if (const auto* graph = result_of<research::WorldGraphResult>(first))
            graph_section(shell, p, sequence, *graph, context);
    } else if (mode == "search") {
        if (const auto* search = result_of<research::KeywordSearchResult>(first))
            search_section(shell, p, *search, context);
    } else if (mode == "lexical") {
        if (const auto* lexical = result_of<research::LexicalStatsResult>(first))
            counts_section(shell, p, sequence, answer, *lexical, context);
    } else if (mode == "thesaurus") {
        if (const auto* lexical = result_of<research::LexicalStatsResult>(first)) {
            counts_section(shell, p, sequence, answer, *lexical, context);
            if (answer.thesaurus)
                thesaurus_section(shell, p, *answer.thesaurus, *lexical, context);
        }
        // The source excerpts of a thesaurus answer follow its alternatives. If the last call is
        // still the lexical one, the type test fails and nothing is added.
        context_of_last();
    } else if (mode == "meaning") {
        if (const auto* meaning = result_of<research::FindPassagesResult>(first))
            meaning_section(shell, p, sequence, *meaning, context);
    } else if (mode == "context") {
        context_of_last();
    }
    // Reached in every mode once there are calls, including a mode that none of the branches
    // knows.
    analysis_section(shell, p, sequence, answer);
}

void draw_research_exchange(ui::Shell& shell, const ui::Palette& p, const research::ResearchExchange& exchange, ResearchResultsContext& context,
    std::string& copy_notice)
{
    // The results reuse the same widget names in every exchange, so the sequence number sets their
    // ids apart. It also enters the stored section ids, so it has to stay the same from frame to
    // frame.
    ui::IdScope id_scope(static_cast<int>(exchange.sequence));
    {
        ui::GroupScope group;
        RightEdge edge(ImGui::GetCursorScreenPos().x + available_width());
        ui::StyleVars vars;
        item_spacing_y(vars, 8);
        panel_label(shell, exchange.question, { ui::FAMILY_UI_BOLD, 14 }, p[Role::Text]);
        // The state holds one alternative at a time, so an exchange shows an answer, the waiting
        // caption or an error, not a mixture.
        if (const auto* answer = std::get_if<research::ResearchAnswer>(&exchange.state))
            draw_research_results(shell, p, exchange.sequence, *answer, context);
        else if (std::holds_alternative<research::PendingMeaning>(exchange.state))
            caption_label(shell, p, RANKING_PASSAGES);
        else if (const auto* failed = std::get_if<research::FailedExchange>(&exchange.state))
            status_label(shell, p[Role::Danger], failed->text);
        // Takes no height but stretches the group to the full width, so an exchange with short
        // text is as wide as the others.
        ImGui::Dummy(ImVec2(available_width(), 0));
    }
    // Handled after the drawing, when a click of this frame has been recorded. The panel draws its
    // notice above the exchanges, so the new text shows from the next frame on.
    if (context.copy_text) {
        shell.set_clipboard_text(*context.copy_text);
        copy_notice = fmt::format("Copied \u201C{}\u201D.", *context.copy_text);
        // The context is shared by all exchanges of the frame. Left set, the word would be copied
        // again for each one drawn after this.
        context.copy_text.reset();
    }
}

}
