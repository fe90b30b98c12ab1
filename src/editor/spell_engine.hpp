#pragma once

// The spelling checker over a dictionary held in memory.

#include "platform/result.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::editor {

// A word longer than this is never accepted and gets no suggestions.
inline constexpr std::size_t MAX_CHECKED_WORD_BYTES = 360;

// A Hunspell-compatible checker built from an affix text and a word list held in memory. Once
// built it is only read: checks and suggestions change nothing in it.
class SpellEngine {
public:
    // The error is the checker's own sentence for why the texts could not be loaded.
    [[nodiscard]] static Result<std::shared_ptr<const SpellEngine>> build(std::string_view affix, std::string_view words);

    ~SpellEngine();
    SpellEngine(const SpellEngine&) = delete;
    SpellEngine& operator=(const SpellEngine&) = delete;

    bool accepts(std::string_view word) const;
    // Suggestions best first, as the checker ranks them; none for a word too long to check.
    std::vector<std::string> suggest(std::string_view word) const;

private:
    struct Impl;
    explicit SpellEngine(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}
