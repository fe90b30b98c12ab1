// The executor checks only what a command can have changed when the project was valid before. These
// tests hold it to the long way round: a whole copy validated in full before and after, and the
// anchor pass parsing every marked block, must give the same outcome, refusals word for word.
#include "commands_fixture.hpp"

#include "core/command_kinds.hpp"
#include "core/notes.hpp"
#include "core/validate.hpp"

#include <algorithm>

using namespace mirefold;
using namespace mirefold::core;
using namespace mirefold::core::command_testing;

namespace {

// Walks depth first in tree order. The order matters to full_path, where the anchor pass may draw
// new ids file by file. The pointers lead into the children vectors, so they hold only until a
// file or folder is added or removed.
void collect_files_mut(Folder& folder, std::vector<File*>& files)
{
    for (ManuscriptNode& child : folder.children) {
        if (Folder* sub = std::get_if<Folder>(&child))
            collect_files_mut(*sub, files);
        else
            files.push_back(&std::get<File>(child));
    }
}

// Every step in full: copy, validate, run the kind, anchor pass over every file without a memo,
// unchanged test, contentModified, validate the whole result again.
Result<CommandOutcome> full_path(const Project& project, const ProjectCommand& command, std::string timestamp,
    IdGenerator generator)
{
    // An unreadable timestamp is refused before anything else, so this error wins over any fault
    // in the project.
    auto millis = parse_iso_millis(timestamp);
    if (!millis)
        return fail("invalid command timestamp");
    // Works on a copy held by the outcome, so the input stays whole for the comparison further
    // down and a refusal leaves it untouched.
    CommandOutcome outcome { project, false, {} };
    Project& working = outcome.project;
    // Checks the project as it was given and lists its ids. The allocator below starts from that
    // list, which is why this step comes before any id is drawn.
    IdIndex index = MF_TRY(validate_project(project));
    IdAllocator ids = id_allocator_from_index(index, std::move(generator));
    CommandContext ctx { working, index, ids, timestamp, outcome.copied_ids };
    MF_TRY_STATUS(std::visit([&](const auto& kind) { return run_kind(ctx, kind); }, command));
    // Collected only after the command has run, because it may have added or removed files, which
    // would leave earlier pointers dangling.
    std::vector<File*> files;
    collect_files_mut(working.tree, files);
    for (File* file : files) {
        // The callback handed to the anchor pass reports a failed id through this variable instead
        // of a return value. It is read after each file, so the first failure ends the run.
        std::optional<std::string> error;
        prune_note_anchors(*file, fresh_id_callback(ids, error));
        if (error)
            return fail(*error);
    }
    // Compared after the anchor pass, not before. A command that changes nothing itself still
    // counts as a change if the pass tidied some file. An equal project is returned with changed
    // still false and its old date.
    if (working == project)
        return outcome;
    // The date must move forward even when the clock is behind the project. With a stored time of
    // 5000 ms, a command at 4000 ms gives 5001, and one at 9000 ms gives 9000. The stored date is
    // read without a check here because the input was validated above.
    working.content_modified
        = iso_timestamp_from_millis(std::max(*parse_iso_millis(project.content_modified) + 1, *millis));
    // The command and the anchor pass can both have broken a rule, so only a result that passes in
    // full is marked as changed.
    MF_TRY(validate_project(working));
    outcome.changed = true;
    return outcome;
}

void expect_same_as_full_path(const Project& input, const ProjectCommand& command)
{
    // The reference run starts its own counting generator, so new ids are predictable and the two
    // results can be compared whole, ids included.
    auto expected = full_path(input, command, NOW, counting_generator());
    auto actual = run(input, command);
    // Both runs must agree on success before either value or error is read. After this line,
    // testing one of them tells the state of both.
    ASSERT_EQ(actual.has_value(), expected.has_value())
        << (actual ? "succeeded" : actual.error()) << " / " << (expected ? "succeeded" : expected.error());
    if (!expected) {
        EXPECT_EQ(actual.error(), expected.error());
        return;
    }
    EXPECT_EQ(actual->changed, expected->changed);
    EXPECT_EQ(dump(actual->project), dump(expected->project));
    EXPECT_EQ(actual->copied_ids, expected->copied_ids);
}

// The sample project with two things the anchor pass changes in a file no command touches (ch2's
// notes out of anchor order, and an anchor on a span), and a block id kept only in a snapshot.
Project untidy_project()
{
    Project p = sample_project();
    // The anchors read q2, q1 while the notes read q1, q2, so the pass has to put q2 first. The
    // project is still valid as it stands, which lets it serve as an input.
    File& ch2 = file_at(p, "ch2");
    ch2.blocks = { block("c1", "Seven." + anchor("q2") + anchor("q1")), block("c2", "<span data-note-id=\"q3\">x</span>") };
    ch2.notes = std::vector<Note> { note("q1", "One."), note("q2", "Two."), note("q3", "Three.") };
    // No current block has this id. That makes it the test value for ids that a file's history
    // still holds.
    file_at(p, "ch1").versions[0].blocks.push_back(block("old1", "Gone."));
    return p;
}

Block with_typography(Block b, std::string align, double line)
{
    // Sets only the alignment and the line height, and leaves the three remaining metrics at zero,
    // so a refusal can be traced to the value a case passes in.
    b.typography = Typography { std::move(align), line, 0, 0, 0 };
    return b;
}

// Kept once at file scope because several cases need a text of this length.
const std::string LONG_HTML(1000001, 'x');

// A command together with the exact text it must be refused with. The name appears in the trace
// when a case fails.
struct Refusal {
    const char* name;
    ProjectCommand command;
    std::string error;
};

// Every way the commands that touch only manuscript files can break a project, with the refusal the
// full validation words for it.
std::vector<Refusal> file_refusals()
{
    // Where a project has two faults, the first one met in tree order decides the text. For ch2
    // with b1 and a span, b1 is already known from ch1, so the duplicate comes first. For ch1 with
    // c1 and a span, c1 is not yet taken, as ch2 follows later, so the tag is refused first. A
    // check limited to the changed file must still reproduce this order.
    return {
        { "a block id twice in the file", ReplaceDocument { "ch2", { block("c1", "a"), block("c1", "b") } },
            "duplicate block in document or snapshot" },
        { "a block id of another file", ReplaceDocument { "ch2", { block("b1", "a") } }, "duplicate ID b1" },
        { "a block id of a note", ReplaceDocument { "ch2", { block("n1", "a") } }, "duplicate ID n1" },
        { "a block id of a snapshot", ReplaceDocument { "ch2", { block("s1", "a") } }, "duplicate ID s1" },
        { "a block id of a card", ReplaceDocument { "ch2", { block("k1", "a") } }, "duplicate ID k1" },
        { "a block id of a link", ReplaceDocument { "ch2", { block("L1", "a") } }, "duplicate ID L1" },
        { "the file's own id", ReplaceDocument { "ch2", { block("ch2", "a") } }, "duplicate ID ch2" },
        { "the project id", ReplaceDocument { "ch2", { block("proj", "a") } }, "duplicate ID proj" },
        { "a block id of a later file", ReplaceDocument { "ch1", { block("c1", "a") } }, "duplicate ID c1" },
        { "an id that is not one", ReplaceDocument { "ch2", { block("c 1", "a") } }, "invalid ID" },
        { "an unknown block tag", ReplaceDocument { "ch2", { block("c1", "a", "span") } }, "unsupported block tag" },
        { "typography on a list", ReplaceDocument { "ch2", { with_typography(block("c1", "a", "ul"), "left", 1) } },
            "invalid paragraph typography" },
        { "a line height past 3", ReplaceDocument { "ch2", { with_typography(block("c1", "a"), "left", 3.5) } },
            "invalid typography metric" },
        { "block HTML past its limit", ReplaceDocument { "ch2", { block("c1", LONG_HTML) } }, "invalid block HTML" },
        { "the first of two faults in rule order", ReplaceDocument { "ch2", { block("b1", "a"), block("c2", "a", "span") } },
            "duplicate ID b1" },
        { "a later file's id is met after an earlier rule", ReplaceDocument { "ch1", { block("c1", "a"), block("x", "a", "span") } },
            "unsupported block tag" },
        { "a merged block past its limit", MergeBlocks { "ch1", "b3", "b2", LONG_HTML }, "invalid block HTML" },
        { "a title past its limit", UpdateFileMetadata { "ch1", std::string(1001, 't'), std::nullopt, std::nullopt },
            "invalid title" },
        { "a tag past its limit", UpdateFileMetadata { "ch1", std::nullopt, std::vector<std::string> { std::string(201, 't') }, std::nullopt },
            "invalid tag" },
        { "metadata past its limit", UpdateFileMetadata { "ch1", std::nullopt, std::nullopt, Meta { std::string(1000001, 'p'), "", "", "" } },
            "invalid metadata pov" },
        { "a snapshot label past its limit", CreateSnapshot { "ch1", std::string(1001, 'l') }, "invalid snapshot label" },
        { "a note kind that is none", AddNote { "ch1", "sidenote", "Body.", "b1", std::nullopt }, "invalid or duplicate note" },
        { "a note body past its limit", AddNote { "ch1", "footnote", std::string(100001, 'n'), "b1", std::nullopt },
            "invalid note body" },
        { "an updated note past its limit", UpdateNote { "n1", std::string(100001, 'n') }, "invalid note body" },
        { "a file renamed past the limit", Rename { "ch1", std::string(1001, 't') }, "invalid title" },
        { "a folder renamed past the limit", Rename { "part", std::string(1001, 't') }, "invalid title" },
        { "a card past its width", UpdateCard { "k1", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, 20.0, std::nullopt },
            "invalid card w" },
    };
}

// Every way the commands that touch only one board can break a project.
std::vector<Refusal> board_refusals()
{
    // Begins as a sound card and changes one field, so the type is the only thing left to refuse.
    Card typeless = card("k9", "Sidekick");
    typeless.type = "person";
    // The case with old1 works only if the caller has put that block into a snapshot of ch1
    // beforehand. The edge from k2 to k1 counts as a duplicate of e1, which runs from k1 to k2, so
    // direction makes no difference. The card m1 sits on another board, so it clashes as an id and
    // is also no valid end for an edge on w1.
    return {
        { "a card id of a block", AddCard { "w1", card("b1", "Sidekick") }, "duplicate ID b1" },
        { "a card id of another board's card", AddCard { "w1", card("m1", "Sidekick") }, "duplicate ID m1" },
        { "a card id of an edge on the board", AddCard { "w1", card("e1", "Sidekick") }, "duplicate ID e1" },
        { "a card id of a link", AddCard { "w1", card("L2", "Sidekick") }, "duplicate ID L2" },
        { "a card id of a snapshot-only block", AddCard { "w1", card("old1", "Sidekick") },
            "historical block identity belongs to another entity or document" },
        { "a card of no known type", AddCard { "w1", typeless }, "unknown card type" },
        { "an edge to no card of the board", AddEdge { "w1", "k1", "m1", std::nullopt }, "invalid board edge endpoints" },
        { "an edge twice", AddEdge { "w1", "k2", "k1", std::nullopt }, "duplicate board edge" },
        { "a board renamed past the limit", Rename { "w1", std::string(1001, 't') }, "invalid board title" },
        { "a card renamed past the limit", Rename { "k1", std::string(1001, 't') }, "invalid card title" },
        { "card content past its limit", UpdateCard { "k2", std::nullopt, std::nullopt, std::string(1000001, 'c'), std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt },
            "invalid card content" },
        { "a pasted relationship of another kind", PasteCards { "w1", { card("k1", "Hero") }, {}, { link("x", "file", "k1", "node", "k1") } },
            "invalid clipboard relationship type" },
    };
}

void expect_refusals(const Project& input, const std::vector<Refusal>& refusals)
{
    // Only a settled project takes the shorter check. With any other input the cases would still
    // pass, but without testing it.
    ASSERT_TRUE(is_settled(input)) << "the trusting path would go untested";
    // Each command is tested twice over: against the text written in the table, then against the
    // full path. The second test alone would miss a wording that changed in both.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        auto outcome = run(input, r.command);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error(), r.error);
        expect_same_as_full_path(input, r.command);
    }
}

}

