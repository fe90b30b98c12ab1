/*
 * Checks which words are marked as misspelt, what is suggested for them, how answers are cached,
 * how a checker is built on a worker thread and how personal words are stored. Most tests work on
 * a SpellingState, whose checker slot is filled once, by the test itself, by a helper or by a
 * worker; before that, checks report nothing. Personal and ignored words change the answers, so
 * adding one through the state's functions empties the cache. The tests with a worker wait for its
 * repaint request before they rely on its result or end.
 */
#include "editor/spell_checker.hpp"

#include "edit_run.hpp"
#include "spelling_engines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <sstream>

namespace mirefold::editor {
namespace {

using testing::misspelt;
using testing::read_text;
using testing::ready_state;
using testing::real_engine;
using Words = std::vector<std::string>;

TEST(SpellingRealDictionaries, ColourAndColorFollowTheLanguage)
{
    auto british = ready_state("en-GB");
    auto american = ready_state("en-US");
    const std::string text = "The colour of the color, organise or organize, in the centre or center";
    EXPECT_EQ(misspelt(british, text), (Words { "color", "organize", "center" }));
    EXPECT_EQ(misspelt(american, text), (Words { "colour", "organise", "centre" }));
}

TEST(SpellingRealDictionaries, PossessivesAndContractionsWithEitherApostrophe)
{
    auto state = ready_state("en-GB");
    EXPECT_EQ(misspelt(state, "the king's horse, the king\u2019s men, don't, don\u2019t"), Words {});
    // A marked word keeps its possessive ending and the apostrophe it was written with.
    EXPECT_EQ(misspelt(state, "the kingg's horse and the kingg\u2019s men"), (Words { "kingg's", "kingg\u2019s" }));
}

TEST(SpellingRealDictionaries, EditorNeverChecksNumeralsCapitalsOrAddresses)
{
    auto state = ready_state("en-GB");
    // "1th" passes because the editor does not check words with digits; the engine itself refuses
    // it, as the next test shows.
    EXPECT_EQ(misspelt(state, "the 3rd and 1th of mp3, QWXZ, https://exmple.qq, a@qqq.zz, www.qqqq.zz"), Words {});
    // One leading capital does not exempt a word; QWXZ above was passed over for being all
    // capitals.
    EXPECT_EQ(misspelt(state, "Qwxz"), Words { "Qwxz" });
}

TEST(SpellingRealDictionaries, EngineAcceptsOrdinalsByItsCompoundRules)
{
    // The engine is asked directly here, past the editor's own rules about which words to check.
    const auto engine = real_engine("en-US");
    ASSERT_TRUE(engine);
    for (const char* ordinal : { "10th", "11th", "21st", "22nd", "123rd", "1234th" })
        EXPECT_TRUE(engine->accepts(ordinal)) << ordinal;
    for (const char* wrong : { "1th", "21th", "11st", "3st" })
        EXPECT_FALSE(engine->accepts(wrong)) << wrong;
}

TEST(SpellingRealDictionaries, SuggestionsFollowTheWordsApostropheAndStopAtSix)
{
    auto state = ready_state("en-GB");
    const auto plain = spelling_suggestions(state, "dont");
    // No value would mean that the checker is not ready, which differs from an empty list, so this
    // is settled before the list is read.
    ASSERT_TRUE(plain);
    EXPECT_LE(plain->size(), 6u);
    EXPECT_NE(std::ranges::find(*plain, "don't"), plain->end());
    const auto typographic = spelling_suggestions(state, "wouldn\u2019");
    ASSERT_TRUE(typographic);
    // The loop also holds for an empty list, so the next word asks for one certain suggestion by
    // name.
    for (const auto& s : *typographic)
        EXPECT_EQ(s.find('\''), std::string::npos) << s;
    const auto curly = spelling_suggestions(state, "is\u2019nt");
    ASSERT_TRUE(curly);
    EXPECT_NE(std::ranges::find(*curly, "isn\u2019t"), curly->end());
}

// A checker whose only words are 360 and 361 letters long.
std::shared_ptr<const SpellEngine> long_word_engine()
{
    // A Hunspell word list starts with its number of words. The 361-letter word is listed too, so
    // refusing it can only come from the length limit.
    const std::string words = "2\r\n" + std::string(360, 'a') + "\r\n" + std::string(361, 'a') + "\r\n";
    auto engine = SpellEngine::build("SET UTF-8\r\nTRY a\r\n", words);
    EXPECT_TRUE(engine.has_value());
    return engine ? *engine : nullptr;
}

TEST(SpellingLimits, WordsPastThreeHundredSixtyBytesAreNeverAcceptedNorSuggested)
{
    const auto engine = long_word_engine();
    ASSERT_TRUE(engine);
    EXPECT_TRUE(engine->accepts(std::string(360, 'a')));
    EXPECT_FALSE(engine->accepts(std::string(361, 'a')));
    SpellingState state;
    state.checker->fill(engine);
    // The listed word of 361 letters and the unlisted one of 362 both get a list with nothing in
    // it, not a missing answer.
    EXPECT_FALSE(spelling_suggestions(state, std::string(361, 'a'))->size());
    EXPECT_FALSE(spelling_suggestions(state, std::string(362, 'a'))->size());
    // At the editor: the 361-letter word is underlined unless it is personal.
    const std::string text = std::string(360, 'a') + " " + std::string(361, 'a');
    EXPECT_EQ(check_spelling_words(state, text)->size(), 1u);
    state.personal_words.insert(std::string(361, 'a'));
    // The word was put into the set directly, which leaves the cache alone. Without this, the same
    // text would get its old answer with one marked word.
    state.span_cache.clear();
    EXPECT_EQ(check_spelling_words(state, text)->size(), 0u);
}

TEST(SpellingOrder, PersonalWordsCoverTheirPossessivesAndLowerCaseEntriesCoverCapitals)
{
    auto state = ready_state("en-GB");
    ASSERT_TRUE(save_user_dictionary(state, "Grimwold\u2019s"));
    ASSERT_TRUE(save_user_dictionary(state, "wexley"));
    // The possessive ending is taken off before the word is stored, so one entry serves for the
    // bare word and both apostrophes.
    EXPECT_EQ(state.personal_words, (std::set<std::string> { "Grimwold", "wexley" }));
    // The entry "Grimwold" has a capital and does not cover "grimwold", while the lower-case
    // "wexley" covers "Wexley" and "WEXLEY" as well.
    EXPECT_EQ(misspelt(state, "Grimwold Grimwold's Grimwold\u2019s grimwold Wexley WEXLEY's wexley's Wexley's"),
        Words { "grimwold" });
}

TEST(SpellingOrder, IgnoredWordsMatchAsWrittenAndOnlyThemselves)
{
    auto state = ready_state("en-GB");
    ignore_spelling_word(state, "Wexley\u2019s");
    // Either apostrophe matches the ignored word, but its ending is not taken off, so the bare
    // "Wexley" is still marked.
    EXPECT_EQ(misspelt(state, "Wexley's Wexley\u2019s Wexley"), Words { "Wexley" });
    // Taking the ending off would leave an empty word, so this one is stored whole.
    ASSERT_TRUE(save_user_dictionary(state, "'s"));
    EXPECT_TRUE(state.personal_words.contains("'s"));
}

TEST(SpellingCache, NothingIsReportedOrRememberedBeforeTheCheckerIsReady)
{
    SpellingState state;
    EXPECT_TRUE(check_spelling_words(state, "Qwxz")->empty());
    // An empty answer kept from this time would go on hiding the misspelling after the checker
    // arrives.
    EXPECT_TRUE(state.span_cache.empty());
    EXPECT_FALSE(spelling_suggestions(state, "Qwxz").has_value());
    // A failed build: the slot holds nothing, so nothing is marked and nothing is suggested.
    state.checker->fill(nullptr);
    EXPECT_TRUE(check_spelling_words(state, "Qwxz")->empty());
    EXPECT_TRUE(state.span_cache.empty());
    // A failed build gives an empty list and not a missing one: the slot is filled, and waiting
    // would bring nothing more.
    EXPECT_EQ(spelling_suggestions(state, "Qwxz"), std::vector<std::string>());
}

TEST(SpellingCache, AnswersRepeatedTextsWithTheSameListAndIsEmptiedByChanges)
{
    auto state = ready_state("en-GB");
    const auto first = check_spelling_words(state, "a Qwxz here");
    EXPECT_EQ(first, check_spelling_words(state, "a Qwxz here"));
    ignore_spelling_word(state, "Qwxz");
    // The cached answer for this text still marks "Qwxz", so it must not outlive the change.
    EXPECT_TRUE(state.span_cache.empty());
    EXPECT_TRUE(check_spelling_words(state, "a Qwxz here")->empty());
    ASSERT_TRUE(save_user_dictionary(state, "Zzyq"));
    EXPECT_TRUE(state.span_cache.empty());
}

TEST(SpellingCache, TheTextPastFourThousandNinetySixEmptiesTheCacheFirst)
{
    auto state = ready_state("en-GB");
    // The texts "t0" to "t4095" are all different and fill the cache exactly to its limit.
    for (int i = 0; i < 4096; ++i)
        (void)check_spelling_words(state, "t" + std::to_string(i));
    EXPECT_EQ(state.span_cache.size(), 4096u);
    (void)check_spelling_words(state, "t0");
    // "t0" is already in the cache, so asking for it again adds nothing and empties nothing, even
    // at the limit.
    EXPECT_EQ(state.span_cache.size(), 4096u);
    (void)check_spelling_words(state, "the last one");
    // A new text at the limit drops all 4096 entries and is then stored alone.
    EXPECT_EQ(state.span_cache.size(), 1u);
    EXPECT_TRUE(state.span_cache.contains("the last one"));
}

TEST(SpellingCheckerSlot, AWordListThatCannotBeLoadedLeavesTheSlotFilledWithNothing)
{
    const auto failed = SpellEngine::build(spelling_affix_text(), "no count here\r\n");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("The spelling dictionary could not be loaded: ")) << failed.error();
    EXPECT_FALSE(failed.error().ends_with("\n"));
    auto slot = std::make_shared<CheckerSlot>();
    int repaints = 0;
    // The load runs on the calling thread, so the slot and the plain counter can be read as soon
    // as it returns. A failed load also fills the slot and asks for a repaint.
    load_spelling_dictionary(slot, "", [&] { ++repaints; });
    EXPECT_TRUE(slot->is_filled());
    EXPECT_EQ(slot->engine(), nullptr);
    EXPECT_EQ(repaints, 1);
}

TEST(SpellingCheckerSlot, KeepsTheFirstFillOnly)
{
    CheckerSlot slot;
    EXPECT_FALSE(slot.is_filled());
    // Filling with nothing counts as a fill, so the engine that comes second is dropped. Whether
    // the slot is filled therefore cannot be told from the engine pointer.
    slot.fill(nullptr);
    slot.fill(real_engine("en-GB"));
    EXPECT_TRUE(slot.is_filled());
    EXPECT_EQ(slot.engine(), nullptr);
}

// Counts repaints and lets a test wait for the worker's.
struct RepaintProbe {
    // Guards the count, which the worker raises while the test waits on it.
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    RepaintRequest request()
    {
        // The callback holds a pointer to the probe, so the probe must live until the worker has
        // called it.
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
            changed.notify_all();
        };
    }

