/*
 * These tests cover the texts, small input rules and file handling behind the window chrome,
 * without drawing a window. The first group calls plain functions with values on both sides of
 * their limits. The file tests swap the system dialog for a ChooserScope, which supplies the
 * answer and records the request. The LibraryPageTest cases move the fixture's store into an
 * AppState, fill a LibraryPageRequests as the page would, pass it to carry_out_library_requests
 * and read the resulting state.
 */
#include "../store/session_fixture.hpp"

#include "app/chrome.hpp"
#include "app/chrome_text.hpp"
#include "app/command_bar.hpp"
#include "app/project_title.hpp"
#include "app/projects_page.hpp"
#include "app/shell_files.hpp"
#include "toolpanel/tool_files.hpp"
#include "platform/file_dialog.hpp"
#include "core/backup.hpp"

#include <fstream>

using namespace mirefold;
using namespace mirefold::app;

namespace {

// The count is in repeats of the given piece, not in bytes: chars(61, "\xC3\xA9") is 61 characters
// but 122 bytes, which is how the tests tell the two ways of counting apart.
std::string chars(std::size_t n, std::string_view one = "a")
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += one;
    return text;
}

// Opening the stream truncates an existing file, so the result has exactly this size. The content
// is not JSON and serves only where size or presence matters.
void write_bytes(const std::filesystem::path& path, std::size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out << std::string(size, 'x');
}

// A file that cannot be opened reads as an empty string, so compare the result with non-empty
// text.
std::string read_file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Answers the file dialogs with a given path (or cancels) and remembers what was asked.
class ChooserScope {
public:
    // The installed function holds a pointer to this object and appends to its list, so the scope
    // must stay where it was built and outlive every dialog call. The answer is copied into the
    // function.
    explicit ChooserScope(std::optional<std::filesystem::path> answer)
    {
        platform::set_file_chooser([this, answer](const platform::FileDialogRequest& request) {
            asked.push_back(request);
            return answer;
        });
    }
    // Installs an empty chooser, not the one that was there before, so scopes should follow one
    // another and not nest.
    ~ChooserScope() { platform::set_file_chooser({}); }
    // Filled before the answer is returned, so cancelled dialogs are recorded too.
    std::vector<platform::FileDialogRequest> asked;
};

// Carries no name: the project to create takes its name from state.new_project_name, which a test
// sets first.
LibraryPageRequests create_request()
{
    LibraryPageRequests requests;
    requests.create = true;
    return requests;
}

LibraryPageRequests import_request()
{
    LibraryPageRequests requests;
    requests.import = true;
    return requests;
}

LibraryPageRequests open_request(std::string id)
{
    LibraryPageRequests requests;
    requests.open = std::move(id);
    return requests;
}

class LibraryPageTest : public test::SessionTest {
protected:
    // Moves the store out of the fixture, so call it once per test and reach the store through the
    // returned state from then on. The workspace is therefore built from state.store, after the
    // move.
    AppState state_with_store()
    {
        AppState state;
        state.data_dir = tmp.path();
        state.store = std::move(store);
        state.views.workspace = workspace::new_workspace(*state.store);
        return state;
    }
};

}

// A name of 60 characters stays whole; one of 61 keeps its first 59 and gains an ellipsis, making
// 60 again. The two-byte letter shows that characters are counted, not bytes.
TEST(ChromeText, TitleBarCutsNamesAtSixtyCharacters)
{
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        { chars(60), chars(60) },
        { chars(61), chars(59) + "\xE2\x80\xA6" },
        { chars(61, "\xC3\xA9"), chars(59, "\xC3\xA9") + "\xE2\x80\xA6" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(title_bar_name(c.name), c.shown);
    }
}

TEST(ChromeText, CommandBarLabelsStartAtTwelveEightyPoints)
{
    EXPECT_FALSE(wide_command_bar(1279.0f));
    // Just under the limit must still be narrow, which rules out rounding the width before
    // comparing.
    EXPECT_FALSE(wide_command_bar(1279.99f));
    EXPECT_TRUE(wide_command_bar(1280.0f));
}

