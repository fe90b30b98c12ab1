#include "app/spelling.hpp"

#include "platform/fs.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace mirefold::app {
namespace {

struct TempFolder {
    std::filesystem::path path = *platform::make_temp_dir("spelling-sync-test-");
    ~TempFolder() { (void)platform::remove_all(path); }
};

// The state is made once, on the first frame with spell checking on, with the data folder's
// personal words; a change of the language setting rebuilds the checker in the same state, and
// switching spell checking off takes the handle from the editor but keeps the words.
TEST(SpellingSync, FollowsTheSettingsAndKeepsOneStateForTheRun)
{
    TempFolder data;
    std::ofstream(data.path / "dictionary.txt") << "Grimwold\n";
    AppState state;
    state.data_dir = data.path;
    state.settings.spellcheck = false;
    sync_spellchecker(state);
    EXPECT_FALSE(state.spelling);
    EXPECT_FALSE(editor_spelling(state));

    state.settings.spellcheck = true;
    state.settings.spelling_language = "en-US";
    sync_spellchecker(state);
    ASSERT_TRUE(state.spelling);
    editor::SharedSpellingState* made = state.spelling.get();
    EXPECT_EQ(editor_spelling(state), state.spelling);
    EXPECT_EQ(state.spelling->state.language, "en-US");
    EXPECT_EQ(state.spelling->state.personal_words, (std::set<std::string> { "Grimwold" }));
    EXPECT_EQ(state.spelling->state.dictionary_path, data.path / "dictionary.txt");

    // An unchanged language leaves the checker being built alone.
    auto slot = state.spelling->state.checker;
    sync_spellchecker(state);
    EXPECT_EQ(state.spelling->state.checker, slot);

    state.spelling->state.ignored_words.insert("Tharn");
    state.settings.spelling_language = "en-GB";
    sync_spellchecker(state);
    EXPECT_EQ(state.spelling.get(), made);
    EXPECT_EQ(state.spelling->state.language, "en-GB");
    EXPECT_NE(state.spelling->state.checker, slot);
    EXPECT_TRUE(state.spelling->state.ignored_words.contains("Tharn"));

    state.settings.spellcheck = false;
    sync_spellchecker(state);
    EXPECT_FALSE(editor_spelling(state));
    EXPECT_EQ(state.spelling.get(), made);
    EXPECT_EQ(state.spelling->state.personal_words, (std::set<std::string> { "Grimwold" }));
}

}
}