    // Takes the total since the probe was made, not a number of further repaints. A repaint that
    // came before the wait is counted too; false means that the time ran out.
    bool wait_for(int n)
    {
        std::unique_lock lock(mutex);
        // Generous: the build runs under the sanitizers on a loaded machine.
        return changed.wait_for(lock, std::chrono::minutes(2), [&] { return count >= n; });
    }
};

TEST(SpellingThread, BuildsTheLanguagesCheckerAndAsksForARepaint)
{
    RepaintProbe probe;
    auto state = load_user_dictionary(std::nullopt, "fr-FR", probe.request());
    // There is no dictionary for the language asked for, so the state falls back to British
    // English.
    EXPECT_EQ(state.language, "en-GB");
    ASSERT_TRUE(probe.wait_for(1));
    EXPECT_EQ(misspelt(state, "colour color"), Words { "color" });

    const auto old_slot = state.checker;
    start_spelling_thread(state, "en-US");
    // A slot keeps its first fill, so another language needs a new one. The cached answers belong
    // to the old language and go with it.
    EXPECT_NE(state.checker, old_slot);
    EXPECT_TRUE(state.span_cache.empty());
    ASSERT_TRUE(probe.wait_for(2));
    EXPECT_EQ(state.language, "en-US");
    EXPECT_EQ(misspelt(state, "colour color"), Words { "colour" });
}

