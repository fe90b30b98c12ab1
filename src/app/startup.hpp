#pragma once

// Start-up: building the application state under the library lock, and the first frame's debug line.

#include "app/app_state.hpp"
#include "platform/result.hpp"
#include "store/data_folder.hpp"
#include "store/legacy_records.hpp"

#include <nlohmann/json.hpp>

namespace mirefold::app {

inline constexpr std::string_view ALREADY_OPEN_SENTENCE = "Mirefold is already open in another window. Switch to that window to keep writing.";
inline constexpr std::string_view COPIED_NOTICE = "Your projects and settings were copied into Mirefold's new folder. The previous folder was left as it was, as a backup.";

// Builds the application state: library folders, the library lock, the store, the settings and
// the palette. Never fails: every problem becomes a text the window shows.
AppState create_app(const store::DataFolderChoice& choice);

// Seconds since the system started this process, loading of the program and its libraries
// included: the kernel's start time is counted in 10 ms ticks and rounded down, so the figure is
// never too small. None where the start time cannot be read.
std::optional<double> seconds_since_process_start();

// The debug line written once the first frame is on screen: seconds since the process started
// and the processor time all its threads have used by then.
std::string first_frame_line(double seconds, double processor_seconds);

// The part of start-up that opens the library folder under the lock and then removes the temporary
// files of interrupted writes from the data folder and the model packs' folders (the library's own
// are swept by the lock); the error is the sentence the error page shows.
Result<store::LibraryStore> open_library(const std::filesystem::path& data_dir);

// The passage finder of a development copy: the model, tokenizer and settings inside the folder,
// and the runtime library made absolute, kept only when all four are regular files (links and
// folders are not).
std::optional<assist::PassageFinderPaths> development_passage_paths(const char* passage_dir, const char* runtime_library);

// What bringing the earlier browser-based edition over left to show, and its settings when they
// were found.
struct EarlierEditionOutcome {
    std::optional<std::string> notice;
    std::optional<std::string> error;
    std::optional<nlohmann::json> settings;
};

// The one-time import of the earlier edition's browser profile (none: nothing was found). It is
// chosen by which marker files are missing, and all three markers are written afterwards whatever
// happened, so a failed import is not retried at every start.
EarlierEditionOutcome bring_over_earlier_edition(const store::LibraryStore& store, const std::optional<std::filesystem::path>& profile);

inline constexpr std::string_view NOTHING_NEW_NOTICE = "No new projects to bring over; everything is already here.";

// The settings page's bring-over, with the library open: reads the profile (nothing happens
// without one) and runs the import alone, markers untouched. A failure becomes the error text;
// otherwise the lists are read again, the research state is dropped so its memory is loaded
// anew, and the notice says what came over.
void bring_over_on_request(AppState& state, const std::optional<std::filesystem::path>& profile);
// The same from records already read.
void bring_over_records(AppState& state, const std::vector<store::LegacyRecords>& records);

}
