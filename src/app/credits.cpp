/*
 * Holds the licence notes as fixed text and draws them in two nested collapsible sections. One
 * table feeds both the drawing code and the span handed to callers, so the two agree in wording
 * and order. The dictionaries' licence is not in that table: it is fetched from the editor module
 * while its own section is drawn.
 */
#include "app/credits.hpp"

#include "editor/spell_dictionaries.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/sections.hpp"

#include <array>
#include <imgui.h>

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;

// Adjacent literals join with nothing between them, so a line broken inside a paragraph needs its
// own trailing space; a comma starts the next paragraph. The count is written out: a fifth
// paragraph does not compile until it is raised, while removing one without lowering it leaves an
// empty entry at the end.
constexpr std::array<std::string_view, 4> CREDIT_PARAGRAPHS {
    "Mirefold is built with these open-source libraries: Dear ImGui (MIT licence) and SDL2 (zlib licence) for the window, its "
    "controls and the clipboard; FreeType (FreeType licence), HarfBuzz (MIT licence), fontconfig (MIT licence) and ICU (Unicode "
    "licence) for text; Gumbo (Apache 2.0) for HTML; nlohmann/json (MIT licence) and {fmt} (MIT licence) for serialisation; PCRE2 "
    "(BSD licence) for regular expressions; Snappy (BSD licence) for reading the earlier edition's data; librsvg (LGPL 2.1) for "
    "icons; stb (public domain) for images; zlib (zlib licence) for exports; GTK (LGPL 2.1) for file dialogs; and, for updates, "
    "libcurl (curl licence) with OpenSSL (Apache 2.0) for HTTPS and libsodium (ISC licence) for BLAKE2, base64 and Ed25519 "
    "verification. The continuity checks hash with libsodium too, and the continuity pack's tokenizer runs on Oniguruma (BSD "
    "licence).",
    "Continuity pack: it is not part of Mirefold. Only when you download it does Mirefold fetch ONNX Runtime (MIT licence, "
    "Microsoft) and the pack's checkers: a judge, a pronoun linker and checkers for ages, days, years, places, objects, knowledge "
    "and limits. Each checker keeps the licence its maker gave it, as do the base model they were fine-tuned from and the dataset "
    "the linker was partly trained on.",
    "Meaning search: it is not part of Mirefold either. Only when you download it does Mirefold fetch ONNX Runtime (MIT licence, "
    "Microsoft) and the passage finder, which keeps the licence of the base model it was fine-tuned from and of that model's "
    "publisher.",
    "Spell checking: the English (UK) and English (US) Hunspell dictionaries are built into Mirefold. They derive from SCOWL, the "
    "word list by Kevin Atkinson and others (BSD-style licence, http://wordlist.sourceforge.net), were packaged as dictionary-en-gb "
    "and dictionary-en by Titus Wormer (MIT licence), and are read by Nuspell (LGPL 3). Mirefold's own code picks the first "
    "language of the system's locale.",
};

// The width is read at the call, so the same helper suits both the section and the scroll area
// nested in it.
void muted_label(ui::Shell& shell, const ui::Palette& palette, std::string_view text, float size)
{
    ui::text_label(shell, text, { ui::FAMILY_PROPORTIONAL, size }, palette[Role::Muted], ImGui::GetContentRegionAvail().x);
}

}

// The span points into a constant array of static lifetime, so callers may keep it.
std::span<const std::string_view> credit_paragraphs()
{
    return CREDIT_PARAGRAPHS;
}

void credits_section(ui::Shell& shell, const ui::Palette& palette)
{
    ui::collapsible_section(shell, palette, ui::SectionKey { "licenses", {} }, "Open-source licenses", ui::StartsOpen::No, [&] {
        for (std::string_view paragraph : CREDIT_PARAGRAPHS)
            muted_label(shell, palette, paragraph, CREDIT_PARAGRAPH_SIZE);
        // Nested in the outer body, so this section is reached just when that body runs. Its key
        // differs from the outer one.
        ui::collapsible_section(shell, palette, ui::SectionKey { "dictionary-licence", {} }, "The dictionaries' licence", ui::StartsOpen::No, [&] {
            ui::ChildScope area(DICTIONARY_LICENCE_AREA_ID, ImVec2(ImGui::GetContentRegionAvail().x, DICTIONARY_LICENCE_AREA_HEIGHT));
            // Dear ImGui wants a child region ended even when it reports it as hidden, so the test
            // covers the text alone and the scope object stays outside it.
            if (area.visible())
                muted_label(shell, palette, editor::spelling_dictionaries_licence(), DICTIONARY_LICENCE_SIZE);
        });
    });
}

}
