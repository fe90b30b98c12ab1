#pragma once

// The GUI library's atlas as rasterised once, kept as bytes so that later starts take it as it was
// instead of rasterising every character again: the texture's pixels, its special places (the
// white pixel, the baked lines) and each font's metrics and glyphs. The bytes open with the key
// of what the atlas was made from (install_gui_fonts); bytes of another key are never taken.
#include <optional>
#include <string>
#include <string_view>

struct ImFontAtlas;

namespace mirefold::ui {

// The built atlas, headed by `key`; none for an atlas that is not built or has no one-byte pixels.
std::optional<std::string> save_gui_atlas(const ImFontAtlas& atlas, std::string_view key);

// Fills the installed but not yet built atlas with what `bytes` hold, when they were saved under
// the same key and with the same fonts: afterwards it is built, as if it had rasterised them now.
// Bytes of another key, or cut short or damaged, leave it as it was and give false.
bool load_gui_atlas(ImFontAtlas& atlas, std::string_view bytes, std::string_view key);

}
