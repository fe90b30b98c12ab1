/*
 * Checks what surrounds a document's text: the folder line and title row above it, title edits,
 * the outline, new documents and page jumps. Some tests call the workspace functions and then look
 * at the store and the workspace; others draw headless frames and read the result back, either
 * from the frame log or from ImGui's vertices. Content goes into the store by commands, after
 * which the editor is looked at only once the workspace has been refreshed. The tests that draw
 * are built only when the frame log is.
 */
#include "workspace_fixture.hpp"
#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"

#include "core/case_map.hpp"
#include "editor/session.hpp"
#include "ui/frame_log.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"
#include "workspace/outline.hpp"
#include "workspace/pane_frame.hpp"
#include "workspace/tabs.hpp"
#include "workspace/workspace_view.hpp"

#include <imgui.h>
#include <optional>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

// The three ids stay empty until add_part() has run, so a test that needs the folder calls it
// first.
class PaneFrameTest : public test::WorkspaceSession {
protected:
    // "One" in the root (from the fixture), then a folder "Part One" holding "Zed" and "Alpha".
    std::string folder_id, zed_id, alpha_id;

    void add_part()
    {
        auto folder = core::new_folder_node("Part One");
        // Ids are copied out before the nodes are moved into the folder and the command, after
        // which these locals can no longer be relied on.
        folder_id = folder.id;
        auto zed = core::new_file_node("Zed");
        zed_id = zed.id;
        zed.meta.status = "draft";
        zed.tags = { "red", "blue" };
        auto alpha = core::new_file_node("Alpha");
        alpha_id = alpha.id;
        // "Zed" goes in before "Alpha" so that stored order and title order differ; otherwise the
        // outline test could not tell them apart.
        folder.children.push_back(core::ManuscriptNode(std::move(zed)));
        folder.children.push_back(core::ManuscriptNode(std::move(alpha)));
        // With no index given the folder lands after "One". A failed ASSERT leaves only this
        // helper, and the calling test runs on.
        ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(folder)) }));
    }
};

// One pane on a document, drawn headless in a window of the size.
class TitleBarTest : public PaneFrameTest {
protected:
    // One size serves the headless GUI, the shell, the ImGui window and the log, so positions read
    // from any of them can be compared.
    static constexpr float W = 1200, H = 800;

