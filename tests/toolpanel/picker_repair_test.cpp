/*
 * Exercises the panel's logic for publication notes, layouts and relationships without drawing
 * anything. A test puts ids and text into the panel state, calls the functions that settle
 * choices, build lists or make actions, and runs those actions through carry_out against a real
 * store. Results are read from the open project, after undo and redo, or from the project as
 * saved. The ids in the panel state can outlive the items they name, so several tests delete an
 * item and check which choices are replaced and which are kept.
 */
#include "panel_fixture.hpp"

#include "store/autosave.hpp"
#include "toolpanel/publication_notes.hpp"
#include "toolpanel/relationships.hpp"
#include "store/stored_project.hpp"
#include "ui/sections.hpp"

#include <algorithm>
#include <functional>

using namespace mirefold;
using namespace mirefold::toolpanel;

namespace {

class PickerRepairTest : public test::PanelSession {
protected:
    // An ASSERT leaves only this helper, so a refused deletion records a failure and the calling
    // test carries on.
    void remove(const std::string& id) { ASSERT_TRUE(store::apply_project_command(*open_store, core::DeleteItem { id })); }

    void step(store::HistoryStep which) { ASSERT_TRUE(store::undo_or_redo(*open_store, which)); }

    // The open project as its file holds it after a save.
    core::Project saved_project()
    {
        // Saving comes first because the next line reads the stored copy, which would otherwise
        // lack the latest edits.
        EXPECT_TRUE(store::save_project_checked(*open_store));
        auto stored = store::read_stored_project(*open_store, project().id);
        EXPECT_TRUE(stored);
        // With nothing stored the test has already failed; the empty project lets the caller
        // finish without reading an empty result.
        return stored ? stored->project : core::Project {};
    }

    std::string add_folder(const std::string& title)
    {
        auto folder = core::new_folder_node(title);
        // The id is copied out before the node is moved into the command, since the moved-from
        // node can't be relied on to hold it.
        std::string id = folder.id;
        EXPECT_TRUE(store::apply_project_command(*open_store, core::InsertItem { project().tree.id, std::nullopt, core::ManuscriptNode(std::move(folder)) }));
        return id;
    }
};

}

TEST_F(PickerRepairTest, NotePickersMoveToTheFirstEntryWhenTheirChoiceIsGone)
{
    std::string second = add_document("Two", { "Reeds bend", "Herons wait" });
    std::string folder = add_folder("Part One");
    panel.note_file = second;
    panel.note_block = document(second).blocks[1].id;
    panel.layout_target = folder;
    // The returned pointer is the document the note picker stands on after settling, which is the
    // chosen one while it exists.
    ASSERT_EQ(settle_note_choices(panel, project())->id, second);
    EXPECT_EQ(panel.note_block, document(second).blocks[1].id) << "a choice that exists is kept";
    EXPECT_EQ(panel.layout_target, folder);

    // Removing both leaves three stale choices, the document, its passage and the layout target,
    // and a single settling must repair them all.
    remove(folder);
    remove(second);
    const core::File* file = settle_note_choices(panel, project());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(panel.note_file, file_id);
    EXPECT_EQ(panel.layout_target, project().id);
    EXPECT_EQ(panel.note_block, "") << "the first document has no blocks, so no passage is chosen";
    // The body is filled in so that the missing passage is what keeps the note from being
    // attached.
    panel.note_body = "A note";
    EXPECT_FALSE(can_attach_note(panel));
}

TEST_F(PickerRepairTest, AGonePassageMovesToTheFirstPassageOfTheDocument)
{
    std::string doc = add_document("Two", { "Reeds bend", "Herons wait" });
    panel.note_file = doc;
    // Only the passage is unknown here, so the document choice must stay while the passage moves
    // to the first block.
    panel.note_block = "no-such-block";
    settle_note_choices(panel, project());
    EXPECT_EQ(panel.note_block, document(doc).blocks[0].id);
}

