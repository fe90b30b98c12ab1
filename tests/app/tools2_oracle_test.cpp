/*
 * Runs a scripted session against the real program and then judges it only by the files the script
 * left in the output folder. The helpers turn those files into the program's own types through its
 * own parsers, so a file that the program's parsers reject fails the test as well. The checks
 * follow the session's stages: goal, typing, link, note, kept copy, restored project. Values read
 * early, above all the project's id and the ids of its first two documents, are what the later
 * stages are compared with.
 */
#include "core/json_parse.hpp"
#include "core/load.hpp"
#include "core/progress.hpp"
#include "toolpanel/tools_state.hpp"
#include "store/library_settings.hpp"
#include "store/recovery.hpp"
#include "support/window_script.hpp"
#include "support/window_text.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using mirefold::test_support::has;
using mirefold::test_support::lower;
using mirefold::test_support::slurp;

// Enough words for two chapters, few enough for the pickers' lists to stay short.
constexpr int PROJECT_WORDS = 1500;

// The project inside a library project file's record.
std::optional<mirefold::core::Project> project_in(const fs::path& file)
{
    // A bad file is reported with EXPECT because GoogleTest's ASSERT macros return without a value
    // and cannot be used in a function that returns one. The empty optional then lets the caller's
    // own ASSERT_TRUE end the test before anything is dereferenced.
    auto record = mirefold::core::parse_json_text(slurp(file));
    EXPECT_TRUE(record && record->contains("project")) << file;
    if (!record || !record->contains("project"))
        return std::nullopt;
    auto project = mirefold::core::load_current_project((*record)["project"]);
    EXPECT_TRUE(project) << file << ": " << (project ? "" : project.error());
    return project ? std::optional(std::move(*project)) : std::nullopt;
}

// Gives default settings when the text does not parse, after recording a failure, so callers still
// check that the project's entry or the active id is present before using it.
mirefold::store::LibrarySettings settings_in(const fs::path& file)
{
    auto settings = mirefold::store::parse_library_settings(slurp(file));
    EXPECT_TRUE(settings) << file << ": " << (settings ? "" : settings.error());
    return settings ? *settings : mirefold::store::LibrarySettings {};
}

// An entry that does not parse fails the test but is left out, so the rest can still be searched.
// The order is that of the directory iterator, which is unspecified, so callers must not rely on
// positions.
std::vector<mirefold::store::RecoveryCopy> copies_in(const fs::path& folder)
{
    std::vector<mirefold::store::RecoveryCopy> copies;
    for (const auto& entry : fs::directory_iterator(folder)) {
        auto copy = mirefold::store::parse_recovery_copy(slurp(entry.path()));
        EXPECT_TRUE(copy) << entry.path();
        if (copy)
            copies.push_back(*copy);
    }
    return copies;
}

