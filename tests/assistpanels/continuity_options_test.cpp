/*
 * Draws the continuity panel frame by frame and checks its list of check types through the items
 * drawn and the actions appended. One table ties a label to a preference flag and its default, and
 * both tests walk it. The section starts closed and its open flag is recorded when it is drawn, so
 * a test draws a frame, opens the sections, and draws again before it looks for rows.
 */
#include "gui_fixture.hpp"

#include "assistpanels/continuity_panel.hpp"
#include "ui/palette.hpp"

#include <sstream>
#include <string>

namespace mirefold::test {
namespace {

class ContinuityCheckTypes : public GuiTest {
protected:
    ContinuityCheckTypes()
    {
        // The project id is part of what the open sections are remembered by, and the check types
        // are drawn only while the checks are enabled.
        state.project_id = "p1";
        state.memory = continuity::AssistantMemory {};
        state.memory->preferences.enabled = true;
    }

    // The section headers are not in the drawn-item log, so the test opens them as a click would:
    // every section the last frame drew (each recorded its flag) is marked open.
    void open_drawn_sections()
    {
        // A line holds a section key in hexadecimal, an equals sign and the flag. The stream works
        // on its own copy of the text, so setting flags inside the loop does not disturb the
        // reading.
        std::istringstream lines(ui::section_memory().text());
        for (std::string line; std::getline(lines, line);) {
            const std::size_t eq = line.find('=');
            ASSERT_NE(eq, std::string::npos) << line;
            ui::section_memory().set_flag(static_cast<std::uint32_t>(std::stoul(line.substr(0, eq), nullptr, 16)), true);
        }
    }

    Draw panel()
    {
        return [this](ui::Shell& shell) { assistpanels::draw_continuity_panel(shell, state, 7, palette, actions); };
    }

    assist::ResearchState state;
    ui::Palette palette = ui::light_palette();
    std::vector<assist::ContinuityPanelAction> actions;
};

struct CheckRow {
    const char* label;
    // A pointer to member lets one loop read and flip a different flag for each row.
    bool continuity::Preferences::*flag;
    bool by_default;
};

// The rows in the order the writer sees them, which is not the order the flags are declared in.
constexpr CheckRow CHECK_ROWS[] = {
    { "Compare parent names", &continuity::Preferences::parent_names, true },
    { "Compare birthplaces", &continuity::Preferences::birthplaces, true },
    { "Use nearby context for pronouns", &continuity::Preferences::contextual_references, true },
    { "Compare relationships at the same story time", &continuity::Preferences::relationships, true },
    { "Compare descriptions and dated homes", &continuity::Preferences::attributes, true },
    { "Check dates, ages, travel and event order", &continuity::Preferences::timeline, true },
    { "Check knowledge, possessions and life states", &continuity::Preferences::plot_states, true },
    { "Compare dialogue and reported accounts as provisional", &continuity::Preferences::reported_accounts, false },
    { "Remind me about recorded open plot threads", &continuity::Preferences::open_threads, false },
    { "Include explicitly recorded relationships", &continuity::Preferences::include_links, true },
    { "Include story cards alongside manuscript passages", &continuity::Preferences::include_cards, true },
};

TEST_F(ContinuityCheckTypes, ElevenRowsInTheirOrderOneUnderTheOther)
{
    frame(panel());
    ASSERT_TRUE(shows(last, "Pause continuity checks"));
    for (const CheckRow& row : CHECK_ROWS)
        EXPECT_FALSE(shows(last, row.label)) << "the section starts closed: " << row.label;
    open_drawn_sections();
    frame(panel());
    // Starting below zero lets a first row at the very top pass the strict comparison.
    float above = -1.0f;
    std::size_t index_above = 0;
    for (const CheckRow& row : CHECK_ROWS) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(count(last, row.label), 1u);
        const std::size_t at = index_of(last, row.label);
        const ui::frame_log::DrawnItem& item = last[at];
        EXPECT_GT(item.rect.min_y, above) << "below the row before";
        EXPECT_GE(at, index_above);
        EXPECT_EQ(item.color, palette[ui::PaletteRole::Text]);
        above = item.rect.min_y;
        index_above = at;
    }
    state.project_id = "p2";
    frame(panel());
    EXPECT_FALSE(shows(last, CHECK_ROWS[0].label)) << "another project keeps its own open state";
    state.project_id = "p1";
    frame(panel());
    EXPECT_TRUE(shows(last, CHECK_ROWS[0].label));
}

// Each row flips its own flag, and only that one, from the project's saved values; the defaults
// leave the provisional accounts and the open threads off.
TEST_F(ContinuityCheckTypes, EachRowFlipsItsOwnFlag)
{
    for (const CheckRow& row : CHECK_ROWS) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(continuity::Preferences {}.*row.flag, row.by_default);
    }
    frame(panel());
    open_drawn_sections();
    for (const CheckRow& row : CHECK_ROWS) {
        SCOPED_TRACE(row.label);
        actions.clear();
        frame(panel());
        frame(panel());
        EXPECT_TRUE(actions.empty()) << "a frame without a click saves nothing";
        click(row.label, panel());
        ASSERT_EQ(actions.size(), 1u);
        const auto* set = std::get_if<assist::panel_action::SetPreferences>(&actions[0]);
        ASSERT_NE(set, nullptr);
        // The panel reports the change as an action and leaves the saved preferences alone, so
        // each row starts from the same values. Had the click altered them, the flip below would
        // undo it and the comparison would fail.
        continuity::Preferences expected = state.memory->preferences;
        // The inner parentheses are needed because ! binds tighter than .*, and without them it
        // would apply to the whole struct. Comparing complete preferences then shows that the
        // other flags stayed as they were.
        expected.*row.flag = !(expected.*row.flag);
        EXPECT_EQ(set->preferences, expected);
    }
}

}
}
