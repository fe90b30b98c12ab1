#include "session_fixture.hpp"

#include "../core/derived_check.hpp"

#include <chrono>

namespace mirefold::store {
namespace {

using test::SessionTest;
using namespace core::derived_testing;
using namespace std::chrono_literals;

// Undo and redo bring back earlier states whose slots were filled while they were current; each
// must read its own text, not the one typed since.
TEST_F(SessionTest, UndoAndRedoReadTheTextOfTheirState)
{
    const std::vector<std::string> texts = { "one <b>two</b> three", "four", "five &amp; six seven eight" };
    for (const std::string& text : texts) {
        type(text);
        clock.advance(10s);
        derive_every_block(*store.project);
    }
    auto words_of = [](const std::string& html) { return core::count_words(core::html_to_plain_text(html)); };
    for (std::size_t i = texts.size() - 1; i > 0; --i) {
        ASSERT_TRUE(undo_or_redo(store, HistoryStep::Undo));
        SCOPED_TRACE("after undo to " + texts[i - 1]);
        EXPECT_EQ(core::manuscript_word_count(*store.project), words_of(texts[i - 1]));
        expect_derived_matches_fresh(*store.project);
    }
    for (std::size_t i = 1; i < texts.size(); ++i) {
        ASSERT_TRUE(undo_or_redo(store, HistoryStep::Redo));
        SCOPED_TRACE("after redo to " + texts[i]);
        EXPECT_EQ(core::manuscript_word_count(*store.project), words_of(texts[i]));
        expect_derived_matches_fresh(*store.project);
    }
}

}
}
