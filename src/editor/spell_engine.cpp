#include "editor/spell_engine.hpp"

#include "core/chars.hpp"
#include "platform/thread.hpp"

#include <nuspell/dictionary.hxx>

#include <spanstream>

namespace mirefold::editor {

struct SpellEngine::Impl {
    nuspell::Dictionary dictionary;
};

SpellEngine::SpellEngine(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

SpellEngine::~SpellEngine() = default;

Result<std::shared_ptr<const SpellEngine>> SpellEngine::build(std::string_view affix, std::string_view words)
{
    // The checker reports a bad text by throwing; nothing of it leaves this function.
    try {
        auto impl = std::make_unique<Impl>();
        std::ispanstream affix_stream(std::span<const char>(affix.data(), affix.size()));
        std::ispanstream words_stream(std::span<const char>(words.data(), words.size()));
        impl->dictionary.load_aff_dic(affix_stream, words_stream);
        return std::shared_ptr<const SpellEngine>(new SpellEngine(std::move(impl)));
    } catch (...) {
        // Its messages end in line feeds of their own.
        return std::unexpected("The spelling dictionary could not be loaded: "
            + std::string(core::trim_ascii_white(platform::current_exception_text())));
    }
}

bool SpellEngine::accepts(std::string_view word) const
{
    if (word.size() > MAX_CHECKED_WORD_BYTES)
        return false;
    try {
        return m_impl->dictionary.spell(word);
    } catch (...) {
        // A check that cannot be made leaves the word marked, which the writer can still ignore.
        return false;
    }
}

std::vector<std::string> SpellEngine::suggest(std::string_view word) const
{
    std::vector<std::string> out;
    if (word.size() > MAX_CHECKED_WORD_BYTES)
        return out;
    try {
        m_impl->dictionary.suggest(word, out);
    } catch (...) {
        out.clear();
    }
    return out;
}

}
