#include "editor_pane.hpp"

#include "document/convert.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace mirefold;
using ui::InputEvent;
using ui::Key;
using ui::Modifiers;

// Named, not anonymous: the tests of a batch share one unit, and other key tests have helpers of
// the same names.
namespace frame_split {

InputEvent press(Key k, Modifiers m = {})
{
    return ui::KeyEvent { k, true, false, m };
}

InputEvent release(Key k, Modifiers m = {})
{
    return ui::KeyEvent { k, false, false, m };
}

Modifiers with(bool shift, bool ctrl)
{
    return { false, ctrl, shift, false, ctrl };
}

// A paragraph, a list, a table and another paragraph: Tab indents, steps cells and nests nothing
// in a list, and Return splits or leaves each of them.
std::vector<core::Block> book()
{
    return {
        { "b0", "p", "Salt <strong>biscuits</strong> by the sea.", std::nullopt },
        { "b1", "ul", "<li>Gulls</li><li>Nets</li>", std::nullopt },
        { "b2", "table", "<tr><td><p>Day</p></td><td><p>Tide</p></td></tr><tr><td><p>One</p></td><td><p>Low</p></td></tr>", std::nullopt },
        { "b3", "p", "said Mara.", std::nullopt },
    };
}

// What always reaches the window together: a letter's press and its text come from one event of
// the window system. Frames are cut only between such pieces.
using Piece = std::vector<InputEvent>;

// One writer's action as the window receives it: a key's press and release, or a letter's press
// with its text, and its release.
std::vector<Piece> random_action(std::mt19937& rng)
{
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    switch (pick(17)) {
    case 0:
    case 1:
    case 2: {
        static const char* const LETTERS[] = { "a", "b", "x", " ", "&", "é" };
        const char* letter = LETTERS[pick(6)];
        if (letter[0] >= 'a' && letter[0] <= 'z') {
            Key k = static_cast<Key>(static_cast<int>(Key::A) + (letter[0] - 'a'));
            return { { press(k), ui::TextEvent { letter } }, { release(k) } };
        }
        return { { ui::TextEvent { letter } } };
    }
    case 3: return { { press(Key::Enter) }, { release(Key::Enter) } };
    case 4: return { { press(Key::Backspace) }, { release(Key::Backspace) } };
    case 5: return { { press(Key::Delete) }, { release(Key::Delete) } };
    case 6:
    case 7: {
        static const Key ARROWS[] = { Key::ArrowLeft, Key::ArrowRight, Key::ArrowUp, Key::ArrowDown };
        Key k = ARROWS[pick(4)];
        Modifiers m = with(pick(2) == 0, pick(3) == 0);
        return { { press(k, m) }, { release(k, m) } };
    }
    case 8:
    case 9: {
        Key k = pick(2) ? Key::Home : Key::End;
        Modifiers m = with(pick(3) == 0, pick(3) == 0);
        return { { press(k, m) }, { release(k, m) } };
    }
    case 10:
    case 11: {
        static const Key MARKS[] = { Key::B, Key::I, Key::U };
        Key k = MARKS[pick(3)];
        return { { press(k, Modifiers::ctrl_only()) }, { release(k, Modifiers::ctrl_only()) } };
    }
    case 12: return { { press(Key::A, Modifiers::ctrl_only()) }, { release(Key::A, Modifiers::ctrl_only()) } };
    case 13:
    case 14: {
        Modifiers m = with(pick(2) == 0, false);
        return { { press(Key::Tab, m) }, { release(Key::Tab, m) } };
    }
    case 15: return { { ui::PasteEvent { "tea" } } };
    default: return { { ui::PasteEvent { pick(2) ? "one\ntwo" : "rope\r\nknot\nsail" } } };
    }
}

// The stored form of every block, and where the caret and the selections are.
std::string outcome(const editor::testing::EditorPane& pane)
{
    std::string out;
    for (auto const& block : pane.document.blocks)
        out += document::editor_block_to_block(block).html + "\n";
    const auto& s = pane.session;
    if (s.focus)
        out += "caret " + std::to_string(s.focus->block) + "/" + std::to_string(s.focus->unit) + " " + std::to_string(core::to_size(s.anchor))
            + "-" + std::to_string(core::to_size(s.caret)) + "\n";
    if (auto const& c = s.cross_selection)
        out += "across " + std::to_string(c->start.unit.block) + "/" + std::to_string(c->start.unit.unit) + ":"
            + std::to_string(core::to_size(c->start.char_offset)) + " to " + std::to_string(c->end.unit.block) + "/"
            + std::to_string(c->end.unit.unit) + ":" + std::to_string(core::to_size(c->end.char_offset)) + "\n";
    return out;
}

void settle(editor::testing::EditorPane& pane)
{
    pane.frame();
    pane.frame();
}

// Each piece in a frame of its own: how the keys land when the window keeps up with the writer.
std::string one_per_frame(const std::vector<Piece>& events, std::size_t caret)
{
    editor::testing::EditorPane pane(book());
    settle(pane);
    place_caret(pane.session, 0, 0, core::CharIndex { caret }, core::CharIndex { caret });
    settle(pane);
    for (auto const& piece : events)
        pane.frame(piece);
    settle(pane);
    return outcome(pane);
}

// The same events with frames cut at random places, as a late or busy window gathers them.
std::string in_random_frames(const std::vector<Piece>& events, std::size_t caret, std::mt19937& rng)
{
    editor::testing::EditorPane pane(book());
    settle(pane);
    place_caret(pane.session, 0, 0, core::CharIndex { caret }, core::CharIndex { caret });
    settle(pane);
    std::size_t at = 0;
    while (at < events.size()) {
        std::size_t n = 1 + rng() % 8;
        std::size_t end = std::min(events.size(), at + n);
        std::vector<InputEvent> frame;
        for (; at < end; ++at)
            frame.insert(frame.end(), events[at].begin(), events[at].end());
        pane.frame(std::move(frame));
    }
    settle(pane);
    return outcome(pane);
}

// MIREFOLD_SPLIT_SEED=N MIREFOLD_SPLIT_ROUNDS=1 runs again the one sequence a failure names.
unsigned from_environment(const char* name, unsigned otherwise)
{
    const char* given = std::getenv(name);
    return given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : otherwise;
}

// However the window's events fall into frames, every key, text and clipboard event acts on the
// document as the events before it left it: the outcome equals that of one event per frame. The
// sequences come in four shards of their own seeds, which the test run spreads over processors.
class FrameSplit : public ::testing::TestWithParam<unsigned> { };

TEST_P(FrameSplit, RandomFramesLandAsOneEventPerFrame)
{
    unsigned seed = from_environment("MIREFOLD_SPLIT_SEED", 20261229u + GetParam() * 100000u);
    unsigned rounds = from_environment("MIREFOLD_SPLIT_ROUNDS", 500);
    for (unsigned round = 0; round < rounds; ++round) {
        std::mt19937 rng(seed + round);
        std::vector<Piece> events;
        std::size_t actions = 2 + rng() % 10;
        for (std::size_t a = 0; a < actions; ++a)
            for (auto& piece : random_action(rng))
                events.push_back(std::move(piece));
        std::size_t caret = rng() % 20;
        std::string expected = one_per_frame(events, caret);
        std::string got = in_random_frames(events, caret, rng);
        std::vector<InputEvent> all;
        for (auto const& piece : events)
            all.insert(all.end(), piece.begin(), piece.end());
        ASSERT_EQ(got, expected) << "MIREFOLD_SPLIT_SEED=" << seed + round << " MIREFOLD_SPLIT_ROUNDS=1 repeats it; events " << ui::debug_text(all);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, FrameSplit, ::testing::Values(0u, 1u, 2u, 3u));

// The cases writers met: End and Home after typing in the same frame, a mark and the typing after
// it, a word selected and made bold.
TEST(FrameSplitCases, ShortcutsHomeAndEndSharingAFrameWithTyping)
{
    auto letter = [](char c) {
        Key k = static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        return std::vector<InputEvent> { press(k), ui::TextEvent { std::string(1, c) }, release(k) };
    };
    auto keys = [](std::initializer_list<std::vector<InputEvent>> parts) {
        std::vector<InputEvent> out;
        for (auto const& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    std::vector<InputEvent> left { press(Key::ArrowLeft), release(Key::ArrowLeft) };
    std::vector<InputEvent> end { press(Key::End), release(Key::End) };
    std::vector<InputEvent> home { press(Key::Home), release(Key::Home) };
    std::vector<InputEvent> bold { press(Key::B, Modifiers::ctrl_only()), release(Key::B, Modifiers::ctrl_only()) };
    std::vector<InputEvent> space { ui::TextEvent { " " } };
    std::vector<InputEvent> enter { press(Key::Enter), release(Key::Enter) };
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
        const char* expected;
    } cases[] = {
        { "a b c d Left Left x End y", keys({ letter('a'), letter('b'), letter('c'), letter('d'), left, left, letter('x'), end, letter('y') }), "abxcdy" },
        { "a b c Home x End y", keys({ letter('a'), letter('b'), letter('c'), home, letter('x'), end, letter('y') }), "xabcy" },
        { "Ctrl+B space d e f Ctrl+B space g Return x", keys({ bold, space, letter('d'), letter('e'), letter('f'), bold, space, letter('g'), enter, letter('x') }),
            "<strong> def</strong> g|x" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        editor::testing::EditorPane pane;
        settle(pane);
        pane.frame(c.events);
        settle(pane);
        std::string stored;
        for (auto const& block : pane.document.blocks)
            stored += (stored.empty() ? "" : "|") + document::editor_block_to_block(block).html;
        EXPECT_EQ(stored, c.expected);
    }
}

}
