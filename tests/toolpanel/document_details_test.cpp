/*
 * Tests how a document's details are edited: how typed lines become tags, when the typed buffer is
 * kept or rebuilt from the stored tags, how metadata edits merge, and which document is shown. The
 * tests change the project through store commands and then call the settle function by hand, which
 * stands for the next frame.
 */
#include "panel_fixture.hpp"

#include "toolpanel/document_details.hpp"

using namespace mirefold;
using namespace mirefold::toolpanel;

namespace {

class DocumentDetailsTest : public test::PanelSession {
protected:
    void set_tags(std::vector<std::string> tags)
    {
        ASSERT_TRUE(store::apply_project_command(*open_store, core::UpdateFileMetadata { file_id, std::nullopt, std::move(tags), std::nullopt }));
    }
};

}

TEST(ParseTagLines, KeepsTrimmedNonBlankLinesInOrder)
{
    struct Case {
        std::string text;
        std::vector<std::string> tags;
    };
    // Spaces, tabs, carriage returns and the non-ASCII bytes around "mist" are trimmed, while
    // repeated tags and differences of letter case stay.
    const Case cases[] = {
        { "", {} },
        { "   \n\t\n", {} },
        { "  moor \r\n\n\nFen\t\r\n", { "moor", "Fen" } },
        { "heron\nheron\n", { "heron", "heron" } },
        { "Bog\nbog", { "Bog", "bog" } },
        { "\xE3\x80\x80mist\xC2\xA0", { "mist" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_tag_lines(c.text), c.tags) << "text: " << c.text;
}

TEST_F(DocumentDetailsTest, HalfTypedLinesSurviveWhileTheyReadAsTheStoredTags)
{
    set_tags({ "moor", "fen" });
    const core::File& file = document(file_id);
    settle_tags_buffer(panel, file);
    ASSERT_TRUE(panel.tags_buffer);
    EXPECT_EQ(panel.tags_buffer->second, "moor\nfen");

    // The trailing spaces and the blank line parse to the two stored tags, so settling has no
    // reason to rewrite the text.
    panel.tags_buffer->second = "moor\nfen  \n";
    auto action = tags_action(file, panel.tags_buffer->second);
    EXPECT_EQ(std::get<core::UpdateFileMetadata>(std::get<tool_action::RunCommand>(action).command).tags,
        (std::vector<std::string> { "moor", "fen" }));
    settle_tags_buffer(panel, file);
    EXPECT_EQ(panel.tags_buffer->second, "moor\nfen  \n") << "the blank line the writer typed stays on the next frame";
}

TEST_F(DocumentDetailsTest, TagsChangedElsewhereOrAnotherDocumentReplaceTheBuffer)
{
    set_tags({ "moor" });
    settle_tags_buffer(panel, document(file_id));
    panel.tags_buffer->second = "moor\n";

    // The store now holds two tags while the buffer reads as one, so the buffer is rebuilt.
    set_tags({ "moor", "heron" });
    settle_tags_buffer(panel, document(file_id));
    EXPECT_EQ(panel.tags_buffer->second, "moor\nheron") << "an undo or another window's save shows";

    std::string other = add_document("Two", { "Reeds" });
    settle_tags_buffer(panel, document(other));
    // The buffer pairs a document's id with its text. Another id means a fresh text, empty here
    // because the new document has no tags.
    EXPECT_EQ(*panel.tags_buffer, (std::pair<std::string, std::string> { other, "" }));
}

TEST_F(DocumentDetailsTest, AMetadataEditCarriesAllFourFieldsAndMergesPerDocument)
{
    core::Meta meta { "Ada", "Fen", "Draft", "Check the tide" };
    // Both actions are made before either is carried out. The second repeats the unchanged fields,
    // so it replaces "Fen" by "Moor" and loses nothing.
    std::vector<ToolAction> actions { metadata_action(document(file_id), meta) };
    meta.location = "Moor";
    actions.push_back(metadata_action(document(file_id), meta));
    carry_out(std::move(actions));

    EXPECT_EQ(document(file_id).meta, (core::Meta { "Ada", "Moor", "Draft", "Check the tide" }));
    ASSERT_TRUE(open_store->merge_key);
    EXPECT_EQ(*open_store->merge_key, "meta:" + file_id);
    EXPECT_EQ(open_store->undo.size(), 1u) << "a burst of typing in the fields is one undo step";
}

TEST_F(DocumentDetailsTest, TheShownDocumentIsTheFocusedOneWhileItExists)
{
    EXPECT_EQ(details_document(project(), std::nullopt), nullptr);
    EXPECT_EQ(details_document(project(), std::string("gone")), nullptr);
    const core::File* shown = details_document(project(), file_id);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->id, file_id);
}