TEST_F(PickerRepairTest, TheRelationshipSourceIsNotRepaired)
{
    std::string doc = add_document("Two", { "Reeds bend" });
    panel.link_source = doc;
    auto entries = relationship_entries(project());
    ASSERT_NE(link_source_entry(panel, entries), nullptr);

    remove(doc);
    // The entries are a list taken from the project at one moment, so it is built again after the
    // deletion; the old one would still offer the removed document.
    entries = relationship_entries(project());
    EXPECT_EQ(link_source_entry(panel, entries), nullptr);
    EXPECT_EQ(panel.link_source, doc) << "the stored choice stays until the writer picks again";
    // The panel still holds the removed id, but no choice carries that value, so the dropdown
    // shows its prompt.
    auto choices = link_source_choices(entries);
    EXPECT_EQ(ui::dropdown_label(panel.link_source, choices), "Choose writing or an idea");
}

TEST_F(PickerRepairTest, AttachingSendsTheBodyAsTypedAndEmptiesIt)
{
    std::string doc = add_document("Two", { "Reeds bend" });
    panel.note_file = doc;
    settle_note_choices(panel, project());
    // Spaces, tabs and line breaks alone don't count as a body. That check doesn't trim what is
    // sent: the accepted body below keeps its two leading spaces and the one at its end.
    panel.note_body = " \n\t ";
    EXPECT_FALSE(can_attach_note(panel));
    panel.note_body = "  Tide tables, 1888 ";
    panel.endnote_selected = true;
    ASSERT_TRUE(can_attach_note(panel));
    std::vector<ToolAction> actions;
    // This queues the action and empties the field; the note enters the project only when
    // carry_out runs the queue.
    attach_note(panel, actions);
    EXPECT_EQ(panel.note_body, "");
    carry_out(std::move(actions));

    // The streamed message is evaluated only when the assertion fails, which is just when
    // error_text holds a value to read.
    ASSERT_FALSE(error_text) << *error_text;
    ASSERT_TRUE(document(doc).notes);
    ASSERT_EQ(document(doc).notes->size(), 1u);
    EXPECT_EQ((*document(doc).notes)[0].kind, "endnote");
    EXPECT_EQ((*document(doc).notes)[0].text, "  Tide tables, 1888 ");
}

TEST_F(PickerRepairTest, PassageLabelsKeepThirtyCharacters)
{
    std::string thirty(30, 'a');
    std::string doc = add_document("Two", { thirty, thirty + "b" });
    auto choices = note_block_choices(document(doc));
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].label, "Passage 1: " + thirty);
    // The second text has 31 characters, one over the limit, so 29 are kept and an ellipsis makes
    // 30. The ellipsis takes three bytes in UTF-8, so the limit counts characters, not bytes.
    EXPECT_EQ(choices[1].label, "Passage 2: " + std::string(29, 'a') + "\xE2\x80\xA6");
}

TEST_F(PickerRepairTest, TheDefaultLayoutIsWhatAFolderWithoutOneShowsAndReceives)
{
    std::string folder = add_folder("Part One");
    core::PublicationLayout layout = shown_layout(project(), folder);
    // The values are author, header, footer, suppress_first and include_notes, in that order.
    EXPECT_EQ(layout, (core::PublicationLayout { "", "{project}", "{page}", true, false }));
    // The action carries a whole layout, so the edit starts from the shown one; that way the
    // default header and footer are stored along with the changed flag.
    layout.include_notes = true;
    carry_out({ layout_action(folder, layout) });
    EXPECT_EQ(shown_layout(project(), folder), (core::PublicationLayout { "", "{project}", "{page}", true, true }));
    EXPECT_EQ(shown_layout(project(), project().id).include_notes, false) << "the project's own layout is untouched";
}

TEST_F(PickerRepairTest, ThePublicationTotalAddsTheNotesOfEveryDocument)
{
    std::string a = add_document("A", { "one two" });
    std::string b = add_document("B", { "three" });
    carry_out({ tool_action::RunCommand { core::AddNote { a, "footnote", "alpha beta", document(a).blocks[0].id, std::nullopt }, std::nullopt },
        tool_action::RunCommand { core::AddNote { b, "endnote", "gamma", document(b).blocks[0].id, std::nullopt }, std::nullopt } });
    ASSERT_FALSE(error_text) << *error_text;
    // The 3 passed in stands for the prose, "one two" and "three". With notes included, "alpha
    // beta" adds 2 and "gamma" adds 1, which gives 6.
    EXPECT_EQ(publication_total(project(), 3, false), 3u);
    EXPECT_EQ(publication_total(project(), 3, true), 6u);
}

