/*
 * Adds three subcommands around project files: one loads a file and prints its id, one writes the
 * loaded project back as compact JSON on stdout, and one generates a project from a word count and
 * a seed. Failures go through print_error, so even a usage mistake appears on stdout and exits
 * with 1.
 */
#include "store/atomic_write.hpp"
#include "registry.hpp"

#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "gen_project.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>

namespace {

using namespace mirefold;

using mirefold::dev::print_error;

const dev::Registrar load_command("load", "load FILE", [](std::span<const std::string> args) {
    if (args.size() != 1)
        return print_error("usage: mirefold-dev load FILE");
    auto project = dev::load_project_file(args[0]);
    if (!project)
        return print_error(project.error());
    std::printf("ok %s\n", project->id.c_str());
    return 0;
});

const dev::Registrar write_command("write", "write FILE", [](std::span<const std::string> args) {
    if (args.size() != 1)
        return print_error("usage: mirefold-dev write FILE");
    auto project = dev::load_project_file(args[0]);
    if (!project)
        return print_error(project.error());
    std::string out = core::to_compact_json(core::project_to_json(*project));
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
});

// The whole text must be digits: "12x" stops before the end, and "" or a value over 64 bits sets
// ec. A refused "12x" still leaves 12 in out, so callers must look at the result first.
bool parse_number(const std::string& text, std::uint64_t& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

const dev::Registrar gen_command("gen-project", "gen-project --words N --seed S OUT", [](std::span<const std::string> args) {
    std::uint64_t words = 0;
    std::uint64_t seed = 0;
    std::string out_path;
    bool have_words = false;
    // An option takes the next argument by advancing i. A trailing --words has no value, falls to
    // the last branch and gives the usage error, as does a second output path.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--words" && i + 1 < args.size())
            have_words = parse_number(args[++i], words);
        else if (args[i] == "--seed" && i + 1 < args.size()) {
            if (!parse_number(args[++i], seed))
                return print_error("--seed takes a whole number");
        } else if (out_path.empty() && !args[i].starts_with("--"))
            out_path = args[i];
        else
            return print_error("usage: mirefold-dev gen-project --words N --seed S OUT");
    }
    // A malformed --words value surfaces here as missing; --seed may be left out and stays 0.
    if (!have_words || out_path.empty())
        return print_error("usage: mirefold-dev gen-project --words N --seed S OUT");
    auto project = gen::gen_project(words, seed);
    if (!project)
        return print_error(project.error());
    std::string text = core::to_compact_json(core::project_to_json(*project));
    if (auto written = store::write_file_atomic(out_path, text); !written)
        return print_error("cannot write " + out_path + ": " + written.error().text);
    std::printf("ok %s\n", project->id.c_str());
    return 0;
});

}
