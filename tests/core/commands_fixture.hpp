#pragma once

#include "core/commands.hpp"
#include "core/json_write.hpp"
#include "core/lookup.hpp"
#include "core/model.hpp"
#include "core/text.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::core::command_testing {

inline constexpr const char* T0 = "2025-01-01T00:00:00.000Z";
inline constexpr const char* NOW = "2026-01-02T03:04:05.006Z";

inline Block block(std::string id, std::string html, std::string tag = "p")
{
    Block b;
    b.id = std::move(id);
    b.tag = std::move(tag);
    b.html = std::move(html);
    return b;
}

inline std::string anchor(const std::string& note_id)
{
    return "<sup data-note-id=\"" + note_id + "\">†</sup>";
}

inline Note note(std::string id, std::string text, std::string kind = "footnote")
{
    Note n;
    n.id = std::move(id);
    n.kind = std::move(kind);
    n.text = std::move(text);
    return n;
}

inline File file(std::string id, std::string title, std::vector<Block> blocks)
{
    File f;
    f.id = std::move(id);
    f.title = std::move(title);
    f.created = T0;
    f.modified = T0;
    f.blocks = std::move(blocks);
    f.meta.status = "draft";
    return f;
}

inline Folder folder(std::string id, std::string title, std::vector<ManuscriptNode> children)
{
    Folder f;
    f.id = std::move(id);
    f.title = std::move(title);
    f.created = T0;
    f.modified = T0;
    f.children = std::move(children);
    return f;
}

inline Card card(std::string id, std::string title, double x = 0, double y = 0)
{
    Card c;
    c.id = std::move(id);
    c.type = "note";
    c.title = std::move(title);
    c.x = x;
    c.y = y;
    c.w = 240;
    c.h = 160;
    return c;
}

inline Edge edge(std::string id, std::string from, std::string to, std::string label = "")
{
    Edge e;
    e.id = std::move(id);
    e.from = std::move(from);
    e.to = std::move(to);
    e.label = std::move(label);
    return e;
}

inline Whiteboard whiteboard(std::string id, std::string title, std::vector<Card> cards, std::vector<Edge> edges = {})
{
    Whiteboard w;
    w.id = std::move(id);
    w.title = std::move(title);
    w.created = T0;
    w.modified = T0;
    w.nodes = std::move(cards);
    w.edges = std::move(edges);
    return w;
}

inline BoardRef board_ref(std::string id, std::string wb_id)
{
    BoardRef r;
    r.id = std::move(id);
    r.wb_id = std::move(wb_id);
    return r;
}

inline BoardFolder board_folder(std::string id, std::string title, std::vector<BoardNode> children)
{
    BoardFolder f;
    f.id = std::move(id);
    f.title = std::move(title);
    f.children = std::move(children);
    return f;
}

inline Link link(std::string id, std::string from_type, std::string from_id, std::string to_type, std::string to_id,
    std::string label = "")
{
    Link l;
    l.id = std::move(id);
    l.from = new_endpoint(std::move(from_type), std::move(from_id));
    l.to = new_endpoint(std::move(to_type), std::move(to_id));
    l.label = std::move(label);
    return l;
}

// A small project that touches every kind of entity:
//   Manuscript (root)
//     part (folder): ch1 (b1, b2 with note n1, b3; snapshot s1 of b1), ch2 (c1)
//     intro (file): i1, t1 (table)
//   Boards (broot)
//     bf (board folder): r1 -> w1 (k1, k2, k3; edge e1 k1->k2)
//     r2 -> w2 (m1)
//   links: L1 ch1-k1, L2 b1-c1, L3 k1-k2, L4 part-w2
inline Project sample_project()
{
    Project p;
    p.version = 3;
    p.id = "proj";
    p.project_name = "Sample";
    p.created = T0;
    p.content_modified = T0;

    File ch1 = file("ch1", "Chapter one", { block("b1", "One two three."), block("b2", "Four" + anchor("n1")), block("b3", "Five six.") });
    ch1.notes = std::vector<Note> { note("n1", "A footnote.") };
    Snapshot s1;
    s1.id = "s1";
    s1.created = T0;
    s1.label = "Snapshot";
    s1.blocks = { block("b1", "One.") };
    ch1.versions.push_back(s1);
    File ch2 = file("ch2", "Chapter two", { block("c1", "Seven.") });
    File intro = file("intro", "Intro", { block("i1", "Eight."), block("t1", "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>", "table") });
    p.tree = folder("root", "Manuscript", { folder("part", "Part", { ch1, ch2 }), intro });

    p.whiteboards = { whiteboard("w1", "Plot", { card("k1", "Hero", 10, 20), card("k2", "Villain"), card("k3", "Town") }, { edge("e1", "k1", "k2") }),
        whiteboard("w2", "World", { card("m1", "Map") }) };
    p.wb_folder_tree = board_folder("broot", "Boards", { board_folder("bf", "Drafts", { board_ref("r1", "w1") }), board_ref("r2", "w2") });
    p.links = { link("L1", "file", "ch1", "node", "k1"), link("L2", "block", "b1", "block", "c1"),
        link("L3", "node", "k1", "node", "k2"), link("L4", "folder", "part", "whiteboard", "w2") };
    return p;
}

