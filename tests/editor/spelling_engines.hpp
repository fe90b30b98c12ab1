#pragma once

#include "editor/spell_checker.hpp"
#include "editor/spell_dictionaries.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::editor::testing {

// The built-in checker of a language, built once per test program (building takes a while).
inline std::shared_ptr<const SpellEngine> real_engine(std::string_view language)
{
    static std::map<std::string, std::shared_ptr<const SpellEngine>, std::less<>> built;
    auto found = built.find(language);
    if (found == built.end()) {
        auto engine = SpellEngine::build(spelling_affix_text(), spelling_word_list(language));
        EXPECT_TRUE(engine.has_value()) << (engine ? "" : engine.error());
        found = built.emplace(std::string(language), engine ? *engine : nullptr).first;
    }
    return found->second;
}

// A state whose checker of the language is ready, with no personal or ignored words.
inline SpellingState ready_state(std::string_view language)
{
    SpellingState state;
    state.language = std::string(language);
    state.checker->fill(real_engine(language));
    return state;
}

// The misspelt words of a text, as texts.
inline std::vector<std::string> misspelt(SpellingState& state, std::string_view text)
{
    std::vector<std::string> words;
    for (const auto& span : *check_spelling_words(state, text))
        words.emplace_back(text.substr(span.byte_start, span.byte_end - span.byte_start));
    return words;
}

}
