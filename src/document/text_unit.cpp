/*
 * Keeps a text and the list of styled runs over it in step, where a run stores only a length and
 * its position is the sum of the lengths before it. Edits cut runs at the range's edges, restyle
 * or replace what lies between, and end in normalize_runs, which merges equal neighbours and pads
 * short coverage. A changed text goes through apply_text_diff, which works out the edit by
 * comparing old and new text. Nothing is stored apart from the unit passed in, so a caller that
 * changes text or runs directly must restore their agreement itself.
 */
#include "document/text_unit.hpp"

#include "core/utf8.hpp"

#include <algorithm>

namespace mirefold::document {

namespace {

// Rounding up to a character boundary leaves only a position already on one unmoved, so equality
// is the test.
bool is_boundary(std::string_view text, std::size_t pos)
{
    return core::ceil_char_boundary(text, pos) == pos;
}

// Cuts the runs at `offset`, keeping the parts before it (or, with `keep_after`, the parts after).
std::vector<TextRun> runs_before(const std::vector<TextRun>& runs, std::size_t offset)
{
    std::vector<TextRun> out;
    std::size_t start = 0;
    for (auto const& run : runs) {
        if (start >= offset)
            break;
        std::size_t end = start + run.len;
        out.push_back({ run.style, std::min(end, offset) - start });
        start = end;
    }
    return out;
}

// Mirror of runs_before: a run that straddles the offset keeps only its tail. Runs of 4 and 6
// bytes cut at 7 give 4 and 3 before, and 3 after.
std::vector<TextRun> runs_after(const std::vector<TextRun>& runs, std::size_t offset)
{
    std::vector<TextRun> out;
    std::size_t start = 0;
    for (auto const& run : runs) {
        std::size_t end = start + run.len;
        if (end > offset)
            out.push_back({ run.style, end - std::max(start, offset) });
        start = end;
    }
    return out;
}

// Splitting at both ends first means that no run straddles an edge, so whole runs can be tested
// for containment. Marking bytes 1 to 3 of a single 5-byte run makes runs of 1, 2 and 2, and only
// the middle one changes. Note markers are passed over, so they never gain a mark or a link here.
// The closing normalisation removes cuts that turned out to be needless.
template<class Change>
void change_runs_inside(TextUnit& unit, std::size_t start, std::size_t end, Change change)
{
    split_run_at(unit, start);
    split_run_at(unit, end);
    std::size_t run_start = 0;
    for (auto& run : unit.runs) {
        std::size_t run_end = run_start + run.len;
        if (run_start >= start && run_end <= end && !run.style.note_id)
            change(run.style);
        run_start = run_end;
    }
    normalize_runs(unit);
}

}

bool same_style(const TextStyle& a, const TextStyle& b)
{
    return a.marks == b.marks && a.link == b.link && !a.note_id && !b.note_id;
}

bool identical_style(const TextStyle& a, const TextStyle& b)
{
    return a.marks == b.marks && a.link == b.link && a.note_id == b.note_id;
}

TextUnit new_text_unit(std::string text, const TextStyle& style)
{
    TextUnit unit;
    // The length is read before the text is moved away on the next line. Empty text gives a
    // zero-length run, which normalisation drops, so an empty unit has no runs.
    unit.runs.push_back({ style, text.size() });
    unit.text = std::move(text);
    normalize_runs(unit);
    return unit;
}

TextUnit plain_text_unit(std::string text)
{
    return new_text_unit(std::move(text), TextStyle {});
}

// The new run begins where the existing runs end, so those must already cover the whole text or
// the style lands too early. Equal neighbours stay separate until normalize_runs is called, which
// keeps repeated appends cheap.
void push_styled_text(TextUnit& unit, std::string_view text, const TextStyle& style)
{
    if (text.empty())
        return;
    unit.text.append(text);
    unit.runs.push_back({ style, text.size() });
}

void normalize_runs(TextUnit& unit)
{
    std::vector<TextRun> kept;
    std::size_t covered = 0;
    for (auto& run : unit.runs) {
        if (run.len == 0)
            continue;
        covered += run.len;
        if (!kept.empty() && same_style(kept.back().style, run.style))
            kept.back().len += run.len;
        else
            kept.push_back(std::move(run));
    }
    // Text beyond the last run counts as plain. With 10 bytes of text and runs covering 7, a plain
    // run of 3 is added, or a plain last run grows by 3. Runs that reach past the text are not
    // shortened here.
    if (covered < unit.text.size()) {
        std::size_t rest = unit.text.size() - covered;
        if (!kept.empty() && same_style(kept.back().style, TextStyle {}))
            kept.back().len += rest;
        else
            kept.push_back({ TextStyle {}, rest });
    }
    unit.runs = std::move(kept);
}

void split_run_at(TextUnit& unit, std::size_t offset)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < unit.runs.size(); ++i) {
        std::size_t end = start + unit.runs[i].len;
        // Strict comparisons make a cut on an existing edge, or past the last run, do nothing, so
        // no empty run is created. The tail copies the style before the insertion shifts the
        // vector.
        if (offset > start && offset < end) {
            TextRun tail { unit.runs[i].style, end - offset };
            unit.runs[i].len = offset - start;
            unit.runs.insert(unit.runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
        start = end;
    }
}

// Gives the style that text typed at the offset should take. The run ending at or containing the
// offset wins over the one starting there, so typing after a bold word stays bold; at offset 0 the
// first run is used.
TextStyle find_run_at(const std::vector<TextRun>& runs, std::size_t offset)
{
    const TextRun* left = nullptr;
    const TextRun* right = nullptr;
    std::size_t start = 0;
    for (auto const& run : runs) {
        std::size_t end = start + run.len;
        if (!left && start < offset && end >= offset)
            left = &run;
        if (!right && start <= offset && end > offset)
            right = &run;
        start = end;
    }
    const TextRun* chosen = left ? left : right;
    if (!chosen)
        return {};
    TextStyle style;
    style.marks = chosen->style.marks;
    // A link carries over only when the text on both sides has the same one, so typing at a link's
    // edge does not extend it. The note id is never copied, since typed text is not a marker.
    if (right && chosen->style.link && right->style.link == chosen->style.link)
        style.link = chosen->style.link;
    return style;
}

bool range_has_mark(const TextUnit& unit, std::size_t start, std::size_t end, InlineMarks mark)
{
    // A caret on the seam between two runs overlaps neither, and the loop below would then answer
    // true. The style that typing would take there is asked instead.
    if (start == end)
        return (find_run_at(unit.runs, start).marks & mark) != 0;
    std::size_t run_start = 0;
    for (auto const& run : unit.runs) {
        std::size_t run_end = run_start + run.len;
        if (run_start < end && start < run_end && !(run.style.marks & mark))
            return false;
        run_start = run_end;
    }
    return true;
}

bool range_text_has_mark(const TextUnit& unit, std::size_t start, std::size_t end, InlineMarks mark)
{
    if (start == end)
        return range_has_mark(unit, start, end, mark);
    bool text_overlaps = false;
    std::size_t run_start = 0;
    for (auto const& run : unit.runs) {
        std::size_t run_end = run_start + run.len;
        if (run_start < end && start < run_end && !run.style.note_id) {
            text_overlaps = true;
            if (!(run.style.marks & mark))
                return false;
        }
        run_start = run_end;
    }
    return text_overlaps || range_has_mark(unit, start, end, mark);
}

bool holds_note_marker(const TextUnit& unit)
{
    return std::ranges::any_of(unit.runs, [](const TextRun& run) { return run.style.note_id.has_value(); });
}

void set_mark_in_range(TextUnit& unit, std::size_t start, std::size_t end, InlineMarks mark, bool on)
{
    if (start >= end)
        return;
    change_runs_inside(unit, start, end, [&](TextStyle& style) {
        if (!on) {
            style.marks = static_cast<InlineMarks>(style.marks & ~mark);
            return;
        }
        // Subscript and superscript exclude each other. Adding subscript to bold superscript takes
        // the bits from 65 to 1, then to 33.
        if (mark == MARK_SUBSCRIPT)
            style.marks = static_cast<InlineMarks>(style.marks & ~MARK_SUPERSCRIPT);
        if (mark == MARK_SUPERSCRIPT)
            style.marks = static_cast<InlineMarks>(style.marks & ~MARK_SUBSCRIPT);
        style.marks = static_cast<InlineMarks>(style.marks | mark);
    });
}

void set_link_in_range(TextUnit& unit, std::size_t start, std::size_t end, const std::optional<InlineLink>& link)
{
    if (start >= end)
        return;
    change_runs_inside(unit, start, end, [&](TextStyle& style) { style.link = link; });
}

namespace {

// Whether the edit from `old_text` to `new_text` can be one insertion ending at `caret` or one
// deletion starting there; the changed bytes are then [from, caret) of the new text and
// [from, old_end) of the old.
std::optional<std::pair<std::size_t, std::size_t>> edit_at_caret(std::string_view old_text, std::string_view new_text, std::size_t caret)
{
    if (caret > new_text.size())
        return std::nullopt;
    // For an insertion the caret stands after the added bytes, so they begin at caret minus their
    // count. For "biscuits" becoming "bbiscuits" with the caret at 1, `from` is 0, and the rest,
    // "biscuits", matches the old text from 0.
    if (new_text.size() > old_text.size()) {
        std::size_t added = new_text.size() - old_text.size();
        if (caret < added)
            return std::nullopt;
        std::size_t from = caret - added;
        if (new_text.substr(0, from) == old_text.substr(0, from) && new_text.substr(caret) == old_text.substr(from))
            return std::pair { from, from };
        return std::nullopt;
    }
    std::size_t removed = old_text.size() - new_text.size();
    if (new_text.substr(0, caret) == old_text.substr(0, caret) && new_text.substr(caret) == old_text.substr(caret + removed))
        return std::pair { caret, caret + removed };
    return std::nullopt;
}

}

std::vector<TextRun> apply_text_diff(const TextUnit& unit, std::string_view new_text, const std::optional<TextStyle>& style,
    std::optional<std::size_t> caret)
{
    std::string_view old_text = unit.text;
    if (old_text == new_text)
        return unit.runs;
    std::size_t limit = std::min(old_text.size(), new_text.size());
    std::size_t prefix = 0;
    while (prefix < limit && old_text[prefix] == new_text[prefix])
        ++prefix;
    // Bytes can agree in the middle of a character: é and è share their first byte. Stepping back
    // to a boundary in both texts keeps a run from ending inside a character; the suffix needs the
    // same care for shared last bytes.
    while (prefix > 0 && !(is_boundary(old_text, prefix) && is_boundary(new_text, prefix)))
        --prefix;
    std::size_t suffix = 0;
    // The suffix may use only what the prefix left, or the two would overlap on repeated letters.
    // From "aa" to "aaa" the prefix takes 2, the suffix 0, and the middle is 1 byte.
    std::size_t suffix_limit = limit - prefix;
    while (suffix < suffix_limit && old_text[old_text.size() - 1 - suffix] == new_text[new_text.size() - 1 - suffix])
        ++suffix;
    while (suffix > 0 && !(is_boundary(old_text, old_text.size() - suffix) && is_boundary(new_text, new_text.size() - suffix)))
        --suffix;
    // The common prefix runs as far as it can; an edit that ends at a caret before that says it was
    // made earlier, among equal characters.
    std::size_t added = new_text.size() > old_text.size() ? new_text.size() - old_text.size() : 0;
    if (caret && old_text.size() != new_text.size() && *caret >= added && *caret - added < prefix) {
        if (auto at = edit_at_caret(old_text, new_text, *caret); at && is_boundary(old_text, at->first) && is_boundary(old_text, at->second)) {
            prefix = at->first;
            suffix = old_text.size() - at->second;
        }
    }

    // An explicit style, such as one chosen before typing, wins over the surroundings.
    TextStyle inserted = style ? *style : find_run_at(unit.runs, prefix);
    TextUnit result;
    result.text = std::string(new_text);
    result.runs = runs_before(unit.runs, prefix);
    std::size_t middle = new_text.size() - prefix - suffix;
    if (middle > 0)
        result.runs.push_back({ inserted, middle });
    for (auto& run : runs_after(unit.runs, old_text.size() - suffix))
        result.runs.push_back(std::move(run));
    normalize_runs(result);
    return result.runs;
}

void replace_unit_text(TextUnit& unit, std::string new_text, const std::optional<TextStyle>& style, std::optional<std::size_t> caret)
{
    // The diff reads the old text, so the runs must be worked out before the text is replaced.
    unit.runs = apply_text_diff(unit, new_text, style, caret);
    unit.text = std::move(new_text);
}

TextUnit split_unit_at(TextUnit& unit, std::size_t offset)
{
    split_run_at(unit, offset);
    TextUnit rest;
    // The tail's text and runs are copied out before the unit is shortened. An offset past the end
    // is clamped and leaves the new unit empty.
    rest.text = unit.text.substr(std::min(offset, unit.text.size()));
    rest.runs = runs_after(unit.runs, offset);
    unit.runs = runs_before(unit.runs, offset);
    unit.text.resize(std::min(offset, unit.text.size()));
    normalize_runs(unit);
    normalize_runs(rest);
    return rest;
}

void append_unit(TextUnit& unit, const TextUnit& other)
{
    // Runs of `unit` may fall short of its text; pad them so `other`'s runs start where its text does.
    normalize_runs(unit);
    unit.text += other.text;
    unit.runs.insert(unit.runs.end(), other.runs.begin(), other.runs.end());
    normalize_runs(unit);
}

// A carriage return without a line feed after it is kept, unlike in normalize_line_endings:
// "a\r\nb\rc" loses only its first one.
std::string crlf_to_lf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

// CR LF and a lone CR both become one line feed before the cut. "a\r\n\r\nb" gives "a", "", "b"
// with `every_line`, and "a", "b" without. The result always has at least one piece; a leading or
// trailing line break leaves an empty piece at that end.
std::vector<std::string> normalize_line_endings(std::string_view text, bool every_line)
{
    std::string unified;
    unified.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            unified.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            unified.push_back(text[i]);
        }
    }
    std::vector<std::string> pieces;
    std::string current;
    for (std::size_t i = 0; i < unified.size(); ++i) {
        if (unified[i] != '\n') {
            current.push_back(unified[i]);
            continue;
        }
        pieces.push_back(std::move(current));
        current.clear();
        if (!every_line)
            while (i + 1 < unified.size() && unified[i + 1] == '\n')
                ++i;
    }
    pieces.push_back(std::move(current));
    return pieces;
}

}
