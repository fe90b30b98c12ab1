/*
 * These tests run the commands that add a note, change a note's text and set a publication layout
 * against a sample project. Each case pairs a command with either an edit that turns the sample
 * into the wanted project, or an empty edit and the exact refusal text. The edits spell out side
 * effects too, such as a new modified stamp, so a case also pins what must stay untouched.
 * Expected ids like g1 come from a counting generator and depend on the order in which ids are
 * drawn.
 */
#include "commands_fixture.hpp"

using namespace mirefold::core;
using namespace mirefold::core::command_testing;

namespace {

// Stands in the block HTML where the new anchor belongs. The command must find it in exactly one
// block, and the attribute value has to match to the letter or the case ends in the missing marker
// refusal.
const std::string MARKER = "<sup data-note-id=\"pending-publication-note\">†</sup>";

// Names only the block and leaves the block list empty, so the command itself chooses where in
// that block the anchor goes. Passing no block id reaches the refusal for a missing anchor block.
AddNote block_form(std::string file_id, std::optional<std::string> block_id, std::string kind = "footnote")
{
    return AddNote { std::move(file_id), std::move(kind), "Body.", std::move(block_id), std::nullopt };
}

// The reverse of block_form: no block id, but the file's new blocks with the marker already in
// them. The kind is endnote here, so the expected notes must name it.
AddNote marker_form(std::string file_id, std::vector<Block> blocks)
{
    return AddNote { std::move(file_id), "endnote", "Body.", std::nullopt, std::move(blocks) };
}

PublicationLayout layout(std::string author)
{
    PublicationLayout l;
    l.author = std::move(author);
    l.header = "{project}";
    l.footer = "{page}";
    l.suppress_first = true;
    l.include_notes = false;
    return l;
}

}

TEST(AddNoteCommand, Cases)
{
    // The file intro starts with two blocks, so hr1 lands at index 2, h1 at 3 and t0 at 4. The
    // heading case below relies on this when it edits blocks[3].
    Project input = sample_project();
    file_at(input, "intro").blocks.push_back(block("hr1", "", "hr"));
    file_at(input, "intro").blocks.push_back(block("h1", "Title", "h1"));
    file_at(input, "intro").blocks.push_back(block("t0", "<tr></tr>", "table"));
    check_cases(input, {
        { "block form on a paragraph creates the notes list", AddNote { block_form("ch2", "c1") },
            [](Project& p) {
                // No modified stamp is set here, unlike in the marker form, which replaces the
                // file's blocks and stamps it.
                File& f = file_at(p, "ch2");
                f.blocks[0].html = "Seven." + anchor("g1");
                f.notes = std::vector<Note> { note("g1", "Body.") };
            } },
        { "block form on a heading", AddNote { block_form("intro", "h1") },
            [](Project& p) {
                File& f = file_at(p, "intro");
                f.blocks[3].html = "Title" + anchor("g1");
                f.notes = std::vector<Note> { note("g1", "Body.") };
            } },
        { "block form on a table goes into the last cell", AddNote { block_form("intro", "t1") },
            [](Project& p) {
                File& f = file_at(p, "intro");
                // The anchor gets a paragraph of its own after the text of the last cell, \"d\",
                // and the other three cells stay as they are.
                f.blocks[1].html = "<tbody><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d<p>" + anchor("g1") + "</p></td></tr></tbody>";
                f.notes = std::vector<Note> { note("g1", "Body.") };
            } },
        { "block form keeps anchor order in the notes list", AddNote { block_form("ch1", "b1") },
            [](Project& p) {
                File& f = file_at(p, "ch1");
                // The anchor of n1 sits in a later block than b1, so the new note g1 must come
                // before n1 in the list and not be appended after it.
                f.blocks[0].html = "One two three." + anchor("g1");
                f.notes = std::vector<Note> { note("g1", "Body."), note("n1", "A footnote.") };
            } },
        { "marker form fills the placeholder and stamps modified",
            AddNote { marker_form("ch2", { block("c1", "Sev" + MARKER + "en.") }) },
            [](Project& p) {
                File& f = file_at(p, "ch2");
                f.blocks[0].html = "Sev" + anchor("g1") + "en.";
                f.notes = std::vector<Note> { note("g1", "Body.", "endnote") };
                f.modified = NOW;
            } },
        { "marker form without a marker", AddNote { marker_form("ch2", { block("c1", "Seven.") }) }, {}, "missing insertion marker" },
        { "marker form with markers in two blocks",
            AddNote { marker_form("ch2", { block("c1", MARKER), block("c2", MARKER) }) }, {}, "missing insertion marker" },
        // The anchor pass runs before the closing validation and gives the second anchor its own note.
        { "marker twice in one block gives two notes",
            AddNote { marker_form("ch2", { block("c1", MARKER + MARKER) }) },
            [](Project& p) {
                File& f = file_at(p, "ch2");
                f.blocks[0].html = anchor("g1") + anchor("g2");
                f.notes = std::vector<Note> { note("g1", "Body.", "endnote"), note("g2", "Body.", "endnote") };
                f.modified = NOW;
            } },
        { "block form without a block id", AddNote { block_form("ch2", std::nullopt) }, {}, "missing note anchor block" },
        { "block form with a block of another file", AddNote { block_form("ch2", "b1") }, {}, "missing note anchor block" },
        { "block form on a rule", AddNote { block_form("intro", "hr1") }, {}, "Choose a text passage or table for the note." },
        { "block form on a table without cells", AddNote { block_form("intro", "t0") }, {}, "Add a table cell before attaching a note." },
        { "an invalid kind fails validation", AddNote { block_form("ch2", "c1", "sidenote") }, {}, "invalid or duplicate note" },
        { "not a file", AddNote { block_form("k1", "c1") }, {}, "missing or incorrectly typed command target k1" },
    });
}