// Deletes its folder when it goes out of scope. Declared first in a test, it is destroyed last,
// after whatever used the files in it.
struct TempFolder {
    std::filesystem::path path = *platform::make_temp_dir("spelling-test-");
    ~TempFolder() { (void)platform::remove_all(path); }
};

TEST(UserDictionaryFile, IsReadLenientlyAndWrittenBackOneWordPerLine)
{
    TempFolder folder;
    {
        // The stream is a temporary, so the file is written and closed when the statement ends,
        // before anything reads it.
        std::ofstream(folder.path / "dictionary.txt", std::ios::binary) << "  Word  \r\n\r\nWord\nzeta\nAlpha";
    }
    RepaintProbe probe;
    auto state = load_user_dictionary(folder.path, "en-GB", probe.request());
    // Spaces around words, CR LF ends, blank lines and repeats are dropped, and a last line
    // without an end still counts.
    EXPECT_EQ(state.personal_words, (std::set<std::string> { "Alpha", "Word", "zeta" }));
    ASSERT_TRUE(save_user_dictionary(state, "Word"));
    // Saving a word that is already there still rewrites the whole list, sorted by bytes, which
    // puts capitals before small letters.
    EXPECT_EQ(read_text(folder.path / "dictionary.txt"), "Alpha\nWord\nzeta\n");
    // Keeps the probe alive until the worker has used its callback.
    ASSERT_TRUE(probe.wait_for(1));
}