// Hands out g1, g2, ... so that fresh ids are predictable.
inline IdGenerator counting_generator()
{
    auto n = std::make_shared<int>(0);
    return [n] { return "g" + std::to_string(++*n); };
}

inline std::string dump(const Project& p)
{
    return project_to_json(p).dump(1);
}

// Hands out what `generator` handed out, in the same order, then goes on asking it.
inline IdGenerator replaying(std::shared_ptr<const std::vector<std::string>> ids, IdGenerator generator)
{
    auto next = std::make_shared<std::size_t>(0);
    return [ids, next, generator] { return *next < ids->size() ? (*ids)[(*next)++] : generator(); };
}

// True when a command's anchor pass leaves every file of the valid project as it is, as it leaves
// any project a command gave back: renaming the project to its own name then changes nothing.
inline bool is_settled(const Project& project)
{
    auto same = apply_command(project, Rename { project.id, project.project_name }, NOW, counting_generator());
    return same && !same->changed;
}

// The command applied in place to a copy of the input, as `state` allows: the same refusal, or the
// same project, change, copied ids and word change as on the copying path. A refusal leaves the
// copy as it was.
inline void expect_same_in_place(const Project& input, const ProjectCommand& command, ProjectState state,
    const Result<CommandOutcome>& expected, IdGenerator generator, const std::string& timestamp)
{
    SCOPED_TRACE(state == ProjectState::Settled ? "in place, settled" : "in place, unchecked");
    Project project = input;
    auto effect = apply_command_in_place(project, state, command, timestamp, std::move(generator));
    if (!expected) {
        ASSERT_FALSE(effect.has_value()) << "the in-place path accepted what the copying path refused";
        EXPECT_EQ(effect.error(), expected.error());
        EXPECT_TRUE(project == input) << "a refusal changed the project";
        return;
    }
    ASSERT_TRUE(effect.has_value()) << effect.error();
    EXPECT_EQ(effect->changed, expected->changed);
    EXPECT_EQ(effect->copied_ids, expected->copied_ids);
    EXPECT_EQ(dump(project), dump(expected->project));
    EXPECT_EQ(effect->word_change, expected->changed ? net_word_change(input, expected->project) : 0);
}

// Runs one command and checks what holds for every command: the input is untouched, a success
// validates, and the in-place path agrees (trusting the input only where it is valid and settled).
inline Result<CommandOutcome> run(const Project& input, const ProjectCommand& command, IdGenerator generator = counting_generator(),
    std::string timestamp = NOW)
{
    Project before = input;
    auto issued = std::make_shared<std::vector<std::string>>();
    IdGenerator recording = [issued, generator] { return issued->emplace_back(generator()); };
    auto outcome = apply_command(input, command, timestamp, recording);
    EXPECT_TRUE(input == before) << "the input project changed";
    if (outcome) {
        auto valid = validate_project(outcome->project);
        EXPECT_TRUE(valid.has_value()) << (valid ? "" : valid.error());
        EXPECT_EQ(outcome->changed, !(outcome->project == input));
    }
    expect_same_in_place(input, command, ProjectState::Unchecked, outcome, replaying(issued, generator), timestamp);
    if (validate_project(input)) {
        const bool settled = is_settled(input);
        // An opened project is trusted exactly where a command would have settled it.
        EXPECT_EQ(state_of_valid_project(input) == ProjectState::Settled, settled);
        if (settled)
            expect_same_in_place(input, command, ProjectState::Settled, outcome, replaying(issued, generator), timestamp);
    }
    return outcome;
}

struct Case {
    const char* name;
    ProjectCommand command;
    // Applied to a copy of the input to give the expected project (contentModified is then stamped
    // when anything changed); empty when the command must fail.
    std::function<void(Project&)> change;
    std::string error = {};
    CopiedIds copied = {};
};

inline void check_cases(const Project& input, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = run(input, c.command);
        if (!c.change) {
            ASSERT_FALSE(outcome.has_value()) << "expected failure: " << c.error;
            EXPECT_EQ(outcome.error(), c.error);
            continue;
        }
        ASSERT_TRUE(outcome.has_value()) << outcome.error();
        Project expected = input;
        c.change(expected);
        bool changes = !(expected == input);
        if (changes)
            expected.content_modified = NOW;
        EXPECT_EQ(outcome->changed, changes);
        EXPECT_EQ(dump(outcome->project), dump(expected));
        EXPECT_EQ(outcome->copied_ids, c.copied);
    }
}

inline File& file_at(Project& p, const std::string& id)
{
    File* f = find_file_from_root_mut(p, id);
    if (!f)
        throw std::runtime_error("no file " + id);
    return *f;
}

inline Folder& part_folder(Project& p)
{
    return std::get<Folder>(p.tree.children[0]);
}

}
