#include "registry.hpp"

#include "core/replace.hpp"
#include "core/sanitize.hpp"
#include "core/search.hpp"
#include "core/text.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace mirefold;

void print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

const dev::Registrar sanitize_command("sanitize", "sanitize < block.html", [](auto) {
    print(core::sanitize_block_html(dev::read_stdin()));
    return 0;
});

const dev::Registrar plain_command("plain", "plain < block.html", [](auto) {
    print(core::html_to_plain_text(dev::read_stdin()));
    return 0;
});

// One line per hit: line breaks inside a title or excerpt are written as "\\n".
void append_one_line(std::string& out, std::string_view text)
{
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n')) {
        out.append(text.substr(0, at));
        out += "\\n";
        text.remove_prefix(at + 1);
    }
    out.append(text);
}

int search(std::span<const std::string> args)
{
    std::vector<std::string> positional;
    bool whole_words = false;
    bool match_case = false;
    for (const auto& arg : args) {
        if (arg == "--whole-word")
            whole_words = true;
        else if (arg == "--case")
            match_case = true;
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2) {
        std::fputs("usage: mirefold-dev search FILE QUERY [--whole-word] [--case]\n", stderr);
        return 2;
    }
    std::string file_text;
    auto project = dev::load_project_file(positional[0], file_text);
    if (!project) {
        std::fprintf(stderr, "%s\n", project.error().c_str());
        return 1;
    }
    // The count comes first, so the lines wait. They go first into the memory the file was read
    // into, whose pages the reading has already touched: megabytes of lines in fresh memory cost a
    // page fault every 4 KiB, about a quarter of what a search of a long book adds to its load.
    // Past that they go into parts of a fixed size, since one text growing to the size of every
    // hit's line would copy them all again each time it grew.
    constexpr std::size_t PART_BYTES = 1 << 20;
    constexpr std::size_t LINE_ROOM = PART_BYTES / 8;
    std::size_t hits = 0;
    std::vector<std::string> parts;
    parts.push_back(std::move(file_text));
    parts.back().clear();
    core::for_each_project_search_hit(*project, positional[1], match_case, whole_words,
        [&](const core::SearchEntry& entry, std::string_view excerpt) {
            ++hits;
            if (parts.back().capacity() - parts.back().size() < LINE_ROOM)
                parts.emplace_back().reserve(PART_BYTES + LINE_ROOM);
            std::string& lines = parts.back();
            append_one_line(lines, entry.title);
            lines += '\t';
            append_one_line(lines, excerpt);
            lines += '\n';
        });
    print(std::to_string(hits) + "\n");
    for (const std::string& lines : parts)
        print(lines);
    return 0;
}

const dev::Registrar search_command("search", "search FILE QUERY [--whole-word] [--case]", search);

// One field of a tab-separated line: a backslash, line feed or tab inside it is written as "\\\\",
// "\\n" or "\\t", so the fields split on real tabs and read back unchanged.
std::string field_text(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

constexpr const char* REPLACE_USAGE = "replace FILE QUERY REPLACEMENT [--whole-word] [--case] [--scope FILE_ID]";

int replace(std::span<const std::string> args)
{
    std::vector<std::string> positional;
    core::ReplaceOptions options;
    bool well_formed = true;
    for (std::size_t i = 0; i < args.size() && well_formed; ++i) {
        if (args[i] == "--whole-word") {
            options.whole_words = true;
        } else if (args[i] == "--case") {
            options.match_case = true;
        } else if (args[i] == "--scope") {
            well_formed = i + 1 < args.size();
            if (well_formed)
                options.scope = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (!well_formed || positional.size() != 3) {
        std::fprintf(stderr, "usage: mirefold-dev %s\n", REPLACE_USAGE);
        return 2;
    }
    auto project = dev::load_project_file(positional[0]);
    if (!project) {
        std::fprintf(stderr, "%s\n", project.error().c_str());
        return 1;
    }
    auto plan = core::plan_scope_replacement(*project, positional[1], positional[2], options);
    std::string out = std::to_string(plan.total) + "\n";
    for (const auto& file : plan.files) {
        out += "file\t" + field_text(file.file_id) + "\t" + std::to_string(file.count) + "\t" + field_text(file.title) + "\n";
        for (const auto& block : file.blocks)
            out += "block\t" + field_text(block.id) + "\t" + field_text(block.html) + "\n";
    }
    print(out);
    return 0;
}

const dev::Registrar replace_command("replace", REPLACE_USAGE, replace);

const dev::Registrar words_command("words", "words < block.html", [](auto) {
    print(std::to_string(core::count_words(core::html_to_plain_text(dev::read_stdin()))));
    return 0;
});

}
