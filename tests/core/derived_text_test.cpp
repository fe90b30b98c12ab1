/*
 * Checks that the text derived from each block, kept in a slot on the block, never differs from
 * what a fresh parse of the block's html would give. The tests fill the slots of a sample project,
 * then run commands, save and reload, assign new html or read from two threads, and compare
 * through expect_derived_matches_fresh. That helper derives as it reads, so a test that cares
 * whether a slot is empty or kept must look before calling it. Other tests pin the cost of a kept
 * value: its bytes, its spare capacity and the budget a count may spend on deriving.
 */
#include "commands_fixture.hpp"
#include "derived_check.hpp"

#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace mirefold::core {
namespace {

using namespace command_testing;
using namespace derived_testing;

// Pairs a command with the name that SCOPED_TRACE prints when its case fails.
struct DerivedCase {
    const char* name;
    ProjectCommand command;
};

// One command of every kind over the sample project, each changing it.
std::vector<DerivedCase> one_command_of_each_kind()
{
    // The rows stand in the order of the ProjectCommand alternatives, because the test compares
    // each row's position with the variant's index. The ids and texts refer to the sample project,
    // and each row has to alter it, since the test also expects the outcome to report a change.
    return {
        { "AddNote", AddNote { "ch1", "footnote", "A new note.", "b1", std::nullopt } },
        { "UpdateNote", UpdateNote { "n1", "Changed note." } },
        { "SetPublicationLayout", SetPublicationLayout { "proj", PublicationLayout { "Ann", "", "", true, false } } },
        { "ReplaceText", ReplaceText { T0, "Four", "Forty <b>&amp; more", {} } },
        { "InsertItem", InsertItem { "part", 0, ManuscriptNode(file("new", "New", { block("nb", "New <b>bold</b> words.") })) } },
        { "MoveItem", MoveItem { "ch2", "root", 0 } },
        { "DuplicateItem", DuplicateItem { "ch1", "root", std::nullopt } },
        { "DeleteItem", DeleteItem { "ch2" } },
        { "ReplaceDocument", ReplaceDocument { "ch1", { block("b1", "Changed <i>words</i> here."), block("b2", "Four" + anchor("n1")),
                                                          block("b3", "Five six.") } } },
        { "MergeBlocks", MergeBlocks { "ch1", "b3", "b2", "Four" + anchor("n1") + " five <i>six</i>." } },
        { "CreateSnapshot", CreateSnapshot { "ch1", "Label" } },
        { "RestoreSnapshot", RestoreSnapshot { "ch1", "s1" } },
        { "CreateBoard", CreateBoard { "broot", std::nullopt, whiteboard("w3", "New board", {}) } },
        { "AddCard", AddCard { "w1", card("k9", "New card") } },
        { "DeleteCards", DeleteCards { "w1", { "k3" } } },
        { "PasteCards", PasteCards { "w2", { card("p1", "Pasted") }, {}, {} } },
        { "UpdateCard", UpdateCard { "k1", std::nullopt, "Hero two", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt } },
        { "UpdateFileMetadata", UpdateFileMetadata { "ch1", "Renamed", std::nullopt, std::nullopt } },
        { "Rename", Rename { "ch2", "Two" } },
        { "AddEdge", AddEdge { "w1", "k2", "k3", std::nullopt } },
        { "AddLink", AddLink { new_endpoint("file", "ch2"), new_endpoint("node", "k3"), std::nullopt } },
        { "RemoveLink", RemoveLink { "L1" } },
    };
}

// Runs each command on slots that are already filled, then a second command on the result, and
// compares with a fresh parse after both. A value wrongly carried over by either command shows up
// as a mismatch in text, word count or note carriers.
TEST(DerivedText, FollowsEveryCommandKind)
{
    const auto cases = one_command_of_each_kind();
    // A kind added to ProjectCommand without a row here fails at once instead of going untested.
    ASSERT_EQ(cases.size(), std::variant_size_v<ProjectCommand>);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].command.index(), i) << "one case per kind, in their order";
        // A new project for each case, so that a row such as DeleteItem cannot take away what a
        // later row needs.
        Project input = sample_project();
        // Filled slots are what a command finds after the window has counted the words.
        derive_every_block(input);
        auto outcome = run(input, cases[i].command);
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_TRUE(outcome->changed);
        expect_derived_matches_fresh(outcome->project);
        // A second command starts from the slots the first left behind.
        auto again = run(outcome->project, ReplaceDocument { "intro", { block("i1", "Nine <em>ten</em>."),
                                                                 block("t1", "<tr><td>e" + anchor("n1") + "</td></tr>", "table") } });
        ASSERT_TRUE(again) << again.error();
        // The document just put in holds a table block with a note anchor, so this comparison also
        // covers carriers parsed with the table flag set.
        expect_derived_matches_fresh(again->project);
    }
}