    // Opens a new document "Zed" in a new folder of the title, or the fixture's root document.
    void open_in_folder(std::optional<std::string> folder_title)
    {
        std::string doc = file_id;
        if (folder_title) {
            auto folder = core::new_folder_node(*folder_title);
            auto zed = core::new_file_node("Zed");
            doc = zed.id;
            folder.children.push_back(core::ManuscriptNode(std::move(zed)));
            ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(folder)) }));
        }
        // A fresh workspace for every call drops the tabs and editor of the case before. The store
        // is not reset, so folders inserted by earlier cases stay in the project, and the document
        // is opened by its id because several may be titled "Zed".
        workspace = new_workspace(store);
        open_document_tab(workspace, store, doc);
        refresh_after_project_change(workspace, store);
        ASSERT_TRUE(workspace.editor);
    }

    // Holds only the view, without NewFrame or Render, so that frame() can wrap it and
    // logged_words() can hand it over as a callback. The input is empty: pointer and clicks reach
    // the view through ImGui's own state.
    void draw()
    {
        ui::FrameInput input;
        draw_workspace_view(workspace, store, shell, input, view, palette, {}, false, 0);
    }

    void frame()
    {
        // The window sits at the origin without decoration and fills the whole area, so the view
        // gets the full size. Render() must come last, as it produces the draw data that
        // colour_box() reads; that data holds until the next NewFrame().
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(W, H));
        ImGui::Begin("##panes", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw();
        ImGui::End();
        ImGui::Render();
    }

    std::vector<test_support::LoggedWord> logged_words(int frames)
    {
        return test_support::logged_frame_words(tmp.path() / "title-bar.jsonl", W, H, frames, [&] { draw(); });
    }

    // The document's title in its field: the title's largest drawing (the tab shows it too).
    static const test_support::LoggedWord* title_word(const std::vector<test_support::LoggedWord>& words, std::string_view title)
    {
        // Null when nothing matches, so callers assert before using it. The result points into
        // `words`, which must outlive it.
        const test_support::LoggedWord* tallest = nullptr;
        for (const test_support::LoggedWord& w : words)
            if (w.text == title && w.word == title && (!tallest || w.rect.max_y - w.rect.min_y > tallest->rect.max_y - tallest->rect.min_y))
                tallest = &w;
        return tallest;
    }

    // The box of the vertices the last frame drew in exactly the colour.
    static std::optional<ui::Rect> colour_box(ui::Color32 color)
    {
        // Stays empty when no vertex has the colour, which is how the tests see that nothing was
        // filled. Separate shapes of the same colour merge into one box, so a second one elsewhere
        // would stretch the result.
        std::optional<ui::Rect> box;
        ImDrawData* data = ImGui::GetDrawData();
        // Draw data is null before the first Render(), and the loop is then skipped.
        for (int l = 0; data && l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == color)
                    box = box ? ui::Rect { std::min(box->min_x, v.pos.x), std::min(box->min_y, v.pos.y), std::max(box->max_x, v.pos.x),
                                    std::max(box->max_y, v.pos.y) }
                              : ui::Rect { v.pos.x, v.pos.y, v.pos.x, v.pos.y };
        return box;
    }

    // Members are built in this order and destroyed in reverse, so the GUI is there before the
    // shell and outlasts everything below it.
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    ui::Palette palette = ui::light_palette();
    Workspace workspace;
    editor::EditorView view;
};

#if MIREFOLD_FRAME_LOG_BUILT