TEST(ExecutorValidation, RefusesEveryWayABoardCommandBreaksTheProject)
{
    Project input = sample_project();
    // Supplies the snapshot block that the old1 case in board_refusals depends on. The plain
    // sample would accept that card id.
    file_at(input, "ch1").versions[0].blocks.push_back(block("old1", "Gone."));
    expect_refusals(input, board_refusals());
}

TEST(ExecutorValidation, RefusesEveryWayAFileCommandBreaksTheProject)
{
    // None of these cases needs an id from a snapshot alone, so the sample serves unchanged.
    expect_refusals(sample_project(), file_refusals());
}

TEST(ExecutorValidation, RefusesAnIdKeptInAnotherFilesSnapshot)
{
    const Project input = untidy_project();
    // Shows that the input itself breaks no rule, so the refusals below must come from the
    // command.
    ASSERT_TRUE(validate_project(input));
    // One file lies in the same folder as ch1 and the other outside it. The id is refused in both,
    // because it belongs to the history of ch1 wherever the other file stands.
    for (const char* file_id : { "ch2", "intro" }) {
        SCOPED_TRACE(file_id);
        ReplaceDocument command { file_id, { block("old1", "Back.") } };
        auto outcome = run(input, command);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error(), "historical block identity belongs to another entity or document");
        expect_same_as_full_path(input, command);
    }
    // In the file whose snapshot keeps it, the id may come back.
    expect_same_as_full_path(input, ReplaceDocument { "ch1", { block("old1", "Back.") } });
}