// The editor sends a document back as new blocks with empty slots: the unchanged ones take the
// values they had, the changed one is derived from its new html.
TEST(DerivedText, AReplacedDocumentKeepsTheValuesOfItsUnchangedBlocks)
{
    Project input = sample_project();
    derive_every_block(input);
    // Points into input, so input has to stay alive and unaltered until the last comparison with
    // before.
    const File* before = find_file_from_root(input, "ch1");
    ASSERT_NE(before, nullptr);
    // With at least two blocks, one is left to stay unchanged and the loop from index 1 further
    // down runs at least once.
    ASSERT_GE(before->blocks.size(), 2u);
    std::vector<Block> sent;
    // The loop variable hides the fixture function of the same name, hence the qualified call.
    // Each block is built anew from id, html and tag instead of being copied, so nothing of the
    // old slot comes along.
    for (const Block& block : before->blocks)
        sent.push_back(command_testing::block(block.id, block.html, block.tag));
    // Only the first block differs from what the project holds; the rest match in id, html and
    // tag.
    sent.front().html = "Changed <i>words</i> here.";
    auto outcome = run(input, ReplaceDocument { "ch1", sent });
    ASSERT_TRUE(outcome) << outcome.error();
    const File* after = find_file_from_root(outcome->project, "ch1");
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->blocks.size(), before->blocks.size());
    EXPECT_NE(kept_derived_text(after->blocks.front()), kept_derived_text(before->blocks.front()))
        << "the changed block keeps no stale value";
    // The kept values themselves are compared, not their texts, so a block that was derived again
    // to an equal text would still fail. The check against nullptr rules out two empty slots
    // passing as equal.
    for (std::size_t i = 1; i < after->blocks.size(); ++i) {
        EXPECT_NE(kept_derived_text(after->blocks[i]), nullptr) << after->blocks[i].id;
        EXPECT_EQ(kept_derived_text(after->blocks[i]), kept_derived_text(before->blocks[i])) << after->blocks[i].id;
    }
    expect_derived_matches_fresh(outcome->project);
}

// The project is written once before and once after its slots are filled, and both texts must be
// the same. The loaded project must then equal the one with filled slots, so equality may not
// depend on whether a block has been read.
TEST(DerivedText, FollowsSaveAndReload)
{
    Project project = sample_project();
    const std::string unread = to_compact_json(project_to_json(project));
    derive_every_block(project);
    const std::string written = to_compact_json(project_to_json(project));
    EXPECT_EQ(written, unread) << "the slots are never written";
    auto loaded = load_project_json_text(written);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, project);
    expect_derived_matches_fresh(*loaded);
    EXPECT_EQ(manuscript_word_count(*loaded), manuscript_word_count(project));
}

