/*
 * Draws the project-memory card in a headless GUI and checks its text, its buttons' enabled flags
 * and the actions it queues. A test fills state, calls frame(card()) so that last holds the drawn
 * items, then reads those items or clicks one. click looks its button up in last, so a frame has
 * to be drawn first. A click either changes state directly, as when a section opens, or appends to
 * actions, which nothing here carries out; the tests read the queued action themselves.
 */
#include "gui_fixture.hpp"

#include "assistpanels/research_window.hpp"
#include "ui/palette.hpp"

#include <fmt/format.h>

namespace mirefold::test {
namespace {

using assist::ContinuityPanelAction;

// Holds by value what the card draws from, so a test can change a field between two frames and the
// next frame follows it. GoogleTest builds a new fixture per test, so actions starts empty in
// each.
class ProjectMemory : public GuiTest {
protected:
    ProjectMemory()
    {
        // The starting point is an open card over readable but empty memory. review_rows stays
        // unset, which the card takes as rows not read yet, so tests about the lower part of the
        // card set it first.
        state.project_id = "p1";
        state.memory = continuity::AssistantMemory {};
        state.memory_open = true;
    }

    Draw card()
    {
        // Captures this rather than copies, so a closure reads the state, entities and
        // index_current of the moment it draws. It must not outlive the fixture.
        return [this](ui::Shell& shell) {
            assistpanels::draw_project_memory(shell, state, palette, actions, { 0, entities, index_current, {} });
        };
    }

    // Makes a pending review of block number i: review(1) has the ref "block:b1", the key under
    // which review_notes holds its note.
    research::ReviewContext review(std::size_t i, research::ReviewSourceState source = research::ReviewSourceState::Unchanged)
    {
        research::ReviewContext row;
        row.review.ref = fmt::format("block:b{}", i);
        row.review.label = fmt::format("Passage {}", i);
        row.review.excerpt = "Saved text.";
        row.review.decision = "pending";
        row.state = source;
        // A removed source has no place to go to, so its row is left without a target; the state
        // table below expects the open button to be disabled for it.
        if (source != research::ReviewSourceState::Missing)
            row.target = research::ResearchSourceRef { std::nullopt, "block", fmt::format("b{}", i), std::string("f1"), std::nullopt,
                row.review.label };
        return row;
    }