// What a project opened from disk is taken for: settled only where the anchor pass would change no file.
TEST(ExecutorValidation, AnOpenedProjectIsSettledExactlyWhereTheAnchorPassChangesNothing)
{
    // The rename touches only the project name, but the anchor pass runs after any command and
    // puts ch2 in order along the way. The result is a settled project that began as an untidy
    // one.
    auto tidied = apply_command(untidy_project(), Rename { "proj", "Tidied" }, NOW, counting_generator());
    ASSERT_TRUE(tidied) << tidied.error();
    // Starts from a new sample each time and changes only ch2, so no case carries over anything
    // from another.
    const auto with = [](auto change) {
        Project p = sample_project();
        change(file_at(p, "ch2"));
        return p;
    };
    // These inputs lie on both sides of the line and close to it. An empty list of notes differs
    // from no list, and the attribute name may stand in plain text without being an anchor.
    const std::vector<std::pair<const char*, Project>> cases = {
        { "the sample", sample_project() },
        { "untidy", untidy_project() },
        { "tidied", tidied->project },
        { "an empty list of notes", with([](File& f) { f.notes = std::vector<Note> {}; }) },
        { "an anchor and its note", with([](File& f) {
              f.blocks = { block("c1", "Seven." + anchor("q1")) };
              f.notes = std::vector<Note> { note("q1", "One.") };
          }) },
        { "the attribute named in plain text", with([](File& f) { f.blocks = { block("c1", "data-note-id is a word here.") }; }) },
    };
    for (const auto& [name, project] : cases) {
        SCOPED_TRACE(name);
        // state_of_valid_project is meant for projects that have passed validation, so this is
        // made sure of first.
        auto valid = validate_project(project);
        ASSERT_TRUE(valid) << valid.error();
        // Asks for agreement in both directions: settled where the pass has nothing to do, and not
        // settled where it has.
        EXPECT_EQ(state_of_valid_project(project) == ProjectState::Settled, is_settled(project));
    }
    // Fixes the answer for one project of each kind. The loop above compares two functions with
    // each other and would not notice if both always gave the same answer.
    EXPECT_EQ(state_of_valid_project(untidy_project()), ProjectState::Unchecked);
    EXPECT_EQ(state_of_valid_project(tidied->project), ProjectState::Settled);
}