// Takes one value derived from a 77-byte html and asks it about blocks whose html differs
// slightly. Each change falls in a different stretch of the bytes: 0 to 63 are the rounds, 64 to
// 71 the 8-byte word, 72 to 75 the 4-byte word and 76 the last byte.
TEST(DerivedText, AValueIsNotTakenForMarkupChangedInAnyByte)
{
    // 77 bytes: two 32-byte rounds, one 8-byte word, one 4-byte word and a last byte.
    const std::string html = "The quick brown fox jumps over the lazy dog, then naps under the warm sun....";
    ASSERT_EQ(html.size(), 77u);
    const Block original = command_testing::block("b", html);
    const auto derived = derived_text(original);
    ASSERT_TRUE(derived->derived_from(original));
    struct Change {
        std::string name;
        std::string html;
    };
    // Writes x, or y where the byte already is x, so the result differs from html at any position.
    auto with_byte = [&html](std::size_t at) {
        std::string changed = html;
        changed[at] = changed[at] == 'x' ? 'y' : 'x';
        return changed;
    };
    // The same bytes with two 8-byte words of one round traded.
    std::string traded = html;
    // Swaps bytes 0 to 7 with bytes 8 to 15, that is "The quic" with "k brown ". Length and byte
    // values stay the same, so only a check that heeds the order of the words notices.
    std::swap_ranges(traded.begin(), traded.begin() + 8, traded.begin() + 8);
    const std::vector<Change> changes = {
        { "first byte", with_byte(0) },
        { "a byte of the second round", with_byte(40) },
        { "the 8-byte word after the rounds", with_byte(66) },
        { "the 4-byte word", with_byte(73) },
        { "last byte", with_byte(76) },
        { "two words traded", traded },
        { "one byte longer", html + "." },
        { "one byte shorter", html.substr(0, 76) },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Guards the table itself: a change that left the html as it was would make the
        // expectation below meaningless.
        ASSERT_NE(change.html, html);
        const Block changed = command_testing::block("b", change.html);
        EXPECT_FALSE(derived->derived_from(changed));
    }
}

TEST(DerivedText, AValueHoldsNoSecondCopyOfItsMarkup)
{
    // Every block of the open project keeps a value, so one that held its markup again would hold
    // the manuscript twice.
    std::string plain;
    std::string marked;
    // 300 rounds give 1500 bytes of plain html and 3600 bytes of marked html. The first value must
    // therefore stay under 1500 bytes although its text is that long, while the second has room
    // for its text but not for the markup too.
    for (int i = 0; i < 300; ++i) {
        plain += "word ";
        marked += "<b>word</b> ";
    }
    struct Case {
        std::string name;
        std::string html;
    };
    // Tag-free markup is its own plain text; marked markup keeps its plain text, no more.
    const std::vector<Case> cases = {
        { "plain text", plain },
        { "marked text", marked },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Block block = command_testing::block("b", c.html);
        const auto derived = derived_text(block);
        EXPECT_LT(derived_text_bytes(*derived), block.html.size());
        EXPECT_EQ(derived->plain_text(block), html_to_plain_text(block.html));
        EXPECT_TRUE(derived->derived_from(block));
    }
}

