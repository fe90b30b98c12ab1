#pragma once

// Paragraphs of styled text laid out for the editor, and the cache that keeps them between frames.

#include "ui/text_layout.hpp"
#include "document/text_unit.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mirefold::ui {

class FontLibrary;

struct ParagraphStyle {
    float size = 18.0f;
    float line_factor = 1.5f;
    Color32 color = rgba(0, 0, 0);
    float first_line_indent = 0.0f;
    HorizontalAlign align = HorizontalAlign::Left;
    bool justify = false;
    // The whole paragraph is bold (a heading) or monospace (code).
    bool bold = false;
    bool monospace = false;
};

struct CharRange {
    std::size_t start = 0;
    std::size_t end = 0;
};

struct ParagraphInput {
    const document::TextUnit* stored = nullptr;
    // The text currently in the text field; may differ from the stored text while typing.
    std::string_view text;
    std::optional<document::TextStyle> pending;
    ParagraphStyle style;
    Color32 accent = 0;
    Color32 hover_fill = 0;
    bool fade = false;
    std::optional<CharRange> selection;
    Color32 selection_color = 0;
};

inline constexpr float SCRIPT_SCALE = 0.72f;
inline constexpr float INLINE_CODE_SCALE = 0.88f;
inline constexpr float FADE_FACTOR = 0.35f;

// The formatted sections of a paragraph: one per run, in the families and sizes its marks ask for.
LayoutJob paragraph_job(const ParagraphInput& input, float wrap_width);

// Laid-out paragraphs kept between frames, keyed by everything that shapes them, so an unchanged
// paragraph is not laid out again. Entries not used during a frame are dropped at the next.
class ParagraphCache {
public:
    void begin_frame();
    std::shared_ptr<const Galley> find(const std::string& key);
    void store(std::string key, std::shared_ptr<const Galley> galley);
    std::size_t size() const { return m_entries.size(); }
    std::size_t layouts = 0;

private:
    struct Entry {
        std::shared_ptr<const Galley> galley;
        std::uint64_t used = 0;
    };
    std::unordered_map<std::string, Entry> m_entries;
    std::uint64_t m_frame = 1;
    std::uint64_t m_fonts_generation = 0;
    friend std::shared_ptr<const Galley> rich_text_font_family(FontLibrary&, const ParagraphInput&, float, ParagraphCache*);
};

// The editor's paragraph layouter: the paragraph's marked runs as laid-out text at a wrap width,
// with the selection painted in when given.
std::shared_ptr<const Galley> rich_text_font_family(FontLibrary& fonts, const ParagraphInput& input, float wrap_width, ParagraphCache* cache = nullptr);

}