// Over the title, the folder's name in full capitals ("été" shows "ÉTÉ", "ß" becomes "SS") at
// 10 points with 1.4 points more after every letter; the root's own title for a root document.
TEST_F(TitleBarTest, TheFolderLineShowsTheFolderInSpacedFullCapitals)
{
    // No folder means the fixture's own root document, titled "One".
    struct Case {
        std::optional<std::string> folder;
        std::string shown;
        std::string title;
    };
    const Case cases[] = {
        { "\u00e9t\u00e9", "\u00c9T\u00c9", "Zed" },
        { "Stra\u00dfe", "STRASSE", "Zed" },
        { std::nullopt, core::upper_case_full(store.project->tree.title), "One" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        open_in_folder(c.folder);
        auto words = logged_words(2);
        const test_support::LoggedWord* line = test_support::find_word(words, c.shown, c.shown);
        ASSERT_NE(line, nullptr);
        const test_support::LoggedWord* title = title_word(words, c.title);
        ASSERT_NE(title, nullptr);
        // Width of the same text without extra spacing, as the base for the check below.
        float plain = ui::label_galley(shell, c.shown, ui::FACE_CAPTION, 0xffffffff).width;
        // Counts the letters as shown, not as stored: "Straße" has six but "STRASSE" seven, so the
        // line must be 7 × 1.4 = 9.8 points wider than plain. The last letter has its space too,
        // hence no minus one.
        auto letters = static_cast<float>(document::char_count(c.shown));
        EXPECT_NEAR(line->rect.max_x - line->rect.min_x, plain + 1.4f * letters, 0.1f) << "the log keeps tenths";
        EXPECT_LT(line->rect.max_y, title->rect.min_y) << "above the title";
        EXPECT_NEAR(line->rect.min_x, title->rect.min_x - 6, 0.1f) << "at the left of the title row";
    }
}

// The title row is filled in the selection colour while its field has the keys, at half strength
// while the pointer is over it, and not at all otherwise.
TEST_F(TitleBarTest, TheTitleRowIsFilledWhileFocusedOrHovered)
{
    // With anti-aliasing on, ImGui draws polygon fills with their full-colour vertices half a
    // pixel inside the edge and a transparent fringe around them. A box of the exact colour would
    // then be smaller than the shape and miss the 52 points checked below.
    ImGui::GetStyle().AntiAliasedFill = false;
    open_in_folder(std::nullopt);
    auto words = logged_words(2);
    const test_support::LoggedWord* title = title_word(words, "One");
    ASSERT_NE(title, nullptr);
    // Both colours are matched exactly, so hover must be derived from the focus colour by the same
    // scaling as in the view.
    ui::Color32 focus = palette[ui::PaletteRole::AccentSoft], hover = ui::scale_color(focus, 0.5f);
    ImVec2 on_title((title->rect.min_x + title->rect.max_x) / 2, (title->rect.min_y + title->rect.max_y) / 2);
    ImVec2 away(W - 5, H - 5);
    // The row is 52 points high, starts 6 points left of the title's text and encloses it
    // vertically. An ASSERT inside a lambda returns from the lambda only, so the traces at the
    // calls tell which state failed.
    auto expect_row = [&](std::optional<ui::Rect> fill) {
        ASSERT_TRUE(fill);
        EXPECT_FLOAT_EQ(fill->max_y - fill->min_y, 52);
        EXPECT_NEAR(fill->min_x, title->rect.min_x - 6, 0.1f);
        EXPECT_LE(fill->min_y, title->rect.min_y);
        EXPECT_GE(fill->max_y, title->rect.max_y);
    };

    ImGui::GetIO().MousePos = away;
    frame();
    EXPECT_FALSE(colour_box(focus)) << "neither focused nor hovered";
    EXPECT_FALSE(colour_box(hover));

    // The box is read after the second frame, when a whole frame has already been drawn with the
    // pointer on the title.
    ImGui::GetIO().MousePos = on_title;
    frame();
    frame();
    EXPECT_FALSE(colour_box(focus));
    {
        SCOPED_TRACE("hovered");
        expect_row(colour_box(hover));
    }

    test_support::click_at(on_title.x, on_title.y, [&] { frame(); });
    // Moving the pointer away after the click leaves the keys as the only cause for a fill, so
    // focus is not mistaken for hover.
    ImGui::GetIO().MousePos = away;
    frame();
    EXPECT_FALSE(colour_box(hover));
    {
        SCOPED_TRACE("focused");
        expect_row(colour_box(focus));
    }
}

#endif

// The block at index 2 is a rule, which cannot hold the caret; a count below three gives
// paragraphs only.
document::EditorDocument paragraphs(std::size_t count)
{
    core::File file;
    file.id = "doc";
    for (std::size_t i = 0; i < count; ++i)
        file.blocks.push_back(core::new_block(i == 2 ? "hr" : "p", "text"));
    return editor::new_editor_document(file, 1);
}

}

TEST_F(PaneFrameTest, FolderNameIsTheRootTitleForARootDocumentAndTheFolderOtherwise)
{
    add_part();
    EXPECT_EQ(document_folder_name(*store.project, file_id), store.project->tree.title);
    EXPECT_EQ(document_folder_name(*store.project, alpha_id), "Part One");
    // An unknown id gives an empty name, not the root's title.
    EXPECT_EQ(document_folder_name(*store.project, "missing"), "");
}

TEST_F(PaneFrameTest, ABlankTitleIsKeptInTheFieldButNeverSent)
{
    Workspace workspace = new_workspace(store);
    edit_document_title(workspace, store, file_id, "   ");
    // The blank text is kept exactly as typed, while the stored title stays "One". The next edit
    // that isn't blank reaches the store at once, even with a single letter.
    EXPECT_EQ(workspace.title_edit, (TitleEdit { file_id, "   " }));
    EXPECT_EQ(core::find_file_from_root(*store.project, file_id)->title, "One");
    edit_document_title(workspace, store, file_id, "N");
    EXPECT_EQ(core::find_file_from_root(*store.project, file_id)->title, "N");
}