// The value stays for as long as the project is open; its text, built by appending, must not keep
// the room that building it left.
TEST(DerivedText, APlainTextKeepsNoSpareRoom)
{
    std::string inline_marked;
    std::string parsed;
    // The texts have to be long: a short std::string reports the capacity of its built-in buffer,
    // which can exceed its size however it was made. 300 words come to about 1500 characters, far
    // past that buffer.
    for (int i = 0; i < 300; ++i) {
        inline_marked += "<b>word</b> ";
        parsed += "<span class=\"x\"><b>word</b></span> ";
    }
    struct Case {
        std::string name;
        std::string html;
    };
    const std::vector<Case> cases = {
        { "simple inline markup", inline_marked },
        { "markup that needs a parse", parsed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Block block = command_testing::block("b", c.html);
        const std::string& plain = derived_text(block)->plain_text(block);
        EXPECT_EQ(plain, html_to_plain_text(block.html));
        EXPECT_EQ(plain.capacity(), plain.size());
    }
}

// One block passes through all the changes in turn, so each starts from the slot that the previous
// one filled.
TEST(DerivedText, AFilledSlotFollowsHtmlAssignedSince)
{
    struct Change {
        const char* name;
        std::string tag;
        std::string html;
    };
    // The first entry has 13 bytes like the starting html but two words instead of three, so
    // comparing lengths is not enough. The table entry repeats the html before it and changes only
    // the tag, which the parse of note carriers also depends on.
    const std::vector<Change> changes = {
        { "same length, other bytes", "p", "Onetwo thre.." },
        { "more words", "p", "One two three four." },
        { "markup", "p", "One <b>two</b> &amp; three." },
        { "an anchor", "p", "One" + anchor("n1") },
        { "the same html as a table", "table", "One" + anchor("n1") },
        { "empty", "p", "" },
    };
    Block block = command_testing::block("b", "One two thre.");
    EXPECT_EQ(derived_text(block)->words, 3u);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Copied while the slot is filled and before the html changes, so that a value shared or
        // overwritten between the two blocks would be caught at the end of the round.
        const Block before = block;
        block.tag = change.tag;
        block.html = change.html;
        const auto derived = derived_text(block);
        const std::string plain = html_to_plain_text(change.html);
        EXPECT_EQ(derived->plain_text(block), plain);
        EXPECT_EQ(derived->words, count_words(plain));
        EXPECT_EQ(anchors_of(*derived), parse_note_carriers(change.html, change.tag == "table"));
        Project project;
        // The block is the only one in the project, so the manuscript count must equal its own
        // count, down to 0 for the empty html.
        project.tree = folder("root", "Manuscript", { file("f", "F", { block }) });
        EXPECT_EQ(manuscript_word_count(project), count_words(plain));
        // The copy taken before still reads its own html.
        EXPECT_EQ(derived_text(before)->plain_text(before), html_to_plain_text(before.html));
    }
}

TEST(DerivedText, TwoThreadsReadingOneProjectAgree)
{
    // A fresh load each round, so that both threads fill the same empty slots at once.
    const std::string json = to_compact_json(project_to_json(sample_project()));
    for (int round = 0; round < 20; ++round) {
        auto loaded = load_project_json_text(json);
        ASSERT_TRUE(loaded) << loaded.error();
        const Project& project = *loaded;
        struct Seen {
            std::uint64_t words = 0;
            std::vector<SearchEntry> entries;
            std::vector<std::string> texts;
        };
        // Shares only the const project between the threads; each writes to its own Seen. The
        // threads merely collect, and the comparisons wait until both have been joined.
        auto read = [&project](Seen& seen) {
            seen.words = manuscript_word_count(project);
            seen.entries = collect_search_entries(project);
            for (const Block* block : every_block(project))
                seen.texts.push_back(derived_text(*block)->plain_text(*block));
        };
        Seen first;
        Seen second;
        // std::thread copies its arguments, so std::ref is needed for the results to reach first
        // and second.
        std::thread a(read, std::ref(first));
        std::thread b(read, std::ref(second));
        a.join();
        b.join();
        EXPECT_EQ(first.words, second.words);
        EXPECT_EQ(first.entries, second.entries);
        EXPECT_EQ(first.texts, second.texts);
        expect_derived_matches_fresh(project);
    }
}


// The order of the three expectations matters, because the unlimited count in the middle fills the
// slots that let the last one succeed with a budget of 0.
TEST(DerivedText, ACountWithinABudgetCountsOnlyWhatItMayDerive)
{
    const Project project = sample_project();
    // Counted on a separate project: counting on the one under test would fill its slots, and the
    // first expectation needs them empty.
    const std::uint64_t words = manuscript_word_count(Project(sample_project()));
    EXPECT_EQ(manuscript_word_count_within(project, 0), std::nullopt) << "nothing derived yet";
    EXPECT_EQ(manuscript_word_count_within(project, SIZE_MAX), words);
    EXPECT_EQ(manuscript_word_count_within(project, 0), words) << "every block keeps its text now";
}
}
}