TEST(ChromeText, LibraryPageTexts)
{
    EXPECT_EQ(project_count_text(0), "0 projects");
    EXPECT_EQ(project_count_text(1), "1 project");
    EXPECT_EQ(project_count_text(2), "2 projects");
    EXPECT_EQ(library_page_title(false), "A little space. A bigger story.");
    EXPECT_EQ(library_page_title(true), "Your project library");

    // With no name and no date, the row falls back to a placeholder name and a subtitle that ends
    // after the dot. Being the open project replaces that subtitle altogether.
    store::ProjectSummary unnamed { "p2", "", std::nullopt, 1 };
    EXPECT_EQ(project_row_name(unnamed), "Untitled project");
    EXPECT_EQ(project_row_subtitle(unnamed, std::string("p1")), "Saved locally \xC2\xB7 ");
    EXPECT_EQ(project_row_subtitle(unnamed, std::string("p2")), "Currently open");
    // A date that cannot be parsed is shown as it stands.
    store::ProjectSummary dated { "p3", "Fen", "not a time", 1 };
    EXPECT_EQ(project_row_subtitle(dated, std::nullopt), "Saved locally \xC2\xB7 not a time");
}

TEST(ChromeText, StatusBarClaimsSavedOnlyWhileSavesSucceed)
{
    using store::SaveState;
    EXPECT_EQ(status_bar_words_text(12345, SaveState::Saved, false), "12,345 words \xC2\xB7 Saved on this device");
    // An edit still waiting to be saved keeps the claim; only a failed save or a window conflict
    // drops it, leaving the word count alone.
    EXPECT_EQ(status_bar_words_text(0, SaveState::Edited, false), "0 words \xC2\xB7 Saved on this device");
    EXPECT_EQ(status_bar_words_text(12345, SaveState::SaveFailed, false), "12,345 words");
    EXPECT_EQ(status_bar_words_text(7, SaveState::WindowConflict, false), "7 words");
    // A save error the store still holds outweighs a state that reads Saved.
    EXPECT_EQ(status_bar_words_text(7, SaveState::Saved, true), "7 words");
}

TEST(ChromeText, DigitGroupsAndDialogTexts)
{
    struct Case {
        std::int64_t value;
        std::string text;
    } cases[] = { { 0, "0" }, { 999, "999" }, { 1000, "1,000" }, { 1234567, "1,234,567" }, { -12345, "-12,345" },
        { INT64_MIN, "-9,223,372,036,854,775,808" } };
    for (const auto& c : cases)
        EXPECT_EQ(group_digits(c.value), c.text);

    store::RecoveryCopy copy { "r1", "p1", "Marsh Book", "{}", "before restore", false, "bad" };
    EXPECT_EQ(recovery_copy_line(copy), "Marsh Book \xC2\xB7 bad \xC2\xB7 before restore");
    EXPECT_EQ(recovery_copy_warning(copy), "This removes only this recovery copy. Saving it does not prove that you have a usable backup.");
    copy.is_protected = true;
    EXPECT_EQ(recovery_copy_warning(copy),
        "This removes only this recovery copy. Saving it does not prove that you have a usable backup. This copy protects unresolved work.");
    // The literal is split after the opening quote mark because the A and c of "Act" are hex
    // digits and would be read as part of the escape.
    EXPECT_EQ(delete_item_question("Act I"), "Delete \xE2\x80\x9C" "Act I\xE2\x80\x9D and everything in it?");
    EXPECT_EQ(import_notice_text({}), "Imported as a separate project.");
    EXPECT_EQ(import_notice_text({ "One.", "Two." }), "One. Two.");
}

// One widget takes the right end at full height, the other a box inside the bar, leaving draggable
// strips above and below it. Points are probed instead of comparing rectangles, so the way the
// area is divided may change.
TEST(ChromeDrag, WidgetsAreCutOutOfTheDragAreas)
{
    DragAreas drag;
    drag.areas.push_back({ 0, 0, 1000, 48 });
    drag.widgets.push_back({ 862, 0, 1000, 48 });
    drag.widgets.push_back({ 100, 9, 200, 39 });
    auto pieces = uncovered_drag_areas(drag);
    auto covered = [&](float x, float y) {
        // Left and top edges count as inside, right and bottom edges as outside, so adjoining
        // pieces never both claim a point.
        for (const auto& r : pieces)
            if (x >= r.min_x && x < r.max_x && y >= r.min_y && y < r.max_y)
                return true;
        return false;
    };
    EXPECT_TRUE(covered(50, 20));
    EXPECT_TRUE(covered(150, 5)) << "above the switch";
    EXPECT_TRUE(covered(500, 47));
    EXPECT_FALSE(covered(150, 20)) << "on the switch";
    EXPECT_FALSE(covered(900, 20)) << "on a window button";
    EXPECT_FALSE(covered(999, 0));
}