TEST_F(PaneFrameTest, OutlineRowsInStoredAndTitleOrderAndAClickOpensADocument)
{
    add_part();
    // Packs depth, kind and title into one string, so that a whole outline compares as a list:
    // "0F:Part One" is a folder at depth 0, "1:Zed" a document inside it.
    auto titles = [](const std::vector<OutlineRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(std::to_string(r.depth) + (r.folder ? "F:" : ":") + r.title);
        return out;
    };
    EXPECT_EQ(titles(outline_rows(*store.project, false)), (std::vector<std::string> { "0:One", "0F:Part One", "1:Zed", "1:Alpha" }));
    EXPECT_EQ(titles(outline_rows(*store.project, true)), (std::vector<std::string> { "0:One", "0F:Part One", "1:Alpha", "1:Zed" }));
    auto rows = outline_rows(*store.project, false);
    // Row 2 is "Zed" in stored order, after "One" and "Part One". Its tags are joined in the order
    // they were given, not sorted.
    EXPECT_EQ(rows[2].tags, "red, blue");
    EXPECT_EQ(rows[2].status, "draft");

    Workspace workspace = new_workspace(store);
    workspace.outline_mode = true;
    // The second value says whether the row is a folder. A folder is only selected and the outline
    // stays; a document becomes the active tab, ends outline mode and marks the view as changed.
    apply_outline_click(workspace, store, { folder_id, true });
    EXPECT_TRUE(workspace.outline_mode);
    EXPECT_EQ(workspace.selected_item, folder_id);
    apply_outline_click(workspace, store, { alpha_id, false });
    EXPECT_FALSE(workspace.outline_mode);
    EXPECT_TRUE(workspace.view_changed);
    EXPECT_EQ(workspace.active_tab, alpha_id);
}

TEST_F(PaneFrameTest, CreateADocumentGoesToTheEndOfTheRootWhateverIsSelectedAndOpensThere)
{
    add_part();
    Workspace workspace = new_workspace(store);
    // Emptied so that the tab list can be compared whole: only the new document may be in it
    // afterwards.
    workspace.tabs.clear();
    workspace.active_tab.reset();
    workspace.selected_item = folder_id;
    create_document(workspace, store);

    const auto& root = store.project->tree.children;
    ASSERT_EQ(root.size(), 3u);
    // get_if gives null if the last item is a folder, so the kind is checked before the title is
    // read.
    const auto* created = std::get_if<core::File>(&root.back());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->title, "Untitled document");
    // The selected folder still has its two documents, so the selection did not draw the new one
    // in.
    EXPECT_EQ(std::get<core::Folder>(root[1]).children.size(), 2u);
    EXPECT_EQ(workspace.active_tab, created->id);
    EXPECT_EQ(workspace.tabs, (std::vector<std::string> { created->id }));
    EXPECT_FALSE(workspace.error.has_value());
    // The active tab alone does not show that the text can be edited; after the refresh the editor
    // must hold the new document.
    refresh_after_project_change(workspace, store);
    ASSERT_TRUE(workspace.editor.has_value());
    EXPECT_EQ(workspace.editor->document.file_id, created->id);
}

