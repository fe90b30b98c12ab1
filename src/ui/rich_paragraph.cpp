/*
 * Turns a paragraph's text and marked runs into a layout job, lays it out as a galley and keeps
 * the result for later frames. rich_text_font_family leads: it builds the job, packs it into a
 * byte key, asks the cache, and only on a miss lays the text out and paints the selection.
 * ParagraphCache::begin_frame has to run once per frame, as it both ages the entries and drops the
 * stale ones.
 */
#include "ui/rich_paragraph.hpp"

#include "ui/font_library.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mirefold::ui {

using document::InlineMarks;
using document::MARK_BOLD;
using document::MARK_CODE;
using document::MARK_ITALIC;
using document::MARK_STRIKETHROUGH;
using document::MARK_SUBSCRIPT;
using document::MARK_SUPERSCRIPT;
using document::MARK_UNDERLINE;
using document::TextRun;
using document::TextUnit;
using document::apply_text_diff;

namespace {

// The family of text with these marks in a paragraph of this style: code and code paragraphs are
// monospace, the rest serif, bold for a bold mark or a bold paragraph.
std::string run_family(const ParagraphStyle& style, InlineMarks marks)
{
    // Tested first, so bold or italic code stays in the plain monospace family.
    if (style.monospace || (marks & MARK_CODE))
        return std::string(FAMILY_MONOSPACE);
    bool bold = style.bold || (marks & MARK_BOLD);
    bool italic = (marks & MARK_ITALIC) != 0;
    if (bold && italic)
        return std::string(FAMILY_SERIF_BOLD_ITALIC);
    if (bold)
        return std::string(FAMILY_SERIF_BOLD);
    return std::string(italic ? FAMILY_SERIF_ITALIC : FAMILY_SERIF);
}

template<class T>
void append_bytes(std::string& key, const T& value)
{
    // Copies the raw bytes, so pass single plain values only: padding inside a struct could make
    // equal values give different keys.
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void append_text(std::string& key, std::string_view text)
{
    // The length goes first so that neighbouring texts cannot run together: "ab" then "c" differs
    // from "a" then "bc".
    append_bytes(key, text.size());
    key.append(text);
}

// Everything the galley depends on, as bytes: equal keys give equal layouts.
std::string cache_key(const LayoutJob& job, const ParagraphInput& input)
{
    std::string key;
    key.reserve(job.text.size() + job.sections.size() * 64 + 32);
    append_text(key, job.text);
    append_bytes(key, job.wrap_width);
    append_bytes(key, job.halign);
    append_bytes(key, job.justify);
    for (auto const& s : job.sections) {
        append_bytes(key, s.byte_start);
        append_bytes(key, s.byte_end);
        append_bytes(key, s.leading_space);
        append_text(key, s.format.family);
        append_bytes(key, s.format.size);
        append_bytes(key, s.format.color);
        append_bytes(key, s.format.valign);
        append_bytes(key, s.format.line_height.value_or(-1.0f));
        append_bytes(key, s.format.letter_spacing);
        append_bytes(key, s.format.background.value_or(0u));
        // 0 is also a possible colour, so the flag tells an unset background from one set to 0.
        append_bytes(key, s.format.background.has_value());
        for (auto const& stroke : { s.format.underline, s.format.strikethrough }) {
            append_bytes(key, stroke.has_value());
            append_bytes(key, stroke ? stroke->width : 0.0f);
            append_bytes(key, stroke ? stroke->color : 0u);
        }
    }
    // The selection is painted into the galley itself, so it has to be part of the key.
    append_bytes(key, input.selection.has_value());
    if (input.selection) {
        append_bytes(key, input.selection->start);
        append_bytes(key, input.selection->end);
        append_bytes(key, input.selection_color);
    }
    return key;
}

}

LayoutJob paragraph_job(const ParagraphInput& input, float wrap_width)
{
    auto const& style = input.style;
    std::vector<TextRun> runs;
    // Unchanged text uses the stored runs as they are, and the pending style plays no part.
    // Changed text has its runs derived from the stored unit; with no stored unit the whole text
    // is compared with an empty one.
    if (input.stored && input.text == input.stored->text)
        runs = input.stored->runs;
    else if (input.stored)
        runs = apply_text_diff(*input.stored, input.text, input.pending);
    else
        runs = apply_text_diff(TextUnit {}, input.text, input.pending);

    Color32 color = input.fade ? scale_color(style.color, FADE_FACTOR) : style.color;
    // Taken from the paragraph's size, not the run's, so small runs ask for the same height: at
    // the defaults 18 * 1.5 = 27, for a superscript too.
    float line_height = style.size * style.line_factor;

    LayoutJob job;
    job.text = std::string(input.text);
    job.wrap_width = wrap_width;
    job.halign = style.align;
    job.justify = style.justify;

    std::size_t at = 0;
    for (auto const& run : runs) {
        if (at >= job.text.size())
            break;
        // Runs longer than the text are cut at its end, which keeps each section inside job.text.
        std::size_t end = std::min<std::size_t>(at + run.len, job.text.size());
        // Skipping an empty run also leaves the first-line indent to the first section that has
        // text.
        if (end == at)
            continue;
        InlineMarks marks = run.style.marks;
        bool code = (marks & MARK_CODE) != 0;
        bool marker = run.style.note_id.has_value();
        bool linked = run.style.link.has_value();

        LayoutSection section;
        section.byte_start = at;
        section.byte_end = end;
        section.leading_space = job.sections.empty() ? style.first_line_indent : 0.0f;
        auto& f = section.format;
        f.family = run_family(style, marks);
        f.size = style.size;
        // The factors combine: from size 18 a script run gets 12.96, inline code 15.84, and code
        // in superscript about 11.4.
        if ((marks & (MARK_SUBSCRIPT | MARK_SUPERSCRIPT)) || marker)
            f.size *= SCRIPT_SCALE;
        if (code && !style.monospace)
            f.size *= INLINE_CODE_SCALE;
        // The accent is taken as given, so fading leaves links and note markers at full strength.
        f.color = linked || marker ? input.accent : color;
        if (linked || (marks & MARK_UNDERLINE))
            f.underline = Stroke { 1.0f, f.color };
        if (marks & MARK_STRIKETHROUGH)
            f.strikethrough = Stroke { 1.0f, f.color };
        if (code && !style.monospace)
            f.background = input.hover_fill;
        // A subscript stays at the bottom like normal text and differs by size only; superscript
        // wins if a run has both marks.
        f.valign = (marks & MARK_SUPERSCRIPT) || marker ? VerticalAlign::Top : VerticalAlign::Bottom;
        f.line_height = line_height;
        job.sections.push_back(std::move(section));
        at = end;
    }
    // Covers text the runs did not reach: runs of 4 and 3 bytes over 10 leave a section from 7 to
    // 10. Empty text gets one empty section, so the job still carries a font and a line height.
    if (at < job.text.size() || job.sections.empty()) {
        LayoutSection rest;
        rest.byte_start = at;
        rest.byte_end = job.text.size();
        rest.leading_space = job.sections.empty() ? style.first_line_indent : 0.0f;
        rest.format.family = run_family(style, 0);
        rest.format.size = style.size;
        rest.format.color = color;
        rest.format.line_height = line_height;
        job.sections.push_back(std::move(rest));
    }
    return job;
}

void ParagraphCache::begin_frame()
{
    // Compared before the counter moves on: an entry last used in frame 5 survives the start of
    // frame 6 and goes at the start of frame 7 if frame 6 did not use it.
    std::erase_if(m_entries, [&](auto const& entry) { return entry.second.used < m_frame; });
    ++m_frame;
}

std::shared_ptr<const Galley> ParagraphCache::find(const std::string& key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    // Without this mark a paragraph still being shown would be dropped as unused.
    it->second.used = m_frame;
    return it->second.galley;
}

void ParagraphCache::store(std::string key, std::shared_ptr<const Galley> galley)
{
    m_entries.insert_or_assign(std::move(key), Entry { std::move(galley), m_frame });
}

std::shared_ptr<const Galley> rich_text_font_family(FontLibrary& fonts, const ParagraphInput& input, float wrap_width, ParagraphCache* cache)
{
    LayoutJob job = paragraph_job(input, wrap_width);
    std::string key;
    if (cache) {
        // The key holds family names, not the fonts behind them, so a new font generation makes
        // the kept galleys stale. This has to come before the lookup.
        if (cache->m_fonts_generation != fonts.generation()) {
            cache->m_entries.clear();
            cache->m_fonts_generation = fonts.generation();
        }
        // Made before the job is moved into layout_text below.
        key = cache_key(job, input);
        if (auto hit = cache->find(key))
            return hit;
        ++cache->layouts;
    }
    auto galley = std::make_shared<Galley>(layout_text(fonts, std::move(job)));
    // Done before the galley is stored and handed out, because from then on it is shared and
    // const.
    if (input.selection)
        paint_selection(*galley, input.selection->start, input.selection->end, input.selection_color);
    if (cache)
        cache->store(std::move(key), galley);
    return galley;
}

}