TEST(UpdateNoteCommand, Cases)
{
    const Project input = sample_project();
    // The limit counts 100,000 units as allowed, so 100,001 is the smallest refused body. Neither
    // accepted case expects a new modified stamp on the file.
    check_cases(input, {
        { "sets the text only", UpdateNote { "n1", "New body." },
            [](Project& p) { (*file_at(p, "ch1").notes)[0].text = "New body."; } },
        { "the current text changes nothing", UpdateNote { "n1", "A footnote." }, [](Project&) {} },
        { "a body over 100,000 units fails validation", UpdateNote { "n1", std::string(100001, 'x') }, {}, "invalid note body" },
        { "a card id", UpdateNote { "k1", "x" }, {}, "missing or incorrectly typed command target k1" },
    });
}

TEST(SetPublicationLayoutCommand, Cases)
{
    Project input = sample_project();
    // Gives the folder a layout to lose. The root folder has none, which makes clearing it the
    // case without a change.
    part_folder(input).publication = layout("Old");
    check_cases(input, {
        { "sets the project layout", SetPublicationLayout { "proj", layout("Ann") },
            [](Project& p) { p.publication = layout("Ann"); } },
        { "sets the root folder's layout", SetPublicationLayout { "root", layout("Ann") },
            [](Project& p) { p.tree.publication = layout("Ann"); } },
        { "clears a folder's layout", SetPublicationLayout { "part", std::nullopt },
            [](Project& p) { part_folder(p).publication.reset(); } },
        { "clearing an absent layout changes nothing", SetPublicationLayout { "root", std::nullopt }, [](Project&) {} },
        { "an author over 1,000 units fails validation", SetPublicationLayout { "proj", layout(std::string(1001, 'a')) }, {},
            "invalid author" },
        { "a file id", SetPublicationLayout { "ch1", std::nullopt }, {}, "missing or incorrectly typed command target ch1" },
    });
}
