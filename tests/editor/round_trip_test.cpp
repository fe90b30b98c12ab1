/*
 * Checks that stored blocks survive the trip into the editor's form and back, on one large
 * generated project and a set of fixture files. Both tests load a project, pass it to one shared
 * helper and then look at the count of editable blocks it raised, so a project with nothing to
 * compare cannot pass unnoticed.
 */
#include "edit_run.hpp"

#include "document/convert.hpp"
#include "editor/session.hpp"

#include "core/block_html.hpp"
#include "core/import.hpp"
#include "core/load.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace mirefold;
using namespace mirefold::editor;
using namespace mirefold::document;
using mirefold::editor::testing::read_text;

namespace {

std::vector<const core::File*> files_of(const core::Project& project)
{
    std::vector<const core::File*> files;
    core::collect_files(project.tree.children, files);
    return files;
}

// Opening and saving an unchanged document gives its stored blocks; rebuilt without the stored
// copies, every editable block reads back to the same editor content.
void check_round_trip(const core::Project& project, std::size_t& editable)
{
    for (const core::File* file : files_of(project)) {
        SCOPED_TRACE(file->id);
        EditorDocument document = new_editor_document(*file, 0);
        if (!file->blocks.empty()) {
            // A failed ASSERT returns from this helper only, so the calling test still goes on to
            // its own check of the count.
            ASSERT_EQ(document_to_blocks(document), file->blocks);
        }
        // Taken by value, because the stored copy is dropped below and the document itself must
        // stay as it was.
        for (EditorBlock block : document.blocks) {
            if (block.kind == BlockKind::Kept)
                continue;
            ++editable;
            // Without its stored copy the block has to be written out from its units or table,
            // which is what the comparison below is meant to test.
            block.source.reset();
            EditorBlock again = block_to_editor_block(editor_block_to_block(block));
            EXPECT_EQ(again.kind, block.kind) << block.id;
            EXPECT_EQ(again.units, block.units) << block.id;
            EXPECT_EQ(again.table, block.table) << block.id;
        }
    }
}

}

TEST(RoundTrip, GeneratedProjectOf200kWords)
{
    std::string path = (std::filesystem::path(::testing::TempDir()) / "round-trip-200k.json").string();
    // The fixed seed asks for the same project on each run, and the single quotes keep spaces in
    // either path from splitting the shell command.
    std::string command = "'" + std::string(MIREFOLD_DEV_BIN) + "' gen-project --words 200000 --seed 19 '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto project = core::load_project_json_text(read_text(path));
    ASSERT_TRUE(project) << project.error();
    std::size_t editable = 0;
    check_round_trip(*project, editable);
    EXPECT_GT(editable, 1000u);
}

TEST(RoundTrip, ProjectFixtures)
{
    const char* fixtures[] = { "export/small_project.json", "docx/tides.json", "store/project-file.json", "import/v3-project.json",
        "import/v2-no-board-tree.json", "import/v2-novel.json" };
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        std::string text = read_text(std::string(MIREFOLD_FIXTURES_DIR) + "/" + name);
        ASSERT_FALSE(text.empty());
        int next = 0;
        nlohmann::json document = nlohmann::json::parse(text);
        // The library store keeps a project inside a record of its own.
        if (!document.contains("version") && document.contains("project"))
            document = document["project"];
        // The counter is captured by reference, so successive calls give "fresh1", "fresh2" and so
        // on without repeats inside one fixture.
        auto outcome = core::import_project_json(document, [&] { return "fresh" + std::to_string(++next); });
        ASSERT_TRUE(outcome) << outcome.error();
        std::size_t editable = 0;
        check_round_trip(outcome->project, editable);
        EXPECT_GT(editable, 0u);
    }
}