TEST(ChromeToolTabs, ClickingOpensSwitchesAndCloses)
{
    struct Case {
        std::optional<int> before;
        int clicked;
        std::optional<int> after;
        // True only when the click opens tool 0, from nothing or from another tool; clicking it
        // again closes it and asks for no focus.
        bool search_focus;
    } cases[] = {
        { std::nullopt, 0, 0, true },
        { 1, 0, 0, true },
        { 0, 0, std::nullopt, false },
        { 0, 3, 3, false },
        { 3, 3, std::nullopt, false },
    };
    for (const auto& c : cases) {
        std::optional<int> tool = c.before;
        EXPECT_EQ(click_tool_tab(tool, c.clicked), c.search_focus);
        EXPECT_EQ(tool, c.after);
    }
}

// The long text is 2,002 bytes, so a limit counted in bytes would keep only 500 letters.
TEST(ChromeFields, TitleFieldsKeepAtMostAThousandCharacters)
{
    std::string text = chars(1001, "\xC3\xA9");
    limit_chars(text, TITLE_FIELD_MAX_CHARS);
    EXPECT_EQ(text, chars(1000, "\xC3\xA9"));
    std::string short_text = "Fen";
    limit_chars(short_text, TITLE_FIELD_MAX_CHARS);
    EXPECT_EQ(short_text, "Fen");
}

TEST(ShellFiles, ImportReadsUpToTwentyMebibytes)
{
    test::TempFolder tmp;
    auto exact = tmp.path() / "exact.json", over = tmp.path() / "over.json";
    // The limit itself is accepted and one byte more is refused: 20 × 1024 × 1024 is 20,971,520.
    write_bytes(exact, IMPORT_LIMIT_BYTES);
    write_bytes(over, IMPORT_LIMIT_BYTES + 1);
    auto read = read_import_file(exact);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->size(), 20'971'520u);
    EXPECT_EQ(read_import_file(over).error(), "Import exceeds 20 MiB.");
    auto missing = read_import_file(tmp.path() / "missing.json");
    ASSERT_FALSE(missing);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the system's reason open.
    EXPECT_EQ(missing.error().rfind("Could not read " + (tmp.path() / "missing.json").string() + ": ", 0), 0u) << missing.error();
}

