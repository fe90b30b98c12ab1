#include "workspace_fixture.hpp"
#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"

#include "editor/session.hpp"
#include "workspace/outline.hpp"
#include "workspace/pane_frame.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"

#include <imgui.h>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

class PaneFrameTest : public test::WorkspaceSession {
protected:
    // "One" in the root (from the fixture), then a folder "Part One" holding "Zed" and "Alpha".
    std::string folder_id, zed_id, alpha_id;

    void add_part()
    {
        auto folder = core::new_folder_node("Part One");
        folder_id = folder.id;
        auto zed = core::new_file_node("Zed");
        zed_id = zed.id;
        zed.meta.status = "draft";
        zed.tags = { "red", "blue" };
        auto alpha = core::new_file_node("Alpha");
        alpha_id = alpha.id;
        folder.children.push_back(core::ManuscriptNode(std::move(zed)));
        folder.children.push_back(core::ManuscriptNode(std::move(alpha)));
        ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(folder)) }));
    }
};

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
    EXPECT_EQ(document_folder_name(*store.project, "missing"), "");
}

TEST_F(PaneFrameTest, ABlankTitleIsKeptInTheFieldButNeverSent)
{
    Workspace workspace = new_workspace(store);
    edit_document_title(workspace, store, file_id, "   ");
    EXPECT_EQ(workspace.title_edit, (TitleEdit { file_id, "   " }));
    EXPECT_EQ(core::find_file_from_root(*store.project, file_id)->title, "One");
    edit_document_title(workspace, store, file_id, "N");
    EXPECT_EQ(core::find_file_from_root(*store.project, file_id)->title, "N");
}

TEST_F(PaneFrameTest, OutlineRowsInStoredAndTitleOrderAndAClickOpensADocument)
{
    add_part();
    auto titles = [](const std::vector<OutlineRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(std::to_string(r.depth) + (r.folder ? "F:" : ":") + r.title);
        return out;
    };
    EXPECT_EQ(titles(outline_rows(*store.project, false)), (std::vector<std::string> { "0:One", "0F:Part One", "1:Zed", "1:Alpha" }));
    EXPECT_EQ(titles(outline_rows(*store.project, true)), (std::vector<std::string> { "0:One", "0F:Part One", "1:Alpha", "1:Zed" }));
    auto rows = outline_rows(*store.project, false);
    EXPECT_EQ(rows[2].tags, "red, blue");
    EXPECT_EQ(rows[2].status, "draft");

    Workspace workspace = new_workspace(store);
    workspace.outline_mode = true;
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
    workspace.tabs.clear();
    workspace.active_tab.reset();
    workspace.selected_item = folder_id;
    create_document(workspace, store);

    const auto& root = store.project->tree.children;
    ASSERT_EQ(root.size(), 3u);
    const auto* created = std::get_if<core::File>(&root.back());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->title, "Untitled document");
    EXPECT_EQ(std::get<core::Folder>(root[1]).children.size(), 2u);
    EXPECT_EQ(workspace.active_tab, created->id);
    EXPECT_EQ(workspace.tabs, (std::vector<std::string> { created->id }));
    EXPECT_FALSE(workspace.error.has_value());
    refresh_after_project_change(workspace, store);
    ASSERT_TRUE(workspace.editor.has_value());
    EXPECT_EQ(workspace.editor->file_id, created->id);
}

TEST(PageJump, CurrentPageAndJumpsPastBlocksWithoutText)
{
    document::EditorDocument document = paragraphs(6);
    const std::vector<std::size_t> breaks = { 2, 4 };
    EXPECT_EQ(caret_page(breaks, document), 1u);
    document.focus = document::UnitRef { 4, 0 };
    EXPECT_EQ(caret_page(breaks, document), 3u);
    // Page 2 begins with the rule at block 2: the caret goes to the next block with text.
    jump_to_page(document, breaks, 2);
    EXPECT_EQ(document.focus, (document::UnitRef { 3, 0 }));
    ASSERT_TRUE(document.focus_request);
    EXPECT_EQ(document.focus_request->unit, (document::UnitRef { 3, 0 }));
    jump_to_page(document, breaks, 1);
    EXPECT_EQ(document.focus, (document::UnitRef { 0, 0 }));
    jump_to_page(document, breaks, 9);
    EXPECT_EQ(document.focus, (document::UnitRef { 0, 0 }));
}

#if MIREFOLD_FRAME_LOG_BUILT

// A title longer than its column is cut with "…" before the Status column, at every depth, and
// leaves the cells beside it readable.
TEST_F(PaneFrameTest, ALongTitleInTheOutlineEndsWithAnEllipsisInsideItsColumn)
{
    std::string title;
    while (title.size() < 200)
        title += "The harbour lights ";
    title.resize(200);
    auto folder = core::new_folder_node(title);
    auto inner = core::new_file_node(title);
    inner.meta.status = "draft";
    inner.meta.pov = "Mira";
    folder.children.push_back(core::ManuscriptNode(std::move(inner)));
    auto top = core::new_file_node(title);
    top.meta.status = "draft";
    top.meta.pov = "Mira";
    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(top)) }));
    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(folder)) }));
    constexpr float W = 1000, H = 800;
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    Workspace workspace = new_workspace(store);
    std::filesystem::path log = tmp.path() / "outline.jsonl";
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
    ui::frame_log::close();
    nlohmann::json texts = test_support::logged_texts(log);
    std::optional<float> status_left;
    std::vector<nlohmann::json> titles;
    for (const auto& text : texts) {
        std::string t = text["text"];
        if (t == "Status")
            status_left = text["rect"][0].get<float>();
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
