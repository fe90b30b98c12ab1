/*
 * Tests what happens after a control on the settings page is used: saving and applying a changed
 * setting, restoring the defaults, driving a downloadable pack's button, removing the meaning
 * pack, and bringing projects over from an earlier edition. The page tests fill a
 * SettingsPageResult by hand and pass it to finish_settings_page with a save callback, then
 * inspect the AppState and the files in a temporary folder. The pack tests feed a PackSlot to
 * pack_controls_view and hand the action it returns to apply_pack_action, so no window, network or
 * real download is involved. Times and frame numbers are passed in as plain values, which lets the
 * tests hit exact limits without waiting.
 */
#include "../store/temp_folder.hpp"

#include "app/pack_controls.hpp"
#include "app/settings_page.hpp"
#include "app/startup.hpp"
#include "models/pack_manifest.hpp"
#include "store/library_session.hpp"
#include "store/project_files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace mirefold;
using namespace mirefold::app;
namespace fs = std::filesystem;

namespace {

// Gives the restore test a value for each field that a reset has to change back. A field added to
// Settings needs a line here too, with a value other than its default, or the restore test would
// pass even if that field were left alone.
Settings every_field_changed()
{
    Settings s;
    s.theme = Theme::Dark;
    s.research_helper = false;
    s.continuity_pack = true;
    s.meaning_search = true;
    s.smart_typography = false;
    s.spellcheck = false;
    s.spelling_language = "en-US";
    s.plain_paste = true;
    s.focus_paragraph = true;
    s.typewriter = true;
    s.page_view = true;
    s.page_size = PageSize::Letter;
    s.ui_layout = UiLayout::Mirefold;
    s.sidebar_collapsed = true;
    return s;
}

void touch(const fs::path& path, std::string_view bytes = "x")
{
    // An output stream does not create folders, so the parents have to exist before the file is
    // opened.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}

TEST(SettingsPage, ChangesOfOneFrameAreSavedOnce)
{
    test::TempFolder tmp;
    AppState state;
    state.data_dir = tmp.path();
    // Two switches flipped in the same frame, as the page records them.
    SettingsPageResult result;
    // The result carries one flag, not a list of changes, so setting it twice still asks for a
    // single save.
    state.settings.typewriter = true;
    result.changed = true;
    state.settings.theme = Theme::Dark;
    result.changed = true;
    int saves = 0;
    // The callback counts the calls and then does the real save, so the same run checks both the
    // number of saves and what reached the disk.
    finish_settings_page(state, result, [&](AppState& s) {
        ++saves;
        save_and_apply_settings(s);
    });
    EXPECT_EQ(saves, 1);
    // Reading the file back shows that both changes were in the one save. A missing or unreadable
    // file gives an empty optional, which does not equal any settings.
    EXPECT_EQ(load_settings(tmp.path()), state.settings);
    EXPECT_TRUE(state.palette.dark);
    EXPECT_EQ(state.palette.colors, ui::dark_palette().colors);

    finish_settings_page(state, SettingsPageResult {}, [&](AppState&) { ++saves; });
    EXPECT_EQ(saves, 1) << "a frame without a change writes nothing";
}

TEST(SettingsPage, FailedSaveKeepsTheChangeAndSaysSo)
{
    test::TempFolder tmp;
    AppState state;
    // A file where the data folder should be: nothing can be written under it.
    state.data_dir = tmp / "blocked";
    // The path of the data folder is now a regular file, so writing beneath it fails whatever
    // rights the user running the tests has.
    touch(state.data_dir);
    state.settings.theme = Theme::Dark;
    save_and_apply_settings(state);
    ASSERT_TRUE(state.error);
    EXPECT_TRUE(state.error->starts_with("Settings could not be saved: ")) << *state.error;
    // The message has to be longer than its fixed opening, so some reason must follow it.
    EXPECT_GT(state.error->size(), std::string_view("Settings could not be saved: ").size());
    // The failed save does not roll anything back: the chosen theme stays in memory and the
    // palette still follows it.
    EXPECT_EQ(state.settings.theme, Theme::Dark);
    EXPECT_TRUE(state.palette.dark);
    EXPECT_EQ(state.palette.colors, ui::dark_palette().colors);
}

TEST(SettingsPage, RestoreDefaultsResetsEveryFieldInOneSave)
{
    test::TempFolder tmp;
    AppState state;
    state.data_dir = tmp.path();
    state.settings = every_field_changed();
    // The palette starts dark and the changed settings are already on disk, so the light palette
    // and the default file found at the end must come from this one restore.
    state.palette = ui::dark_palette();
    ASSERT_TRUE(save_settings(tmp.path(), state.settings));
    SettingsPageResult result;
    // Restoring edits the settings in memory and marks the result as changed; the writing is left
    // to finish_settings_page, as for an ordinary switch.
    restore_default_settings(state.settings, result);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(state.settings, default_settings());
    int saves = 0;
    finish_settings_page(state, result, [&](AppState& s) {
        ++saves;
        save_and_apply_settings(s);
    });
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(test::read_bytes(tmp / std::string(SETTINGS_FILE)), settings_json(default_settings()));
    EXPECT_FALSE(state.palette.dark);
    EXPECT_EQ(state.palette.colors, ui::light_palette().colors);
}

TEST(SettingsPage, EarlierEditionProbeRunsWhenThePageOpens)
{
    SettingsPageMemory memory;
    // The memory keeps the frame in which the page was last shown. Frames 41 and 42 directly
    // follow the one before, so the page is still open, while 50 comes eight frames after 42 and
    // counts as a new opening.
    EXPECT_TRUE(settings_page_opened(memory, 40));
    EXPECT_FALSE(settings_page_opened(memory, 41));
    EXPECT_FALSE(settings_page_opened(memory, 42));
    EXPECT_TRUE(settings_page_opened(memory, 50)) << "frames without the page in between: opened again";
}

TEST(PackControls, SizesAreWholeRoundedMegabytes)
{
    // Halves round up: 1,572,864 bytes are 1.5 MB and give 2, 524,288 are exactly 0.5 MB and give
    // 1, and one byte less gives 0. Large sizes stay in megabytes, so 1,024 MB does not turn into
    // a gigabyte.
    const std::pair<std::uint64_t, std::string_view> cases[] = {
        { 1'572'864, "2 MB" }, { 524'288, "1 MB" }, { 524'287, "0 MB" }, { 0, "0 MB" }, { 1'073'741'824, "1024 MB" } };
    for (auto [bytes, text] : cases)
        EXPECT_EQ(whole_megabytes(bytes), text) << bytes;
}

TEST(PackControls, StatusIsReadAtMostTwiceASecond)
{
    models::PackSlot slot;
    // The limit is 500 after the last read. At 10,499 the status is 499 old and is kept; at 10,500
    // it is read again and that becomes the new read time, so 10,900 is 400 later and still fresh.
    slot.status_read_at = 10'000;
    int reads = 0;
    auto read = [&](const models::InstalledPack&) {
        ++reads;
        return models::PackInstallStatus { "p", 7, 0, false, false };
    };
    EXPECT_FALSE(refresh_pack_status(slot, 10'499, read));
    EXPECT_TRUE(refresh_pack_status(slot, 10'500, read));
    EXPECT_EQ(slot.install_status.total_bytes, 7u);
    EXPECT_FALSE(refresh_pack_status(slot, 10'900, read));
    EXPECT_FALSE(refresh_pack_status(slot, 9'000, read)) << "a read time in the future counts as fresh";
    EXPECT_EQ(reads, 1);
}

namespace {

constexpr std::uint64_t MB = 1'048'576;

// Stands in for the pack runtime: a start makes a download job, a finished download leaves the
// bytes the test says, and a removal empties the pack.
struct FakePack {
    models::PackSlot slot;
    int starts = 0;
    int removals = 0;

    // The returned functions hold a pointer to this object, so it has to stay in place for as long
    // as they are used.
    PackOperations operations()
    {
        return { [this](models::PackSlot& s) {
                    ++starts;
                    s.error_text.clear();
                    s.download = models::PackDownloadJob { std::make_shared<platform::Channel<Status>>(),
                        std::make_shared<std::atomic<bool>>(false) };
                },
            [this](models::PackSlot& s) {
                // The total size is left as it was, so the view can offer the same download again
                // after a removal.
                ++removals;
                s.install_status.present_bytes = 0;
                s.install_status.complete = false;
            } };
    }
    // The job is dropped first, because a slot with a job is shown as downloading whatever its
    // byte counts say. The pack is complete when the bytes present equal the total, so ending at 1
    // MB of 3 leaves a partial pack.
    void download_ends(std::uint64_t present)
    {
        slot.download.reset();
        slot.install_status.present_bytes = present;
        slot.install_status.complete = present == slot.install_status.total_bytes;
    }
    PackControlsView view() const { return pack_controls_view(slot, "continuity pack", "Ready for the next continuity check."); }
};

}

TEST(PackControls, ButtonsWalkThroughDownloadCancelResumeAndRemove)
{
    FakePack pack;
    // The values are the pack's id, its total bytes, the bytes present, whether it is complete,
    // and whether a file is out of date.
    pack.slot.install_status = { "continuity", 3 * MB, 0, false, false };
    auto v = pack.view();
    EXPECT_EQ(v.size_line, "3 MB download, kept on this device.");
    EXPECT_EQ(v.button, "Download continuity pack");
    // Each step applies the action the view itself returned, so a button whose text and action
    // disagree would break the walk.
    apply_pack_action(pack.slot, v.button_action, pack.operations());
    ASSERT_TRUE(pack.slot.download);

    pack.slot.install_status.present_bytes = MB;
    v = pack.view();
    EXPECT_TRUE(v.downloading);
    EXPECT_FLOAT_EQ(v.progress, 1.0f / 3);
    EXPECT_EQ(v.progress_line, "Downloading\u2026 1 MB of 3 MB");
    EXPECT_EQ(v.button, "Cancel download");
    // The test keeps its own share of the cancel flag, so it can still be read if the job is
    // dropped from the slot.
    auto cancel = pack.slot.download->cancel;
    apply_pack_action(pack.slot, v.button_action, pack.operations());
    EXPECT_TRUE(cancel->load());
    // Cancelling just raises the flag; the download ends separately, here with 1 MB kept. Bytes
    // present in an incomplete pack are what turn the button into a resume.
    pack.download_ends(MB);

    v = pack.view();
    EXPECT_FALSE(v.downloading);
    EXPECT_EQ(v.button, "Resume download");
    apply_pack_action(pack.slot, v.button_action, pack.operations());
    EXPECT_EQ(pack.starts, 2);
    pack.download_ends(3 * MB);

    v = pack.view();
    EXPECT_EQ(v.note, "Ready for the next continuity check.");
    EXPECT_EQ(v.button, "Remove continuity pack (3 MB)");
    apply_pack_action(pack.slot, v.button_action, pack.operations());
    EXPECT_EQ(pack.removals, 1);
    EXPECT_EQ(pack.view().button, "Download continuity pack");
}

TEST(PackControls, OutOfDateFileOffersUpdateAndMessagesStay)
{
    models::PackSlot slot;
    // With 1 MB of 2 present this would otherwise be a resume; the out-of-date flag at the end
    // takes precedence and makes it an update. Both use the same Start action.
    slot.install_status = { "continuity", 2 * MB, MB, false, true };
    slot.error_text = "The download could not start (no threads).";
    auto v = pack_controls_view(slot, "meaning search", "Ready for your next Research question.");
    EXPECT_EQ(v.note, "Some files have a newer version; only those are downloaded.");
    EXPECT_EQ(v.button, "Update meaning search");
    EXPECT_EQ(v.button_action, PackAction::Start);
    EXPECT_EQ(v.message, slot.error_text);

    // A total of zero would make the progress 0 divided by 0, so the view has to give 0 rather
    // than pass a NaN to the progress bar.
    slot.install_status = { "continuity", 0, 0, false, false };
    slot.download = models::PackDownloadJob { std::make_shared<platform::Channel<Status>>(), std::make_shared<std::atomic<bool>>(false) };
    v = pack_controls_view(slot, "meaning search", "");
    EXPECT_EQ(v.progress, 0.0f);
    EXPECT_EQ(v.progress_line, "Downloading\u2026 0 MB of 0 MB");
}

TEST(MeaningPackRemoval, TriesTheLockOncePerFrameTwentyTimes)
{
    test::TempFolder tmp;
    AppState state;
    state.data_dir = tmp.path();
    // The folder and the file name come from the real manifest, so the test deletes what an
    // installed pack would hold.
    state.passage_finder.installed = models::pack_folder(models::PASSAGE_FINDER_PACK, tmp.path());
    const auto& first = state.passage_finder.installed.manifest->files.front();
    fs::path model = state.passage_finder.installed.folder / std::string(first.name);
    touch(model);
    touch(tmp / "library" / "meaning" / "p1.bin");
    touch(tmp / "library" / "meaning" / "notes.txt");

    {
        // Holding the slot's mutex plays the part of a search that is still reading the pack, so
        // every try in this block finds it taken.
        std::unique_lock reader(state.passage_finder_slot->mutex);
        begin_meaning_pack_removal(state);
        // Counting starts at 1 to include the call that returns false and ends the loop. With 20
        // tries, begin makes the first, 18 calls return true and the 19th gives up, which makes 19
        // frames.
        int frames = 1;
        while (continue_meaning_pack_removal(state))
            ++frames;
        EXPECT_EQ(frames, MEANING_REMOVAL_TRIES - 1) << "the first try is made at once, then one per frame";
        EXPECT_EQ(state.passage_finder.error_text, MEANING_SEARCH_READING);
        EXPECT_TRUE(fs::exists(model));
        EXPECT_TRUE(fs::exists(tmp / "library" / "meaning" / "p1.bin"));
        EXPECT_FALSE(continue_meaning_pack_removal(state)) << "no tries are left";
    }

    // The mutex is free now, so begin removes the pack on its first try and nothing is left for
    // later frames. The message from the failed attempt is cleared as well.
    begin_meaning_pack_removal(state);
    EXPECT_FALSE(continue_meaning_pack_removal(state));
    EXPECT_TRUE(state.passage_finder.error_text.empty());
    EXPECT_FALSE(fs::exists(model));
    EXPECT_FALSE(fs::exists(tmp / "library" / "meaning" / "p1.bin"));
    // The removal takes the pack's file and the p1.bin made from it but leaves this text file, so
    // it must not empty the whole folder blindly.
    EXPECT_TRUE(fs::exists(tmp / "library" / "meaning" / "notes.txt"));
    EXPECT_FALSE(state.passage_finder.install_status.complete);
}

namespace {

using store::Json;

// The name is pasted into the JSON text without escaping, so it must not contain quotes or
// backslashes; otherwise the parse fails or reads something else.
Json earlier_form_project(const std::string& name)
{
    return Json::parse(R"({"version": 2, "projectName": ")" + name + R"(",
        "tree": {"id": "root", "type": "folder", "title": "Manuscript", "children": [
            {"id": "f1", "type": "file", "title": "One", "blocks": [{"id": "b1", "tag": "p", "html": "Hi."}]}]},
        "whiteboards": []})");
}

}

TEST(BringOver, RepeatedRequestAddsNothingAndSaysSo)
{
    test::TempFolder tmp;
    AppState state;
    state.data_dir = tmp.path();
    auto lock = store::lock_library(tmp / "library");
    ASSERT_TRUE(lock);
    // The store takes over the library lock, so the lock has to be obtained and checked before it
    // is moved in.
    state.store = store::new_library_store(std::move(*lock), tmp / "library", 20, 104'857'600);
    store::LegacyRecords records;
    records.projects = { Json { { "project", earlier_form_project("Old form") } } };

    bring_over_records(state, { records });
    ASSERT_TRUE(state.notice);
    EXPECT_EQ(state.notice->text, "Brought 1 project over from the previous version.");
    // Set by hand so that the next bring-over has something to clear; otherwise the check below
    // could pass without it doing anything.
    state.lists_key.loaded = true;

    bring_over_records(state, { records });
    EXPECT_EQ(state.notice->text, NOTHING_NEW_NOTICE);
    EXPECT_FALSE(state.lists_key.loaded) << "the lists are read again after a bring-over";
    auto listed = store::list_projects(*state.store);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 1u);

    // The list now holds one project already in the library and one of a version that cannot be
    // read. Nothing is added, so the notice opens with the usual sentence and then names the
    // project that failed, and the error stays empty.
    records.projects.push_back(Json { { "project", Json { { "version", 9 }, { "projectName", "Future" } } } });
    bring_over_records(state, { records });
    EXPECT_TRUE(state.notice->text.starts_with(std::string(NOTHING_NEW_NOTICE) + " \u201cFuture\u201d could not be read: "))
        << state.notice->text;
    EXPECT_FALSE(state.error);
}

TEST(BringOver, TheEarlierEditionIsLookedForAgainAfterABringOver)
{
    test::TempFolder tmp;
    // The earlier edition's profile beside the library, with nothing in it to bring over.
    const fs::path data = tmp / "data";
    const fs::path profile = data / "EBWebView" / "Default";
    fs::create_directories(profile / "Local Storage");
    const char* old_data_dir = std::getenv("MIREFOLD_DATA_DIR");
    // The value is copied at once, because the pointer from getenv may stop being valid when
    // setenv changes the variable.
    const std::optional<std::string> saved_data_dir = old_data_dir ? std::optional<std::string>(old_data_dir) : std::nullopt;
    ::setenv("MIREFOLD_DATA_DIR", data.c_str(), 1);

    AppState state;
    state.data_dir = data;
    auto lock = store::lock_library(data / "library");
    ASSERT_TRUE(lock);
    state.store = store::new_library_store(std::move(*lock), data / "library", 20, 104'857'600);
    // What the probe found when the page opened, somewhere the data no longer is.
    state.settings_page.legacy_profile = tmp / "moved" / "EBWebView" / "Default";
    SettingsPageResult pressed;
    pressed.bring_over = true;

    // No setting changed, so the save callback does nothing; the bring-over runs from its own flag
    // in the result.
    finish_settings_page(state, pressed, [](AppState&) {});
    ASSERT_TRUE(state.notice);
    EXPECT_EQ(state.notice->text, NOTHING_NEW_NOTICE);
    EXPECT_EQ(state.settings_page.legacy_profile, profile) << "the bring-over looks for the data again";

    // Once the earlier edition's data is gone, the bring-over's own probe hides the button.
    fs::remove_all(data / "EBWebView");
    finish_settings_page(state, pressed, [](AppState&) {});
    EXPECT_FALSE(state.settings_page.legacy_profile);
    EXPECT_FALSE(state.error);

    // The variable belongs to the whole process, so it is put back, or unset if it was unset
    // before, for the tests that run after this one.
    if (saved_data_dir)
        ::setenv("MIREFOLD_DATA_DIR", saved_data_dir->c_str(), 1);
    else
        ::unsetenv("MIREFOLD_DATA_DIR");
}