TEST(ShellFiles, SaveDialogWritesWholeFilesOnlyWhenAPathIsChosen)
{
    test::TempFolder tmp;
    auto target = tmp.path() / "backup.json";
    {
        ChooserScope cancel(std::nullopt);
        EXPECT_TRUE(std::holds_alternative<toolpanel::saved::Cancelled>(toolpanel::save_file_with_dialog("Fen.json", "{}", "Mirefold backup", "json")));
        ASSERT_EQ(cancel.asked.size(), 1u);
        EXPECT_EQ(cancel.asked[0].kind, platform::FileDialogKind::Save);
        EXPECT_EQ(cancel.asked[0].suggested_name, "Fen.json");
        EXPECT_EQ(cancel.asked[0].filter_name, "Mirefold backup");
        EXPECT_EQ(cancel.asked[0].extensions, std::vector<std::string> { "json" });
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    {
        // The old file is far longer than the 7 bytes written over it, so any leftover tail would
        // show in the comparison.
        write_bytes(target, 5000);
        ChooserScope choose(target);
        auto saved = toolpanel::save_file_with_dialog("Fen.json", "{\"a\":1}", "Mirefold backup", "json");
        ASSERT_TRUE(std::holds_alternative<toolpanel::saved::Path>(saved));
        EXPECT_EQ(std::get<toolpanel::saved::Path>(saved).path, target);
        EXPECT_EQ(read_file_bytes(target), "{\"a\":1}");
    }
    {
        // The parent of this path is a regular file, so the write has to fail whatever the
        // permissions are.
        auto blocked = target / "inside.json";
        ChooserScope choose(blocked);
        auto failed = toolpanel::save_file_with_dialog("Fen.json", "{}", "Mirefold backup", "json");
        ASSERT_TRUE(std::holds_alternative<toolpanel::saved::Failed>(failed));
        EXPECT_EQ(std::get<toolpanel::saved::Failed>(failed).sentence.rfind("Could not save " + blocked.string() + ": ", 0), 0u);
        EXPECT_EQ(read_file_bytes(target), "{\"a\":1}") << "the file in the way is left as it was";
    }
}

TEST_F(LibraryPageTest, TitleEditsRenameAsTypedAndNeverBlank)
{
    AppState state = state_with_store();
    std::string id = state.store->project->id;
    edit_project_title(state, id, "   ");
    EXPECT_EQ(state.store->project->project_name, "Marsh Book");
    EXPECT_EQ(project_title_text(state), "   ") << "the draft keeps what was typed";
    // The leading space is kept, unlike in project creation, since trimming while someone types
    // would change the text under the cursor.
    edit_project_title(state, id, " Fen");
    EXPECT_EQ(state.store->project->project_name, " Fen");
    edit_project_title(state, id, " Fen Road");
    // Two renames went through and share one entry; the blank edit added none.
    EXPECT_EQ(state.store->undo.size(), 1u) << "a burst of typing is one undo step";
}

TEST_F(LibraryPageTest, CreateTrimsTheNameAndIgnoresABlankOne)
{
    AppState state = state_with_store();
    state.dialog = dialog::ProjectsPage {};
    state.views.focus_mode = true;
    state.views.open_tool = 2;
    std::string first = state.store->project->id;
    // A blank name leaves the open project and the dialog as they were.
    state.new_project_name = "   ";
    carry_out_library_requests(state, create_request());
    EXPECT_EQ(state.store->project->id, first);
    EXPECT_TRUE(state.dialog);

    state.new_project_name = "  Salt Flats ";
    carry_out_library_requests(state, create_request());
    EXPECT_EQ(state.store->project->project_name, "Salt Flats");
    EXPECT_NE(state.store->project->id, first);
    EXPECT_TRUE(state.new_project_name.empty());
    EXPECT_FALSE(state.dialog);
    EXPECT_FALSE(state.views.focus_mode);
    EXPECT_FALSE(state.views.open_tool);
    ASSERT_TRUE(state.views.workspace);
    EXPECT_EQ(state.views.workspace->project_id, state.store->project->id);

    // The list in the state is refreshed here before it is counted, and holds the fixture's
    // project and the new one.
    reload_library_lists(state);
    EXPECT_EQ(state.project_list.size(), 2u);
    state.dialog = dialog::ProjectsPage {};
    carry_out_library_requests(state, open_request(first));
    EXPECT_EQ(state.store->project->id, first);
    EXPECT_FALSE(state.dialog);
}

TEST_F(LibraryPageTest, ImportGoesThroughTheDialogAndTheSizeCap)
{
    AppState state = state_with_store();
    auto backup = tmp.path() / "backup.json";
    {
        // The inner block closes the stream, so the whole backup is on disk before the import
        // reads it.
        std::ofstream out(backup);
        auto text = core::write_backup(*state.store->project);
        ASSERT_TRUE(text);
        out << *text;
    }
    std::string first = state.store->project->id;
    {
        ChooserScope cancel(std::nullopt);
        carry_out_library_requests(state, import_request());
        ASSERT_EQ(cancel.asked.size(), 1u);
        EXPECT_EQ(cancel.asked[0].kind, platform::FileDialogKind::Open);
        EXPECT_EQ(cancel.asked[0].filter_name, "Mirefold project or backup");
        EXPECT_EQ(cancel.asked[0].extensions, std::vector<std::string> { "json" });
        // Cancelling changes nothing and is not reported as an error.
        EXPECT_EQ(state.store->project->id, first);
        EXPECT_FALSE(state.action_error);
    }
    {
        auto big = tmp.path() / "big.json";
        write_bytes(big, IMPORT_LIMIT_BYTES + 1);
        ChooserScope choose(big);
        carry_out_library_requests(state, import_request());
        EXPECT_EQ(state.action_error, "Import exceeds 20 MiB.");
        // Cleared so that the check after the next import judges that import alone.
        state.action_error.reset();
    }
    {
        ChooserScope choose(backup);
        carry_out_library_requests(state, import_request());
        // The message after the check is evaluated only when an error is present, so reading the
        // optional there is valid.
        EXPECT_FALSE(state.action_error) << *state.action_error;
        EXPECT_NE(state.store->project->id, first);
        EXPECT_EQ(state.store->project->project_name, "Marsh Book (copy)") << "beside the project it came from, it says it is a copy";
        ASSERT_TRUE(state.notice);
    }
}