    assist::ResearchState state;
    ui::Palette palette = ui::light_palette();
    std::vector<ContinuityPanelAction> actions;
    std::vector<continuity::EntityEntry> entities;
    bool index_current = true;
};

// The header's caption joins the title and the status, so a click has to name both. With the
// status Off and the section closed, the line must still appear while the body's checkbox does
// not.
TEST_F(ProjectMemory, CardTitlesCarryTheStatusAndTheHeaderToggles)
{
    state.status = assist::ContinuityStatus::Off;
    state.memory_open = false;
    frame(card());
    EXPECT_TRUE(shows(last, "Quiet continuity checks · Off"));
    EXPECT_FALSE(shows(last, "Enable quiet checks for this project"));
    auto released = click("Quiet continuity checks · Off", card());
    EXPECT_TRUE(state.continuity_open);
    EXPECT_TRUE(shows(released, "Enable quiet checks for this project")) << "the body follows in the frame of the click";
}

TEST_F(ProjectMemory, UnreadableMemoryShowsOnlyTheUnavailableHint)
{
    // An unset memory stands for settings that could not be read, unlike the empty memory the
    // constructor gives.
    state.memory.reset();
    state.status = assist::ContinuityStatus::Unavailable;
    state.error_text = "Saved continuity settings are unavailable: broken";
    state.continuity_open = true;
    frame(card());
    EXPECT_TRUE(shows(last, "Quiet continuity checks · Unavailable"));
    EXPECT_FALSE(find(last, "Enable quiet checks for this project", true)->enabled);
    EXPECT_TRUE(shows(last, "Saved names are unavailable until the saved settings can be read."));
    // These parts depend on the memory, so they must be missing altogether, whereas the checkbox
    // above is drawn but disabled.
    for (std::string_view absent : { "NAMES AND ALIASES", "SOURCE REVIEWS", "Rebuild saved search index" })
        EXPECT_FALSE(shows(last, absent)) << absent;
}

TEST_F(ProjectMemory, WithoutStoryCardsSavedAliasesCanOnlyBeRemoved)
{
    // Both aliases belong to e1, and entities is empty, so e1 resolves to nothing in either row.
    // That is why the hint and the remove button are counted twice.
    state.memory->aliases = { { "e1", "Anna Vey", "character", "Nan", "nan", "confirmed", "t" },
        { "e1", "Anna Vey", "character", "Annie", "annie", "ignored", "t" } };
    state.review_rows.emplace();
    frame(card());
    EXPECT_TRUE(shows(last, "Add character, location or other story cards on a board to give them aliases."));
    EXPECT_TRUE(shows(last, "Nan → Anna Vey · Confirmed alias"));
    EXPECT_TRUE(shows(last, "Annie → Anna Vey · Ignored suggested alias"));
    EXPECT_EQ(count(last, "The entity is no longer available."), 2u);
    EXPECT_EQ(count(last, "Remove alias decision"), 2u);
    EXPECT_FALSE(shows(last, "Confirm association"));
    EXPECT_FALSE(shows(last, "Correct alias"));
    // Two buttons share this caption and click takes the first one drawn, which is the row of the
    // first alias; hence the key "nan" and not "annie".
    click("Remove alias decision", card());
    ASSERT_EQ(actions.size(), 1u);
    auto& remove = std::get<assist::panel_action::RemoveAlias>(actions[0]);
    EXPECT_EQ(remove.entity_id, "e1");
    EXPECT_EQ(remove.key, "nan");
}

TEST_F(ProjectMemory, ChangedEntityAndCorrectionMode)
{
    // The id is still e1 but the name is Anna Vale, while the alias was saved for Anna Vey. The
    // differing name is what asks for a new review.
    entities = { { "e1", "Anna Vale", "character", { { "Anna Vale", "derived", "anna vale" } } } };
    state.memory->aliases = { { "e1", "Anna Vey", "character", "Nan", "nan", "confirmed", "t" } };
    state.review_rows.emplace();
    frame(card());
    EXPECT_EQ(state.alias_entity_id, "e1") << "the first entity is chosen";
    EXPECT_TRUE(shows(last, "The entity changed to Anna Vale. Review this association before it is used again."));
    EXPECT_FALSE(find(last, "Confirm alias", true)->enabled) << "an empty name cannot be saved";
    click("Correct alias", card());
    // The correction has filled the form from the saved alias; this frame puts the changed save
    // caption into last for the next click.
    frame(card());
    EXPECT_EQ(state.alias_name, "Nan");
    EXPECT_EQ(state.alias_correction_key, "nan");
    ASSERT_TRUE(shows(last, "Save alias correction"));
    click("Save alias correction", card());
    ASSERT_EQ(actions.size(), 1u);
    auto& save = std::get<assist::panel_action::SaveAlias>(actions[0]);
    EXPECT_EQ(save.correction_key, "nan");
    EXPECT_TRUE(save.clear_form);
    // The save was only queued, so the form is still in correction mode and its cancel button can
    // be clicked. Cancelling drops both the key and the name.
    frame(card());
    click("Cancel alias correction", card());
    EXPECT_FALSE(state.alias_correction_key);
    EXPECT_EQ(state.alias_name, "");
}

TEST_F(ProjectMemory, SourceReviewsShowFiftyThenTheRest)
{
    // One review more than the first batch of 50, so the button has to offer exactly the 1 that
    // remains and then vanish.
    for (std::size_t i = 0; i < 51; ++i)
        state.memory->reviews.push_back({});
    state.review_rows.emplace();
    for (std::size_t i = 0; i < 51; ++i)
        state.review_rows->push_back(review(i));
    frame(card());
    EXPECT_EQ(count(last, "Remove source review"), 50u);
    ASSERT_TRUE(shows(last, "Show more source reviews (1 remaining)"));
    click("Show more source reviews (1 remaining)", card());
    frame(card());
    EXPECT_EQ(count(last, "Remove source review"), 51u);
    EXPECT_FALSE(shows(last, "Show more source reviews (0 remaining)"));
}

TEST_F(ProjectMemory, SourceReviewStatesAndTheirButtons)
{
    // One row state with the index flag and the expected result: whether the source opens, whether
    // decisions can be made, and the line explaining the state, empty where none is checked.
    struct Case {
        research::ReviewSourceState source;
        bool index;
        bool open_enabled;
        bool decide_enabled;
        std::string_view line;
    } cases[] = {
        { research::ReviewSourceState::Unchanged, true, true, true, "" },
        { research::ReviewSourceState::Changed, true, true, true, "Source changed. This decision needs another review." },
        { research::ReviewSourceState::Missing, true, false, false, "Source removed. This decision is inactive." },
        { research::ReviewSourceState::Unchanged, false, true, false, "" },
    };
    for (const Case& c : cases) {
        index_current = c.index;
        state.review_rows = std::vector { review(1, c.source) };
        // Given to each row whatever its state, so the check on "Current source:" shows that the
        // Changed state decides it and not the mere presence of a text.
        state.review_rows->front().current_excerpt = "Present text.";
        auto drawn = frame(card());
        EXPECT_EQ(find(drawn, "Open reviewed source", true)->enabled, c.open_enabled);
        EXPECT_EQ(find(drawn, "Confirm source review", true)->enabled, c.decide_enabled);
        EXPECT_EQ(find(drawn, "Reopen review", true)->enabled, c.decide_enabled);
        EXPECT_TRUE(find(drawn, "Remove source review", true)->enabled);
        // Rebuilding follows the index flag alone: it stays enabled for a missing source, but not
        // in the last case, where the index is not current.
        EXPECT_EQ(find(drawn, "Rebuild saved search index", true)->enabled, c.index);
        if (!c.line.empty()) {
            EXPECT_TRUE(shows(drawn, c.line)) << c.line;
        }
        EXPECT_EQ(shows(drawn, "Current source:"), c.source == research::ReviewSourceState::Changed);
    }
}

TEST_F(ProjectMemory, ReviewNoteTravelsWithTheDecision)
{
    state.review_rows = std::vector { review(1) };
    frame(card());
    // Notes are kept by the review's ref, apart from the row, so the action has to fetch this one
    // by "block:b1". The decision comes from the button, replacing the row's "pending".
    state.review_notes["block:b1"] = "Checked against the letter.";
    click("Dismiss source review", card());
    ASSERT_EQ(actions.size(), 1u);
    auto& save = std::get<assist::panel_action::SaveSourceReview>(actions[0]);
    EXPECT_EQ(save.ref, "block:b1");
    EXPECT_EQ(save.note, "Checked against the letter.");
    EXPECT_EQ(save.decision, "dismissed");
}

TEST_F(ProjectMemory, RowsNotReadyEndTheCardWithTheOpeningHint)
{
    frame(card());
    EXPECT_TRUE(shows(last, "Opening this project\u2019s saved assistant memory\u2026"));
    EXPECT_FALSE(shows(last, "Rebuild saved search index"));
    // An empty list differs from an unset one: the rows are now known and there are none, so the
    // waiting hint gives way to the empty-list line.
    state.review_rows.emplace();
    frame(card());
    EXPECT_TRUE(shows(last, "No saved source reviews yet."));
}

}
}
