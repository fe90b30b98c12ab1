/*
 * Checks words from standard input against one built-in dictionary and prints a verdict line for
 * each. The dictionary is loaded into a fresh spelling state before any input is read, and that
 * state then serves both the check and the suggestions.
 */
#include "registry.hpp"

#include "editor/spell_checker.hpp"
#include "editor/spell_dictionaries.hpp"

#include <cstdio>
#include <sstream>

namespace {

using namespace mirefold;

// Serves as both the registered help and the usage error, so it starts at the command name without
// the program name.
constexpr const char* SPELL_USAGE = R"(spell LANG
      Checks the words on standard input (separated by white space) with the built-in dictionary
      of LANG ("en-GB" or "en-US"), as the editor checks a word without personal or ignored words.
      Prints one line per word: the word, a tab, then "ok" or its suggestions (at most six, best
      first) separated by tabs, or "-" when there are none.)";

int run_spell(std::span<const std::string> args)
{
    if (args.size() != 1 || (args[0] != editor::SPELLING_BRITISH && args[0] != editor::SPELLING_AMERICAN)) {
        std::fprintf(stderr, "usage: mirefold-dev %s\n", SPELL_USAGE);
        return 2;
    }
    editor::SpellingState state;
    state.language = args[0];
    editor::load_spelling_dictionary(state.checker, editor::spelling_word_list(args[0]), {});
    const auto engine = state.checker->engine();
    if (!engine) {
        std::fprintf(stderr, "The %s dictionary could not be loaded.\n", args[0].c_str());
        return 1;
    }
    std::istringstream words(dev::read_stdin());
    // Extraction splits on white space only, so punctuation stays attached and "cat," is checked
    // with its comma.
    for (std::string word; words >> word;) {
        std::string line = word + '\t';
        if (editor::check_word_spelling(state, *engine, word)) {
            line += "ok";
        } else {
            // A missing result is treated as an empty list, so both end up as "-". The tab before
            // the first suggestion is already in line.
            const auto suggestions = editor::spelling_suggestions(state, word).value_or(std::vector<std::string>());
            for (std::size_t i = 0; i < suggestions.size(); ++i)
                line += (i ? "\t" : "") + suggestions[i];
            if (suggestions.empty())
                line += '-';
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

const dev::Registrar spell_command("spell", SPELL_USAGE, run_spell);

}
