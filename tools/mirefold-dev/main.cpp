/*
 * Runs the tool: it looks up the first argument in a table of subcommands and hands the remaining
 * arguments to the function found there, whose result becomes the exit code. The table is filled
 * by Registrar objects during static initialization. The printing and reading helpers that
 * subcommands share are here too.
 */
#include "registry.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace mirefold::dev {

namespace {

struct Entry {
    std::string usage;
    Subcommand run;
};

std::map<std::string, Entry>& commands()
{
    // A local static is built on first use, so a Registrar in another file can add its entry
    // whatever order the files are initialized in.
    static std::map<std::string, Entry> table;
    return table;
}

}

Registrar::Registrar(std::string name, std::string usage, Subcommand run)
{
    // A name registered twice keeps the later entry.
    commands()[std::move(name)] = Entry { std::move(usage), std::move(run) };
}

int print_error(const std::string& message)
{
    std::printf("error %s\n", message.c_str());
    return 1;
}

void print_line(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

std::string read_stdin()
{
    std::ostringstream buffer;
    buffer << std::cin.rdbuf();
    return buffer.str();
}

bool read_file(const std::string& path, std::string& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // A regular file is read in one go, as project files run to megabytes.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec) {
            out.resize(static_cast<std::size_t>(size));
            // The peek confirms that nothing follows the measured size. A file that shrank or grew
            // since then falls through and is read again from the start.
            if (in.read(out.data(), static_cast<std::streamsize>(size)) && in.peek() == std::char_traits<char>::eof())
                return true;
            // A short read sets the fail bit, which would make seekg do nothing.
            in.clear();
            in.seekg(0);
        }
    }
    // Pipes and other files without a usable size are read here until they end.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}

int main(int argc, char** argv)
{
    using namespace mirefold::dev;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || !commands().contains(args.front())) {
        std::fprintf(stderr, "usage: mirefold-dev SUBCOMMAND ...\n");
        for (auto const& [name, entry] : commands())
            std::fprintf(stderr, "  %s\n", entry.usage.c_str());
        return 2;
    }
    auto const& entry = commands().at(args.front());
    return entry.run(std::span<const std::string>(args).subspan(1));
}
