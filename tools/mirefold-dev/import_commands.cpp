/*
 * Reads backups and writes them, reporting on stdout in lines that start with "ok", "note" or
 * "error". Two of the commands share one reader and differ only in whether notes are listed; the
 * third parses a stored project and turns it into a backup. Failures go through one helper, so a
 * caller of any command finds the outcome on stdout as well as in the exit code.
 */
#include "registry.hpp"

#include "core/backup.hpp"
#include "core/json_parse.hpp"
#include "core/load.hpp"
#include "platform/random.hpp"
#include "store/atomic_write.hpp"

#include <cstdio>

namespace {

using namespace mirefold;

// Returns 1 so that a command can report and exit in one return statement. Wrong usage therefore
// also exits with 1 here.
int print_error_on_both_streams(const std::string& message)
{
    std::printf("error %s\n", message.c_str());
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

// On false the error has already been printed, so callers just return 1; printing again would give
// a second "error" line.
bool read_input(const std::string& path, std::string& text)
{
    std::string error;
    if (!dev::read_file(path, text, error)) {
        print_error_on_both_streams(error);
        return false;
    }
    return true;
}

// Hands over a generator, not an id: each call of the result makes a new UUID.
core::IdGenerator random_ids()
{
    return [] { return platform::uuid_v4(); };
}

// `import` and `backup-read` read the same way; only import lists the report's notes.
int read_and_report(std::span<const std::string> args, const char* usage, bool with_notes)
{
    std::string text;
    if (args.size() != 1)
        return print_error_on_both_streams(usage);
    if (!read_input(args[0], text))
        return 1;
    auto outcome = core::read_backup(text, random_ids());
    if (!outcome)
        return print_error_on_both_streams(outcome.error());
    // The "ok" line comes before the notes, and only once reading has succeeded, so notes never
    // follow an "error" line.
    std::printf("ok %s\n", outcome->project.id.c_str());
    if (with_notes)
        for (const std::string& note : outcome->report)
            std::printf("note %s\n", note.c_str());
    return 0;
}

int run_import(std::span<const std::string> args)
{
    return read_and_report(args, "usage: mirefold-dev import FILE", true);
}

int run_backup_read(std::span<const std::string> args)
{
    return read_and_report(args, "usage: mirefold-dev backup-read FILE", false);
}

// Loads FILE as a stored project is loaded and writes its backup to OUT.
int run_backup_write(std::span<const std::string> args)
{
    std::string text;
    if (args.size() != 2)
        return print_error_on_both_streams("usage: mirefold-dev backup-write FILE OUT");
    if (!read_input(args[0], text))
        return 1;
    auto value = core::parse_json_text(text);
    if (!value)
        return print_error_on_both_streams(value.error());
    auto project = core::load_current_project(*value);
    if (!project)
        return print_error_on_both_streams(project.error());
    // The backup is complete in memory before OUT is opened for writing, so a parse, load or
    // conversion error leaves an existing OUT as it was.
    auto backup = core::write_backup(*project);
    if (!backup)
        return print_error_on_both_streams(backup.error());
    if (auto written = store::write_file_atomic(args[1], *backup); !written)
        return print_error_on_both_streams("cannot write " + args[1] + ": " + written.error().text);
    std::printf("ok %s\n", project->id.c_str());
    return 0;
}

const dev::Registrar import_command("import", "import FILE", run_import);
const dev::Registrar backup_read_command("backup-read", "backup-read FILE", run_backup_read);
const dev::Registrar backup_write_command("backup-write", "backup-write FILE OUT", run_backup_write);

}