TEST_F(PickerRepairTest, RelationshipEntriesAndTheLinksOfTheSource)
{
    std::string doc = add_document("Two", { "Reeds bend" });
    std::string block = document(doc).blocks[0].id;
    auto entries = relationship_entries(project());
    std::vector<std::string> labels;
    for (const auto& entry : entries)
        labels.push_back(entry.label);
    std::string root = project().tree.title;
    EXPECT_EQ(labels, (std::vector<std::string> { "Document \xC2\xB7 " + root + " / One", "Document \xC2\xB7 " + root + " / Two",
                          "Passage 1 \xC2\xB7 " + root + " / Two" }))
        << "a document without blocks gives its own entry only; no boards, no board entries";
    EXPECT_EQ(find_entry(entries, block)->opens.id, doc) << "a passage opens its document";

    panel.link_source = doc;
    // The source is left out of its own targets, so the dropdown can't offer a link from an item
    // to itself.
    auto targets = link_target_choices(entries, doc);
    EXPECT_TRUE(std::ranges::none_of(targets, [&](const ui::Choice& c) { return c.value == doc; }));
    panel.link_target = block;
    // A label of blanks doesn't stop the link from being added; it is stored as an empty label.
    panel.link_label = "   ";
    ASSERT_TRUE(can_add_relationship(panel, entries));
    std::vector<ToolAction> actions;
    add_relationship(panel, entries, actions);
    // The target is set again so the second call asks for the same pair whatever the first did to
    // the panel. Neither action has run yet, so the second call can't find the first link in the
    // project.
    panel.link_target = block;
    add_relationship(panel, entries, actions);
    carry_out(std::move(actions));

    ASSERT_EQ(project().links.size(), 1u) << "the same pair is linked once";
    EXPECT_EQ(project().links[0].label, "");
    EXPECT_EQ(project().links[0].from, (core::Endpoint { "file", doc }));
    EXPECT_EQ(project().links[0].to, (core::Endpoint { "block", block }));
    // The block is the link's to end, yet asking for its links still finds this one: links are
    // listed from both sides, and other_end then gives the document.
    auto links = source_links(project(), block);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(other_end(*links[0], block).id, doc);
    // Both ends hold the same id, so comparing ids could not tell which one came back, but
    // comparing addresses can. other_end returns a reference into the link, so the link must
    // outlive the result.
    core::Link self { "l", { "file", doc }, { "block", doc }, "", std::nullopt };
    EXPECT_EQ(&other_end(self, doc), &self.to) << "a link from an item to itself shows its to end";
}

TEST_F(PickerRepairTest, EachLayoutFieldReachesTheSavedProjectAndOneScopeEditsInOneUndoStep)
{
    struct Case {
        const char* field;
        std::function<void(core::PublicationLayout&)> edit;
    };
    const Case cases[] = {
        { "author", [](auto& l) { l.author = "Ada Reed"; } },
        { "header", [](auto& l) { l.header = "{project} \xC2\xB7 {section}"; } },
        { "footer", [](auto& l) { l.footer = "Page {page} of {author}"; } },
        { "suppress running text on first page", [](auto& l) { l.suppress_first = false; } },
    };
    const std::string scope = project().id;
    // This copy gathers the edits on its own, while the loop reads the layout from the project
    // again each time. An action that lost an earlier field would make the two differ.
    core::PublicationLayout expected = default_publication_layout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        core::PublicationLayout layout = shown_layout(project(), scope);
        c.edit(layout);
        c.edit(expected);
        carry_out({ layout_action(scope, layout) });
        ASSERT_FALSE(error_text) << *error_text;
        EXPECT_EQ(shown_layout(project(), scope), expected) << "the edit lands and the earlier ones stay";
    }
    EXPECT_EQ(expected, (core::PublicationLayout { "Ada Reed", "{project} \xC2\xB7 {section}", "Page {page} of {author}", false, false }));

    // Each round was a separate action, yet a single undo has to take the project back to having
    // no layout of its own, where the default is shown again.
    step(store::HistoryStep::Undo);
    EXPECT_FALSE(project().publication) << "the four edits of one scope are one undo step";
    EXPECT_EQ(shown_layout(project(), scope), default_publication_layout());
    step(store::HistoryStep::Redo);
    EXPECT_EQ(saved_project().publication, expected);
}