TEST(UserDictionaryFile, MissingOrMalformedFilesGiveNoWords)
{
    TempFolder folder;
    RepaintProbe probe;
    EXPECT_TRUE(load_user_dictionary(folder.path / "nowhere", "en-GB", probe.request()).personal_words.empty());
    {
        std::ofstream(folder.path / "dictionary.txt", std::ios::binary) << "good\n\xff\xfe bad\n";
    }
    // The bytes FF and FE are not valid UTF-8, and one bad line discards the whole file, "good"
    // included.
    EXPECT_TRUE(load_user_dictionary(folder.path, "en-GB", probe.request()).personal_words.empty());
    ASSERT_TRUE(probe.wait_for(2));
}

TEST(UserDictionaryFile, WithoutADataFolderWordsLiveInMemoryOnly)
{
    SpellingState state;
    EXPECT_TRUE(save_user_dictionary(state, "Wexley"));
    EXPECT_TRUE(state.personal_words.contains("Wexley"));
}

// Records the order of the file system changes of a save.
struct ChangeLog : platform::FsTestHook {
    std::vector<std::string> steps;
    std::optional<platform::IoError> fail_folder_sync;

    void changed(const platform::FsChange& change) override
    {
        using Kind = platform::FsChange::Kind;
        // Temporary files are logged under one fixed name, since only their "tmp-" prefix is
        // relied on.
        const std::string name = change.path.filename().string();
        switch (change.kind) {
        case Kind::Write: steps.push_back("write " + std::string(name.starts_with("tmp-") ? "temp" : name)); break;
        case Kind::SyncFile: steps.push_back("sync " + std::string(name.starts_with("tmp-") ? "temp" : name)); break;
        case Kind::Rename: steps.push_back("rename to " + change.to.filename().string()); break;
        case Kind::SyncDirectory: steps.push_back("sync folder"); break;
        default: break;
        }
    }
};

TEST(UserDictionaryFile, IsFlushedBeforeItReplacesTheOldListAndTheFolderAfter)
{
    TempFolder folder;
    SpellingState state;
    state.dictionary_path = folder.path / "dictionary.txt";
    ChangeLog log;
    auto* previous = platform::set_fs_test_hook(&log);
    const auto saved = save_user_dictionary(state, "Wexley");
    // The hook is taken out before the first assertion, which may leave the test and would then
    // leave a pointer to a log that is gone.
    platform::set_fs_test_hook(previous);
    ASSERT_TRUE(saved);
    // The new content is on disk before the rename gives it the real name, so a crash does not
    // leave that name on a half-written list. Syncing the folder then makes the rename itself
    // last.
    EXPECT_EQ(log.steps, (std::vector<std::string> { "write temp", "sync temp", "rename to dictionary.txt", "sync folder" }));
    EXPECT_EQ(read_text(folder.path / "dictionary.txt"), "Wexley\n");
}

TEST(UserDictionaryFile, AFailedSaveKeepsTheOldFileAndTheWordForTheNextSave)
{
    TempFolder folder;
    SpellingState state;
    // The data folder's place is taken by a file, so no folder can be made there.
    {
        std::ofstream(folder.path / "blocked", std::ios::binary) << "x";
    }
    state.dictionary_path = folder.path / "blocked" / "dictionary.txt";
    EXPECT_FALSE(save_user_dictionary(state, "Wexley"));
    EXPECT_TRUE(state.personal_words.contains("Wexley"));
    state.dictionary_path = folder.path / "dictionary.txt";
    ASSERT_TRUE(save_user_dictionary(state, "Grimwold"));
    // A save writes the whole set, so the word whose save failed reaches the file with the next
    // one.
    EXPECT_EQ(read_text(folder.path / "dictionary.txt"), "Grimwold\nWexley\n");
}

}
}
