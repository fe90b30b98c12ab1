#include "registry.hpp"

#include "core/sanitize.hpp"
#include "core/search.hpp"
#include "core/text.hpp"

#include <cstdio>
#include <string>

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
std::string one_line(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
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
    auto project = dev::load_project_file(positional[0]);
    if (!project) {
        std::fprintf(stderr, "%s\n", project.error().c_str());
        return 1;
    }
    auto hits = core::search_project_text(core::collect_search_entries(*project), positional[1], match_case, whole_words);
    std::string out = std::to_string(hits.size()) + "\n";
    for (const auto& hit : hits)
        out += one_line(hit.title) + "\t" + one_line(hit.excerpt) + "\n";
    print(out);
    return 0;
}

const dev::Registrar search_command("search", "search FILE QUERY [--whole-word] [--case]", search);

const dev::Registrar words_command("words", "words < block.html", [](auto) {
    print(std::to_string(core::count_words(core::html_to_plain_text(dev::read_stdin()))));
    return 0;
});

}