TEST(PageJump, CurrentPageAndJumpsPastBlocksWithoutText)
{
    document::EditorDocument document = paragraphs(6);
    editor::Session session;
    // Each break is the first block of a new page: blocks 0 and 1 are page 1, 2 and 3 page 2, 4
    // and 5 page 3. A caret in block 4 has reached both breaks, hence page 3, and without a caret
    // the page is 1.
    const std::vector<std::size_t> breaks = { 2, 4 };
    EXPECT_EQ(caret_page(breaks, session), 1u);
    session.focus = document::UnitRef { 4, 0 };
    EXPECT_EQ(caret_page(breaks, session), 3u);
    // Page 2 begins with the rule at block 2: the caret goes to the next block with text.
    jump_to_page(document, session, breaks, 2);
    EXPECT_EQ(session.focus, (document::UnitRef { 3, 0 }));
    // A jump also leaves a focus request for the same unit, besides moving the caret.
    ASSERT_TRUE(session.focus_request);
    EXPECT_EQ(session.focus_request->unit, (document::UnitRef { 3, 0 }));
    jump_to_page(document, session, breaks, 1);
    EXPECT_EQ(session.focus, (document::UnitRef { 0, 0 }));
    // There are three pages, so a jump to page 9 leaves the caret where it was instead of going to
    // the last page.
    jump_to_page(document, session, breaks, 9);
    EXPECT_EQ(session.focus, (document::UnitRef { 0, 0 }));
}

#if MIREFOLD_FRAME_LOG_BUILT

// A title longer than its column is cut with "…" before the Status column, at every depth, and
// leaves the cells beside it readable.
TEST_F(PaneFrameTest, ALongTitleInTheOutlineEndsWithAnEllipsisInsideItsColumn)
{
    std::string title;
    while (title.size() < 200)
        title += "The harbour lights ";
    // Eleven rounds of 19 characters make 209, cut here to 200. The text is plain ASCII, so the
    // cut cannot split a character, and it ends in a letter, not a space.
    title.resize(200);
    auto folder = core::new_folder_node(title);
    auto inner = core::new_file_node(title);
    inner.meta.status = "draft";
    inner.meta.pov = "Mira";
    folder.children.push_back(core::ManuscriptNode(std::move(inner)));
    auto top = core::new_file_node(title);
    top.meta.status = "draft";
    top.meta.pov = "Mira";
    // Together with the folder below this gives three long titles: a document and a folder at
    // depth 0, and a document at depth 1, where the indent leaves less room.
    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(top)) }));
    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(folder)) }));
    constexpr float W = 1000, H = 800;
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    Workspace workspace = new_workspace(store);
    std::filesystem::path log = tmp.path() / "outline.jsonl";
    // The log has to be open before the first frame, and each frame's drawing lies between
    // begin_frame() and end_frame().
    ASSERT_TRUE(ui::frame_log::open(log).has_value());
    for (std::uint64_t frame = 1; frame <= 2; ++frame) {
        ImGui::NewFrame();
        ui::frame_log::begin_frame(frame, W, H);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(W, H));
        ImGui::Begin("##outline-test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw_outline_view(workspace, store, shell, ui::light_palette());
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
    }
    // Closed before it is read back, so that the file is complete.
    ui::frame_log::close();
    nlohmann::json texts = test_support::logged_texts(log);
    std::optional<float> status_left;
    std::vector<nlohmann::json> titles;
    for (const auto& text : texts) {
        std::string t = text["text"];
        // Only the column heading reads "Status", as the cells say "draft". Its left edge,
        // rect[0], marks where titles must have ended.
        if (t == "Status")
            status_left = text["rect"][0].get<float>();
        // Folder rows carry the prefix "Folder: ", so both beginnings are needed to find all three
        // titles; the fixture's "One" matches neither.
        if (t.starts_with("The harbour") || t.starts_with("Folder: The harbour"))
            titles.push_back(text);
    }
    ASSERT_TRUE(status_left) << texts.dump();
    ASSERT_EQ(titles.size(), 3u) << texts.dump();
    for (const auto& text : titles) {
        std::string t = text["text"];
        SCOPED_TRACE(t.substr(0, 30));
        EXPECT_TRUE(t.ends_with("\u2026")) << t;
        // Column titles and cells start 8 points into their column; a title ends 8 before the next.
        EXPECT_LE(text["rect"][2].get<float>(), *status_left - 16) << t;
    }
}

#endif