std::size_t lines_in(const fs::path& file)
{
    std::string text = slurp(file);
    // Counts line ends, so a last line without one is not counted: "a\nb" gives 1.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}

// The Tools panel's other tabs in the real window under a virtual display: a daily goal is set and
// the day's figure moves after typing into a chapter and the save; two documents are linked; a
// note is attached to a passage; a recovery copy is kept and restored as a new project. The
// project, settings and library files on disk show each change.
TEST(OracleTools2, GoalLinksNotesAndRecoveryFromThePanel)
{
    std::string tmpl = (fs::temp_directory_path() / "mirefold-tools2-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, which is why the template is a mutable
    // string.
    fs::path root = mkdtemp(tmpl.data());
    fs::path out = fs::path(MIREFOLD_ARTEFACTS_DIR) / "tools2";
    auto run = mirefold::test_support::run_window_script({ .script = MIREFOLD_TOOLS2_SCRIPT,
        .args = { MIREFOLD_APP_BIN, MIREFOLD_DEV_BIN, root.string(), out.string(), std::to_string(PROJECT_WORDS) },
        .out = out });
    ASSERT_EQ(run.exit_code, 0) << run.command;
    EXPECT_EQ(run.problems, "");
    EXPECT_EQ(slurp(out / "tools2.rc"), "0\n");

    auto project = project_in(out / "goal.project.json");
    ASSERT_TRUE(project);
    std::string id = project->id;
    auto documents = mirefold::toolpanel::manuscript_documents(*project);
    ASSERT_GE(documents.size(), 2u);
    std::string first = documents[0]->id;
    std::string second = documents[1]->id;

    auto goal = settings_in(out / "goal.settings.json");
    ASSERT_TRUE(goal.progress.contains(id));
    EXPECT_EQ(goal.progress.at(id).goal, 40);
    EXPECT_TRUE(has(lower(slurp(out / "saved.txt")), "daily goal saved"));

    auto typed = settings_in(out / "typed.settings.json");
    ASSERT_TRUE(typed.progress.contains(id));
    auto today = mirefold::core::progress_for_day(typed.progress.at(id), mirefold::core::today_local_date());
    // The goal of 40 less these 12 words gives the 28 still to go that the panel's text must show
    // below.
    EXPECT_EQ(today.net, 12) << "the twelve words typed reach the ledger with the save";
    EXPECT_EQ(today.session_count, 1u);
    std::string figures = lower(slurp(out / "figures.txt"));
    EXPECT_TRUE(has(figures, "+12")) << figures;
    EXPECT_TRUE(has(figures, "28 net words to your daily goal")) << figures;

    auto linked = project_in(out / "linked.project.json");
    ASSERT_TRUE(linked);
    ASSERT_EQ(linked->links.size(), 1u);
    EXPECT_EQ(linked->links[0].from, (mirefold::core::Endpoint { "file", first }));
    EXPECT_EQ(linked->links[0].to, (mirefold::core::Endpoint { "file", second }));
    EXPECT_EQ(linked->links[0].label, "echoes");

    auto attached = project_in(out / "attached.project.json");
    ASSERT_TRUE(attached);
    auto noted = mirefold::toolpanel::manuscript_documents(*attached);
    ASSERT_FALSE(noted.empty());
    ASSERT_TRUE(noted[0]->notes);
    ASSERT_EQ(noted[0]->notes->size(), 1u);
    EXPECT_EQ((*noted[0]->notes)[0].kind, "footnote");
    EXPECT_EQ((*noted[0]->notes)[0].text, "Tide tables, 1888");

    auto kept = copies_in(out / "kept.recovery");
    // Found by its reason, since the folder may hold other copies too.
    auto revision = std::ranges::find(kept, std::string("Kept before a revision"), &mirefold::store::RecoveryCopy::reason);
    ASSERT_NE(revision, kept.end());
    EXPECT_EQ(revision->project_id, id);
    EXPECT_FALSE(revision->is_protected);
    EXPECT_TRUE(has(revision->content, "Tide tables, 1888")) << "the copy holds the project as it stood";
    EXPECT_EQ(lines_in(out / "kept.projects"), 1u);

    // One project was listed when the copy was kept; two now show that restoring added a project
    // and did not replace the first.
    EXPECT_EQ(lines_in(out / "restored.projects"), 2u) << slurp(out / "restored.projects");
    auto restored_settings = settings_in(out / "restored.settings.json");
    ASSERT_TRUE(restored_settings.active);
    EXPECT_NE(*restored_settings.active, id) << "the restored copy is the open project now";
    EXPECT_TRUE(has(slurp(out / "restored.projects"), *restored_settings.active + ".json"));
    auto restored = project_in(out / "restored.project.json");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->id, *restored_settings.active);
    // The links name documents by id, so equality also shows that those ids came through the
    // restore unchanged, although the project's own id is new.
    EXPECT_EQ(restored->links, attached->links) << "its content is the kept copy's";
    std::string library = lower(slurp(out / "library.txt"));
    EXPECT_TRUE(has(library, "currently open") && has(library, "saved locally")) << "both projects are listed: " << library;
    // Only the temporary root is removed; the output folder lies under the artefacts directory and
    // stays for inspection.
    fs::remove_all(root);
}