TEST(ExecutorValidation, ResultsEqualTheFullPath)
{
    // The untidy project also as the anchor pass leaves it, which the trusting path takes.
    auto tidied = apply_command(untidy_project(), Rename { "proj", "Tidied" }, NOW, counting_generator());
    ASSERT_TRUE(tidied) << tidied.error();
    // Without this the third input could quietly follow the same route as the untidy one, and the
    // comparison would cover less than it seems to.
    ASSERT_TRUE(is_settled(tidied->project));
    const Project inputs[] = { sample_project(), untidy_project(), tidied->project };
    Project sample = sample_project();
    // Taken from the sample so that the commands can send back the real blocks, whole for the case
    // without a change and with the first one left out for the dropped relationship.
    const std::vector<Block> ch1 = file_at(sample, "ch1").blocks;
    std::vector<Block> twice = ch1;
    // Block b2 already anchors n1, so this gives the note two anchors. The anchor pass must then
    // draw a new id for the second, and both paths have to draw the same one.
    twice.push_back(block("b4", "Again" + anchor("n1")));
    // No expected result is written down, since full_path supplies it. A command may succeed on
    // one input and be refused on another, and either is fine as long as both paths agree.
    const std::vector<std::pair<const char*, ProjectCommand>> commands = {
        { "an edited chapter", ReplaceDocument { "ch2", { block("c1", "Seven and more."), block("c2", "New.") } } },
        { "a block with a relationship dropped", ReplaceDocument { "ch1", { ch1[1], ch1[2] } } },
        { "a second anchor of one note", ReplaceDocument { "ch1", twice } },
        { "an anchor of no note", ReplaceDocument { "ch2", { block("c1", "Seven." + anchor("ghost")) } } },
        { "the blocks as they are", ReplaceDocument { "ch1", ch1 } },
        { "a block id kept only in a snapshot", ReplaceDocument { "ch1", { block("old1", "Back.") } } },
        { "merged blocks", MergeBlocks { "ch1", "b3", "b2", "Four" + anchor("n1") + " five six." } },
        { "a snapshot", CreateSnapshot { "ch1", std::nullopt } },
        { "a restored snapshot", RestoreSnapshot { "ch1", "s1" } },
        { "new metadata", UpdateFileMetadata { "ch2", "Two", std::vector<std::string> { "draft" }, std::nullopt } },
        { "replaced text", ReplaceText { T0, "Seven", "Eleven", ReplaceScope {} } },
        { "a note", AddNote { "ch2", "endnote", "Body.", "c1", std::nullopt } },
        { "an updated note", UpdateNote { "n1", "Changed." } },
        { "a renamed file", Rename { "ch1", "One" } },
        { "a renamed folder", Rename { "part", "Part one" } },
        { "a new card", AddCard { "w1", card("k9", "Sidekick") } },
        { "replaced text in one file", ReplaceText { T0, "Four", "Fourteen", ReplaceScope { "ch1", false, false } } },
        { "deleted cards with their edge and relationships", DeleteCards { "w1", { "k1", "k3" } } },
        { "pasted cards with their edge and relationship", PasteCards { "w1", { card("k1", "Hero"), card("k2", "Villain") },
                                                              { edge("e1", "k1", "k2") }, { link("L3", "node", "k1", "node", "k2") } } },
        { "an edge", AddEdge { "w1", "k2", "k3", std::string("meets") } },
        { "a moved card", UpdateCard { "k3", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 5.0, 6.0, std::nullopt, std::nullopt } },
        { "a card renamed to its own title", Rename { "k1", "Hero" } },
        { "a renamed board", Rename { "w2", "Atlas" } },
        { "a deleted file", DeleteItem { "ch2" } },
        { "a relationship", AddLink { new_endpoint("file", "ch2"), new_endpoint("node", "k3"), std::nullopt } },
    };
    // Runs every command on every input, always from the unchanged input, so the order of the
    // commands has no influence on the projects compared.
    for (const Project& input : inputs) {
        ASSERT_TRUE(validate_project(input));
        for (const auto& [name, command] : commands) {
            SCOPED_TRACE(name);
            // Twice: the second time the anchor pass meets markup it has parsed before.
            expect_same_as_full_path(input, command);
            expect_same_as_full_path(input, command);
        }
    }
}