TEST_F(PickerRepairTest, EditingANoteFromThePanelChangesOnlyThatNotesText)
{
    std::string doc = add_document("Two", { "Reeds bend", "Herons wait" });
    carry_out({ tool_action::RunCommand { core::AddNote { doc, "footnote", "Tide tables", document(doc).blocks[0].id, std::nullopt }, std::nullopt },
        tool_action::RunCommand { core::AddNote { doc, "endnote", "Heron counts", document(doc).blocks[1].id, std::nullopt }, std::nullopt } });
    ASSERT_FALSE(error_text) << *error_text;
    ASSERT_TRUE(document(doc).notes);
    ASSERT_EQ(document(doc).notes->size(), 2u);
    // These are copies, so the old values remain for comparison whatever the actions do to the
    // document's note list.
    const core::Note first = (*document(doc).notes)[0], second = (*document(doc).notes)[1];
    const auto blocks = document(doc).blocks;

    // Typed in two frames, as the note's field reports each change.
    carry_out({ note_text_action(first, "Tide tables, 188") });
    // The second edit starts from the note as the first one left it, just as a later frame would
    // see it.
    carry_out({ note_text_action((*document(doc).notes)[0], "Tide tables, 1888") });
    ASSERT_FALSE(error_text) << *error_text;
    ASSERT_EQ(document(doc).notes->size(), 2u);
    EXPECT_EQ((*document(doc).notes)[0], (core::Note { first.id, "footnote", "Tide tables, 1888" }));
    EXPECT_EQ((*document(doc).notes)[1], second);
    EXPECT_EQ(document(doc).blocks, blocks) << "the markers in the prose stay where they were";

    // One undo must pass over the intermediate "Tide tables, 188" and land on the text from before
    // the typing.
    step(store::HistoryStep::Undo);
    EXPECT_EQ((*document(doc).notes)[0].text, "Tide tables") << "typing into one note is one undo step";
    step(store::HistoryStep::Redo);
    // The project is kept in a variable because the file pointer found next points into it.
    core::Project saved = saved_project();
    const core::File* stored = core::find_file_from_root(saved, doc);
    ASSERT_TRUE(stored && stored->notes);
    EXPECT_EQ((*stored->notes)[0].text, "Tide tables, 1888");
}

TEST_F(PickerRepairTest, RemovingALinkFromTheListTakesOnlyThatLink)
{
    std::string two = add_document("Two", { "Reeds bend" });
    std::string three = add_document("Three", { "Herons wait" });
    // The first document is the from end of one link and the to end of the other, so its list must
    // show both.
    carry_out({ tool_action::RunCommand { core::AddLink { { "file", file_id }, { "file", two }, "echoes" }, std::nullopt },
        tool_action::RunCommand { core::AddLink { { "file", three }, { "file", file_id }, std::nullopt }, std::nullopt } });
    ASSERT_FALSE(error_text) << *error_text;
    auto links = source_links(project(), file_id);
    ASSERT_EQ(links.size(), 2u);
    // The list holds pointers to links, so the link is copied before its removal; the copy is
    // needed again for the repeated removal.
    const core::Link echoes = *links[0];
    ASSERT_EQ(echoes.label, "echoes");

    carry_out({ remove_link_action(echoes) });
    ASSERT_FALSE(error_text) << *error_text;
    // The list is fetched again, since a pointer taken before the removal may no longer lead to a
    // link.
    links = source_links(project(), file_id);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(other_end(*links[0], file_id).id, three) << "the link drawn from the other side stays";
    EXPECT_TRUE(source_links(project(), two).empty());

    carry_out({ remove_link_action(echoes) });
    EXPECT_TRUE(error_text) << "a row pressed again after its link went is refused";
    EXPECT_EQ(project().links.size(), 1u);

    // The refused removal must leave no step in the history, or this undo would not bring the
    // "echoes" link back.
    step(store::HistoryStep::Undo);
    EXPECT_EQ(source_links(project(), two).size(), 1u) << "a removal is one undo step";
    step(store::HistoryStep::Redo);
    core::Project saved = saved_project();
    ASSERT_EQ(saved.links.size(), 1u);
    EXPECT_EQ(saved.links[0].from, (core::Endpoint { "file", three }));
}
