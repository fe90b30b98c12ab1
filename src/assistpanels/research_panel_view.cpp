/*
 * Draws the research panel afresh each frame from state that the caller owns. Meaning-search
 * replies are taken in before anything is drawn, so the form, status lines and exchanges work from
 * the updated state. The exchanges share one results context that gathers their requests: a next
 * batch of excerpts is asked here after the loop, and the gathered actions go back to the caller.
 */
#include "assistpanels/research_panel_view.hpp"

#include "assistpanels/continuity_widgets.hpp"
#include "assistpanels/research_form.hpp"
#include "assist/research_panel.hpp"
#include "assistpanels/research_results.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <ranges>

namespace mirefold::assistpanels {

namespace {

using Role = ui::PaletteRole;

constexpr std::string_view STOPPED_PREFIX = "Meaning search stopped: ";

void meaning_status_lines(ui::Shell& shell, const ui::Palette& p, const research::ResearchPanelState& panel, const assist::MeaningSearchHandle& meaning)
{
    assist::MeaningStatus status = assist::read_meaning_status(meaning);
    if (!status.message.empty()) {
        status_label(shell, p[Role::Danger], meaning_stopped_line(status.message));
        return;
    }
    // Progress belongs to the batch this panel last prepared: a prepared key must be set, and both
    // the handle's generation and the batch id must match. Counts of another batch or generation
    // are passed over.
    bool current_batch = panel.prepared_key && panel.prepared_generation == meaning.generation && status.batch_id == panel.prepare_request_id;
    if (current_batch && !status.ready && status.total > 0)
        draw_meaning_progress(shell, p, status.done, status.total);
}

}

std::string meaning_stopped_line(std::string_view message)
{
    if (message.size() > STOPPED_PREFIX.size() - 1 && message.starts_with(STOPPED_PREFIX))
        message.remove_prefix(STOPPED_PREFIX.size());
    return fmt::format("Meaning search stopped: {} Questions use word search.", message);
}

std::vector<ResearchResultAction> draw_research_panel(ui::Shell& shell, const ui::Palette& p, research::ResearchPanelState& panel,
    const research::ResearchIndexKey& current_key, bool read_only, const SavedSources* saved_sources, assist::MeaningSearchHandle* meaning,
    ui::FrameInput* input)
{
    // An index built for a different key counts as not current, so the form stays disabled and
    // gets no input until the keys match.
    bool index_current = panel.index && panel.index->key == current_key;
    bool enabled = index_current && !read_only;
    assist::update_meaning_exchanges(panel, current_key, meaning);
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 12));
    {
        ui::GroupScope group;
        ui::EnabledArea area(enabled);
        research_question_form(shell, p, panel, meaning, enabled ? input : nullptr);
    }
    if (meaning)
        meaning_status_lines(shell, p, panel, *meaning);
    if (!index_current && panel.index_error.empty())
        caption_label(shell, p, OPENING_MEMORY);
    if (!panel.index_error.empty())
        status_label(shell, p[Role::Danger], fmt::format("The search index could not be built: {}", panel.index_error));
    if (!panel.status_text.empty())
        status_label(shell, p[Role::Danger], panel.status_text);
    if (!panel.copy_notice.empty())
        small_label(shell, p, panel.copy_notice);
    ResearchResultsContext context;
    context.saved_reviews = saved_sources;
    context.enabled = enabled;
    for (const research::ResearchExchange& exchange : std::views::reverse(panel.exchanges))
        framed_box({ p[Role::Surface], p[Role::Border], 10, 16, 16, 14, 14 },
            [&] { draw_research_exchange(shell, p, exchange, context, panel.copy_notice); });
    // Asked once the loop is done, so a change to the panel's exchanges cannot disturb the
    // iteration.
    if (context.next_batch)
        assist::ask_research_question(panel, "context", std::move(*context.next_batch), nullptr);
    // A plain return would copy this member of a local, hence the explicit move.
    return std::move(context.actions);
}

}