TEST(ExecutorValidation, KnownValidOnlyForChangesInsideFiles)
{
    const Project input = sample_project();
    // The index describes the project before the change. known_valid_after_change needs it to see
    // which ids were already taken and by whom.
    auto index = validate_project(input);
    ASSERT_TRUE(index);
    Project edited = input;
    // New text under an existing id stays inside one file and breaks no rule, so the short check
    // can vouch for it.
    file_at(edited, "ch2").blocks[0].html = "Changed.";
    EXPECT_TRUE(known_valid_after_change(input, *index, edited));
    // Added on top of the first edit. The id b1 belongs to ch1, so the change is still inside a
    // file but no longer valid.
    file_at(edited, "ch2").blocks.push_back(block("b1", "Clash."));
    EXPECT_FALSE(known_valid_after_change(input, *index, edited));

    // A false answer means only that validity is not known, not that the project is invalid. This
    // title is a fair one, but it sits on a folder, outside what the short check covers, so a full
    // validation has to decide.
    Project renamed = input;
    part_folder(renamed).title = "Other";
    EXPECT_FALSE(known_valid_after_change(input, *index, renamed));
    Project linked = input;
    // Both ends of this link exist, yet the answer is false, because the list of links is not part
    // of any file.
    linked.links.push_back(link("L9", "file", "ch2", "node", "k3"));
    EXPECT_FALSE(known_valid_after_change(input, *index, linked));
    Project stamped = input;
    // This text is no timestamp. The answer has to be false although every file is the same as
    // before.
    stamped.content_modified = "soon";
    EXPECT_FALSE(known_valid_after_change(input, *index, stamped));
}
