#include "registry.hpp"

#include "core/sanitize.hpp"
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

const dev::Registrar words_command("words", "words < block.html", [](auto) {
    print(std::to_string(core::count_words(core::html_to_plain_text(dev::read_stdin()))));
    return 0;
});

}
