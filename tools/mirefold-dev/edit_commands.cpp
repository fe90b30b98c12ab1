/*
 * Runs a script of editor commands against one document of a project and prints the resulting
 * blocks, caret and refusals as JSON; the project file itself is not written. Each script line
 * goes to a ScriptRunner, which looks up the first word in a command table and lets the handler
 * read its arguments from a LineReader. The handlers share one document and one session. There,
 * focus, anchor and caret describe a selection inside one unit, and a cross selection, when set,
 * is what the typing commands act on instead. A faulty line throws and ends the run, whereas a
 * refused edit only adds a notice and the script goes on.
 */
#include "registry.hpp"

#include "core/block_html.hpp"
#include "core/json_parse.hpp"
#include "core/json_text.hpp"
#include "core/json_write.hpp"
#include "editor/block_format.hpp"
#include "document/convert.hpp"
#include "editor/editor_events.hpp"
#include "editor/marks.hpp"
#include "editor/edits.hpp"
#include "editor/session.hpp"
#include "editor/structure.hpp"
#include "editor/tables.hpp"

#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace mirefold;
using document::EditorDocument;
using editor::UnitPoint;
using document::UnitRef;

// Serves as the registered help and, behind "usage: mirefold-dev ", as the answer to a wrong
// argument count, so it has to begin with the command name and its arguments.
constexpr const char* EDIT_USAGE = R"(edit FILE DOC_ID [SCRIPT]
      Opens document DOC_ID of project FILE in the editor, applies the script (a file, or - for
      standard input) and prints {"blocks": the document's blocks as stored, "caret": {"block",
      "unit", "offset"} or null, "notices": sentences of refused edits, when there are any}.
      Script: one command a line; blank lines and lines starting with # are skipped. A unit is
      BLOCK.UNIT (indexes from 0), offsets count characters, TEXT is a JSON string ("a\nb").
        caret B.U C            collapsed caret
        select B.U A C         selection in one unit from anchor A to caret C
        select B.U C B.U C     selection across units between the two points, in either order
        select-all             Ctrl+A
        type TEXT | paste TEXT | paste-plain TEXT
        enter | shift-enter | backspace | delete | tab | shift-tab | indent | outdent
        mark bold|italic|underline|strikethrough|code|subscript|superscript
        link TEXT | unlink
        format paragraph|h1..h6|bulleted|numbered|quote|code
        divider
        table insert|add-row|add-column|delete-row|delete-column|delete
        move B.U C             caret move request
        replace B.U A C TEXT   spelling replacement of characters A to C)";

// Not derived from std::exception, so only a handler naming this type catches it; edit does so
// around each line and adds the line number.
struct ScriptError {
    std::string text;
};

// Reads the words of one script line: bare words and JSON strings.
class LineReader {
public:
    // Keeps a view, not a copy, so the string behind the line must outlive the reader.
    explicit LineReader(std::string_view line)
        : m_line(line)
    {
    }

    // Never returns an empty word: running out of line throws, so handlers can ask for their
    // arguments without checking that there are any left.
    std::string word()
    {
        skip_space();
        std::size_t start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos] != ' ' && m_line[m_pos] != '\t')
            ++m_pos;
        if (start == m_pos)
            throw ScriptError { "a word is missing" };
        return std::string(m_line.substr(start, m_pos - start));
    }

    // The word must be digits from end to end. "12x" stops at the x and is refused, as are "-1",
    // because the target is unsigned, and a value too large for size_t.
    std::size_t number()
    {
        std::string text = word();
        std::size_t value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            throw ScriptError { "not a number: " + text };
        return value;
    }

    // Splits at the first dot, so "3.0" is block 3, unit 0. Both halves must be used up: "3." has
    // no second number and "1.2.3" leaves ".3" over, so both are refused. Whether the document has
    // such a unit is a separate question, answered by require_unit.
    UnitRef unit()
    {
        std::string text = word();
        std::size_t dot = text.find('.');
        if (dot == std::string::npos)
            throw ScriptError { "a unit is BLOCK.UNIT: " + text };
        UnitRef ref;
        auto [end1, ec1] = std::from_chars(text.data(), text.data() + dot, ref.block);
        auto [end2, ec2] = std::from_chars(text.data() + dot + 1, text.data() + text.size(), ref.unit);
        if (ec1 != std::errc() || ec2 != std::errc() || end1 != text.data() + dot || end2 != text.data() + text.size())
            throw ScriptError { "a unit is BLOCK.UNIT: " + text };
        return ref;
    }

    // Hands the whole rest of the line to the parser as one value, so a text can only be the last
    // argument of a command. Spaces inside the quotes survive, unlike in word().
    std::string text()
    {
        skip_space();
        auto parsed = core::parse_json_with_depth_limit(m_line.substr(m_pos), 1);
        if (!parsed || !parsed->is_string())
            throw ScriptError { "a JSON string is expected" };
        // Marks the line as used up, so that done() holds after a text argument.
        m_pos = m_line.size();
        return parsed->get<std::string>();
    }

    // Skips blanks first, so spaces at the end of a line do not count as extra words.
    bool done()
    {
        skip_space();
        return m_pos == m_line.size();
    }

private:
    void skip_space()
    {
        while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t'))
            ++m_pos;
    }

    std::string_view m_line;
    std::size_t m_pos = 0;
};

// The keys a text unit widget and the editor frame turn into edits, as far as a script needs them.
class ScriptRunner {
public:
    // Keeps references, so the document and the session must outlive the runner. Edits are made in
    // place, and the caller reads the outcome from its own two objects.
    ScriptRunner(EditorDocument& document, editor::Session& session)
        : m_document(document)
        , m_session(session)
    {
    }

    void run(std::string_view line)
    {
        // Repeated before each line because the edit on the line before may have changed the end
        // of the document.
        document::ensure_trailing_text_block(m_document);
        LineReader reader(line);
        std::string command = reader.word();
        auto found = commands().find(command);
        if (found == commands().end())
            throw ScriptError { "unknown command: " + command };
        // Extra words show only after the handler has read its share, by which time the edit has
        // been made. That does no harm to the output, as the error ends the run before anything is
        // printed.
        found->second(*this, reader);
        if (!reader.done())
            throw ScriptError { "too many words" };
    }

    // Collected over the whole script in the order of the refusals.
    std::vector<std::string> notices;

private:
    using Command = std::function<void(ScriptRunner&, LineReader&)>;

    // A member, so that the handlers in the table may call the private methods. It is defined
    // further down, after the name lookups that the handlers use.
    static const std::map<std::string, Command, std::less<>>& commands();

    EditorDocument& doc() { return m_document; }
    editor::Session& session() { return m_session; }

    // Null without a focus and also when the focus names a unit that is no longer there, as can
    // happen after an edit removed blocks. Callers take null as nothing to do.
    document::EditorBlock* focused_block()
    {
        if (!m_session.focus || !document::unit_exists(m_document, *m_session.focus))
            return nullptr;
        return &m_document.blocks[m_session.focus->block];
    }

    // The unit index needs no test of its own because focused_block has checked the whole
    // reference. The pointer leads into the document's vectors, so it must not be kept across an
    // edit that adds or removes blocks or units.
    document::TextUnit* focused_unit()
    {
        auto* block = focused_block();
        return block ? &block->units[m_session.focus->unit] : nullptr;
    }

    void require_unit(UnitRef ref)
    {
        if (!document::unit_exists(m_document, ref))
            throw ScriptError { "no unit " + std::to_string(ref.block) + "." + std::to_string(ref.unit) };
    }

    // Sets a selection inside one unit, which ends any selection across units. Equal offsets make
    // a collapsed caret.
    void caret(UnitRef ref, std::size_t anchor, std::size_t caret_at)
    {
        require_unit(ref);
        m_session.cross_selection.reset();
        // A style waiting for the next typed text survives only while the caret stays collapsed in
        // the unit it was set for. After "mark bold" at a caret, "caret 0.0 5" in that same unit
        // keeps it, while "select 0.0 2 5" drops it.
        if (m_session.pending_style && !(m_session.pending_style->unit == ref && anchor == caret_at))
            m_session.pending_style.reset();
        m_session.focus = ref;
        m_session.anchor = core::CharIndex { anchor };
        m_session.caret = core::CharIndex { caret_at };
    }

    void cross(UnitPoint from, UnitPoint to)
    {
        // Both ends are checked before anything in the session changes.
        require_unit(from.unit);
        require_unit(to.unit);
        // Has to come before the assignment below, because caret() clears the cross selection. The
        // focus stays in the unit where the selection began, even if that is the later one.
        caret(from.unit, core::to_size(from.char_offset), core::to_size(from.char_offset));
        // The edits expect the start point first, so a backwards pair is ordered as a drag would be.
        m_session.cross_selection = editor::drag_selection(from, to);
    }

    void select_all()
    {
        if (!m_session.focus)
            throw ScriptError { "select-all needs a caret" };
        // The first and last blocks that hold units; a block without units can carry neither end
        // of the selection.
        std::optional<std::size_t> first;
        std::optional<std::size_t> last;
        for (std::size_t i = 0; i < m_document.blocks.size(); ++i)
            if (!m_document.blocks[i].units.empty()) {
                if (!first)
                    first = i;
                last = i;
            }
        // A single unit in the whole document is selected as an ordinary range from 0 to its
        // length, without a cross selection. With no unit at all, focused_unit gives null and
        // nothing changes.
        if (!first || (*first == *last && m_document.blocks[*first].units.size() == 1)) {
            if (auto* unit = focused_unit())
                caret(*m_session.focus, 0, document::char_count(unit->text));
            return;
        }
        const document::EditorBlock& end_block = m_document.blocks[*last];
        std::size_t end_unit = end_block.units.size() - 1;
        // Runs from offset 0 of the first unit to the end of the last one. If blocks 1 and 3 hold
        // units and block 3 has two, it goes from 1.0 at 0 to 3.1 at that unit's length.
        m_session.cross_selection = editor::CrossSelection { *m_session.focus, { { *first, 0 }, core::CharIndex {} },
            { { *last, end_unit }, core::CharIndex { document::char_count(end_block.units[end_unit].text) } } };
        // The focused unit also gets its full range as its own selection, and the focus does not
        // move.
        if (auto* unit = focused_unit()) {
            m_session.caret = core::CharIndex { document::char_count(unit->text) };
            m_session.anchor = core::CharIndex {};
        }
    }

    bool in_code() const
    {
        return m_session.focus && m_session.focus->block < m_document.blocks.size()
            && m_document.blocks[m_session.focus->block].kind == document::BlockKind::Code;
    }

    // Replaces the focused unit's selection with text, as the unit's own text field does.
    void replace_selection(std::string_view text)
    {
        auto* unit = focused_unit();
        if (!unit)
            return;
        // A selection made backwards has its caret before its anchor, so the two are sorted first.
        std::size_t from = core::to_size(std::min(m_session.caret, m_session.anchor));
        std::size_t to = core::to_size(std::max(m_session.caret, m_session.anchor));
        // The session counts characters while the string is cut by bytes. In the UTF-8 text "né!",
        // the selection from 1 to 2 covers bytes 1 to 3, and cutting at the character offsets
        // would split the é.
        std::size_t byte_from = document::char_to_byte_offset(unit->text, from);
        std::size_t byte_to = document::char_to_byte_offset(unit->text, to);
        // Nothing to insert and nothing to remove leaves the block as it is, with its source kept
        // and no edit recorded.
        if (text.empty() && byte_from == byte_to)
            return;
        std::string changed = unit->text.substr(0, byte_from);
        changed += text;
        changed += unit->text.substr(byte_to);
        std::optional<document::TextStyle> style;
        // A style set for another unit is ignored, and the text then goes in with no style asked
        // for.
        if (m_session.pending_style && m_session.pending_style->unit == *m_session.focus)
            style = m_session.pending_style->style;
        document::replace_unit_text(*unit, std::move(changed), style);
        // The source belongs to the text before this change, so it is dropped rather than left
        // beside text it does not match.
        focused_block()->source.reset();
        // The caret ends behind the inserted text: replacing characters 3 to 6 with "ab" puts it
        // at 5.
        core::CharIndex caret_at { from + document::char_count(text) };
        UnitRef focus = *m_session.focus;
        editor::place_caret(m_session, focus.block, focus.unit, caret_at, caret_at);
        document::record_block_edit(m_document);
    }

    // Needs a cross selection. Returns a copy, because callers delete the selection next and then
    // insert or split at this point, which lies before all the removed text.
    UnitPoint cross_start() const { return m_session.cross_selection->start; }

    // As the window refuses it: an edit that would leave a paragraph longer than the project can
    // store is taken back, with its sentence. It may change the selection's blocks (or the focused
    // one) with `added` more bytes of text; a join reports its own refusal.
    template<class Edit>
    void within_store_limit(std::size_t added, Edit edit)
    {
        // Without a selection or a focus the range stays at block 0.
        std::size_t first = 0;
        std::size_t last = 0;
        if (m_session.cross_selection) {
            first = m_session.cross_selection->start.unit.block;
            last = m_session.cross_selection->end.unit.block;
        } else if (m_session.focus) {
            first = last = m_session.focus->block;
        }
        // Must be built before the edit runs, as keep() judges the document afterwards and has to
        // be able to take the edit back.
        editor::StoreLimitGuard guard(m_document, m_session, first, last, document::added_html_bound(added, 2));
        std::optional<std::string_view> refused = edit();
        // When the edit is not kept, the reason it gave itself is reported in preference to the
        // general sentence.
        if (!guard.keep(m_document, m_session, refused.has_value()))
            notices.emplace_back(refused.value_or(document::EDIT_TOO_LONG));
    }

    // As the window refuses it: a paste that would give a paragraph the project cannot store.
    bool paste_fits(const std::string& text, bool plain) const
    {
        if (m_session.cross_selection)
            return editor::paste_fits_store(m_document, m_session.cross_selection->start, m_session.cross_selection->end, text, plain);
        // Without a focus there is nothing to measure. Answering true lets paste() go on and
        // return without changing anything.
        if (!m_session.focus)
            return true;
        core::CharIndex from = std::min(m_session.caret, m_session.anchor);
        core::CharIndex to = std::max(m_session.caret, m_session.anchor);
        return editor::paste_fits_store(m_document, { *m_session.focus, from }, { *m_session.focus, to }, text, plain);
    }

    void type(std::string_view text)
    {
        // The limit is counted in bytes, so this is the size of the text and not its number of
        // characters.
        within_store_limit(text.size(), [&]() -> std::optional<std::string_view> {
            if (m_session.cross_selection) {
                UnitPoint start = cross_start();
                editor::delete_cross_selection(m_document, m_session, *m_session.cross_selection);
                editor::insert_text_at(m_document, m_session, start, text);
                return std::nullopt;
            }
            replace_selection(text);
            return std::nullopt;
        });
    }

    // Splits the block at the caret, except in code, where a line break is inserted instead. With
    // a selection across units, its text is removed first.
    void enter()
    {
        if (m_session.cross_selection) {
            // The one byte allows for the line break that a code block receives.
            within_store_limit(1, [&] {
                UnitPoint start = cross_start();
                editor::delete_cross_selection(m_document, m_session, *m_session.cross_selection);
                if (m_document.blocks[start.unit.block].kind == document::BlockKind::Code) {
                    editor::insert_text_at(m_document, m_session, start, "\n");
                    // Spelled out because the returns of a lambda with a deduced type must agree;
                    // std::nullopt is a type of its own and would not compile here.
                    return std::optional<std::string_view>();
                }
                return editor::restructure_blocks(m_document, m_session, editor::Split { core::to_size(start.char_offset), start.unit.block, start.unit.unit });
            });
            return;
        }
        if (!focused_unit())
            return;
        // type() brings the store limit check with it, and it replaces the selected text with the
        // line break.
        if (in_code()) {
            type("\n");
            return;
        }
        // As the unit's widget does: the split goes at the selection's start and keeps the selected text.
        UnitRef focus = *m_session.focus;
        std::size_t at = core::to_size(std::min(m_session.caret, m_session.anchor));
        // A split adds no text, so it runs without the store limit guard.
        notice(editor::restructure_blocks(m_document, m_session, editor::Split { at, focus.block, focus.unit }));
    }

    // Tries the cases in a fixed order: a selection across units, a selection inside the unit, a
    // join at the edge of the unit, and last a single character. The later cases rely on the
    // earlier ones having returned.
    void erase(bool forward)
    {
        if (m_session.cross_selection) {
            within_store_limit(0, [&] {
                editor::delete_cross_selection(m_document, m_session, *m_session.cross_selection);
                return std::optional<std::string_view>();
            });
            return;
        }
        auto* unit = focused_unit();
        if (!unit)
            return;
        if (m_session.caret != m_session.anchor) {
            replace_selection("");
            return;
        }
        UnitRef focus = *m_session.focus;
        std::size_t at = core::to_size(m_session.caret);
        std::size_t count = document::char_count(unit->text);
        // There is no character before offset 0, so backspace there asks for a join with what
        // precedes the unit.
        if (!forward && at == 0) {
            notice(editor::restructure_blocks(m_document, m_session, editor::JoinBackward { focus.block, focus.unit }));
            return;
        }
        // Delete at the end of the text, or at an offset beyond it, asks for a join with what
        // follows.
        if (forward && at >= count) {
            notice(editor::restructure_blocks(m_document, m_session, editor::JoinForward { focus.block, focus.unit }));
            return;
        }
        // Selects one character and removes it as a selection. With the caret at 4, backspace sets
        // the anchor to 3 and the caret ends at 3; delete sets it to 5 and the caret stays at 4.
        // The subtraction cannot wrap, because offset 0 has returned above.
        m_session.anchor = core::CharIndex { forward ? at + 1 : at - 1 };
        replace_selection("");
    }

    void paste(const std::string& text, bool plain)
    {
        // Tested before the selection is touched, so a refused paste leaves both the text and the
        // selection as they were.
        if (!paste_fits(text, plain)) {
            notices.emplace_back(document::PASTE_TOO_LONG);
            return;
        }
        // The text is kept in two forms: the pieces go to PasteLines, while the whole text is
        // inserted as it stands into a code block, or when there are fewer than two pieces.
        std::vector<std::string> pieces = document::normalize_line_endings(text, plain);
        std::string unified = document::crlf_to_lf(text);
        if (m_session.cross_selection) {
            within_store_limit(text.size(), [&] {
                UnitPoint start = cross_start();
                editor::delete_cross_selection(m_document, m_session, *m_session.cross_selection);
                if (m_document.blocks[start.unit.block].kind == document::BlockKind::Code || pieces.size() < 2) {
                    editor::insert_text_at(m_document, m_session, start, unified);
                    return std::optional<std::string_view>();
                }
                // Both offsets are the start point, an empty range, because the selected text has
                // already been deleted.
                return editor::restructure_blocks(m_document, m_session,
                    editor::PasteLines { start.unit.block, start.unit.unit, core::to_size(start.char_offset), core::to_size(start.char_offset), std::move(pieces) });
            });
            return;
        }
        if (!focused_unit())
            return;
        if (in_code() || pieces.size() < 2) {
            replace_selection(unified);
            return;
        }
        UnitRef focus = *m_session.focus;
        // Here the selection is still in place, so its two ends go along for the pieces to
        // replace, in the order anchor then caret and not sorted.
        notice(editor::restructure_blocks(m_document, m_session,
            editor::PasteLines { focus.block, focus.unit, core::to_size(m_session.anchor), core::to_size(m_session.caret), std::move(pieces) }));
    }

    void tab(bool forward)
    {
        auto* block = focused_block();
        // Inside a table the key moves between cells, but only without a selection across units;
        // with one, it changes the indent as it does elsewhere.
        if (!m_session.cross_selection && block && block->kind == document::BlockKind::Table) {
            editor::restructure_blocks(m_document, m_session, editor::StepCell { forward, m_session.focus->block, m_session.focus->unit });
            return;
        }
        editor::indent_paragraphs(m_document, m_session, forward);
    }

    // An edit that returns no sentence was not refused, so nothing is noted.
    void notice(std::optional<std::string_view> sentence)
    {
        if (sentence)
            notices.emplace_back(*sentence);
    }

    // The table functions return a bool and no sentence, so false is given this one fixed notice.
    void table_command(bool changed)
    {
        if (!changed)
            notices.emplace_back(editor::TABLE_NEEDS_CARET);
    }

    EditorDocument& m_document;
    editor::Session& m_session;
};

// The accepted names are the ones listed in EDIT_USAGE, so a new mark has to be added in both
// places.
document::InlineMarks mark_named(const std::string& name)
{
    static const std::map<std::string, document::InlineMarks, std::less<>> marks = {
        { "bold", document::MARK_BOLD },
        { "italic", document::MARK_ITALIC },
        { "underline", document::MARK_UNDERLINE },
        { "strikethrough", document::MARK_STRIKETHROUGH },
        { "code", document::MARK_CODE },
        { "subscript", document::MARK_SUBSCRIPT },
        { "superscript", document::MARK_SUPERSCRIPT },
    };
    auto found = marks.find(name);
    if (found == marks.end())
        throw ScriptError { "unknown mark: " + name };
    return found->second;
}

// Returns the format with its heading level, which is 0 for everything but headings.
std::pair<editor::BlockFormat, std::uint8_t> format_named(const std::string& name)
{
    using editor::BlockFormat;
    // Exactly two characters are required: "h3" gives '3' - '0', level 3, while "h7" and "h10"
    // fall through to the table and are refused as unknown.
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return { BlockFormat::Heading, static_cast<std::uint8_t>(name[1] - '0') };
    static const std::map<std::string, BlockFormat, std::less<>> formats = {
        { "paragraph", BlockFormat::Paragraph },
        { "bulleted", BlockFormat::BulletedList },
        { "numbered", BlockFormat::NumberedList },
        { "quote", BlockFormat::Quote },
        { "code", BlockFormat::CodeBlock },
    };
    auto found = formats.find(name);
    if (found == formats.end())
        throw ScriptError { "unknown format: " + name };
    return { found->second, 0 };
}

const std::map<std::string, ScriptRunner::Command, std::less<>>& ScriptRunner::commands()
{
    using R = ScriptRunner;
    using L = LineReader;
    // Built once, on first use. Handlers must take their words from the reader in script order;
    // they do so in separate statements because C++ does not fix the order in which the arguments
    // of a function call are evaluated.
    static const std::map<std::string, Command, std::less<>> table = {
        { "caret", [](R& r, L& l) { UnitRef u = l.unit(); std::size_t c = l.number(); r.caret(u, c, c); } },
        { "select", [](R& r, L& l) {
             UnitRef u = l.unit();
             std::size_t a = l.number();
             std::string next = l.word();
             // The third word tells the two forms apart: "select 0.0 2 5" stays in one unit, and
             // "select 0.0 2 1.0 4" has a dot there and so names a second unit. The word is
             // already taken from the line, so it is read again through a reader of its own.
             if (next.find('.') == std::string::npos) {
                 std::size_t c = 0;
                 LineReader number_reader(next);
                 c = number_reader.number();
                 r.caret(u, a, c);
                 return;
             }
             LineReader unit_reader(next);
             UnitRef to = unit_reader.unit();
             r.cross({ u, core::CharIndex { a } }, { to, core::CharIndex { l.number() } });
         } },
        { "select-all", [](R& r, L&) { r.select_all(); } },
        { "type", [](R& r, L& l) { r.type(l.text()); } },
        { "paste", [](R& r, L& l) { r.paste(l.text(), false); } },
        { "paste-plain", [](R& r, L& l) { r.paste(l.text(), true); } },
        { "enter", [](R& r, L&) { r.enter(); } },
        { "shift-enter", [](R& r, L&) { r.type("\n"); } },
        { "backspace", [](R& r, L&) { r.erase(false); } },
        { "delete", [](R& r, L&) { r.erase(true); } },
        { "tab", [](R& r, L&) { r.tab(true); } },
        { "shift-tab", [](R& r, L&) { r.tab(false); } },
        { "indent", [](R& r, L&) { editor::indent_paragraphs(r.doc(), r.session(), true); } },
        { "outdent", [](R& r, L&) { editor::indent_paragraphs(r.doc(), r.session(), false); } },
        { "mark", [](R& r, L& l) { r.notice(editor::toggle_inline_mark(r.doc(), r.session(), mark_named(l.word()))); } },
        { "link", [](R& r, L& l) { r.notice(editor::apply_link(r.doc(), r.session(), l.text())); } },
        { "unlink", [](R& r, L&) { r.notice(editor::apply_link(r.doc(), r.session(), std::nullopt)); } },
        { "format", [](R& r, L& l) {
             auto [format, level] = format_named(l.word());
             r.notice(editor::set_block_kind(r.doc(), r.session(), format, level));
         } },
        { "divider", [](R& r, L&) { editor::insert_scene_divider(r.doc(), r.session()); } },
        { "table", [](R& r, L& l) {
             // The six functions share one signature, so plain function pointers are enough.
             static const std::map<std::string, bool (*)(EditorDocument&, editor::Session&), std::less<>> tables = {
                 { "insert", editor::insert_table },
                 { "add-row", editor::table_add_row },
                 { "add-column", editor::table_add_column },
                 { "delete-row", editor::table_delete_row },
                 { "delete-column", editor::table_delete_column },
                 { "delete", editor::table_delete },
             };
             std::string name = l.word();
             auto found = tables.find(name);
             if (found == tables.end())
                 throw ScriptError { "unknown table command: " + name };
             r.table_command(found->second(r.doc(), r.session()));
         } },
        { "move", [](R& r, L& l) {
             UnitRef u = l.unit();
             // MoveCaret wants the offset first although the script gives it last; the unit has
             // been read above, so the words are still taken in order.
             editor::restructure_blocks(r.doc(), r.session(), editor::MoveCaret { l.number(), u.block, u.unit });
         } },
        { "replace", [](R& r, L& l) {
             UnitRef u = l.unit();
             std::size_t a = l.number();
             std::size_t c = l.number();
             r.notice(editor::restructure_blocks(r.doc(), r.session(), editor::ReplaceRange { u.block, u.unit, a, c, l.text() }));
         } },
    };
    return table;
}

// Null when no file has this id. Otherwise the pointer leads into the project, which must stay
// alive and unchanged while it is used.
const core::File* find_file(const core::Project& project, std::string_view id)
{
    std::vector<const core::File*> files;
    core::collect_files(project.tree.children, files);
    for (auto* file : files)
        if (file->id == id)
            return file;
    return nullptr;
}

// Gives JSON null without a focus or when the focused block is gone. The block is named by its id,
// not by the index that scripts use, and the offset is the caret's, so a selection's anchor does
// not show.
core::Json caret_json(const EditorDocument& document, const editor::Session& session)
{
    if (!session.focus || session.focus->block >= document.blocks.size())
        return nullptr;
    return core::Json { { "block", document.blocks[session.focus->block].id }, { "unit", session.focus->unit },
        { "offset", core::to_size(session.caret) } };
}

// Returns the exit code, so a caller can report and leave in one statement. A wrong argument count
// goes this way too and ends with 1.
int fail_with(const std::string& sentence)
{
    std::fprintf(stderr, "%s\n", sentence.c_str());
    return 1;
}

int edit(std::span<const std::string> args)
{
    if (args.size() < 2 || args.size() > 3)
        return fail_with(std::string("usage: mirefold-dev ") + EDIT_USAGE);
    auto project = dev::load_project_file(args[0]);
    if (!project)
        return fail_with(project.error());
    const core::File* file = find_file(*project, args[1]);
    if (!file)
        return fail_with("no document " + args[1]);
    EditorDocument document = editor::new_editor_document(*file, 0);
    editor::Session session;
    ScriptRunner runner(document, session);
    // Without a script the document is printed as the editor opened it.
    if (args.size() == 3) {
        std::string script;
        std::string error;
        if (args[2] == "-")
            script = dev::read_stdin();
        else if (!dev::read_file(args[2], script, error))
            return fail_with(error);
        std::istringstream lines(script);
        std::size_t number = 0;
        for (std::string line; std::getline(lines, line);) {
            // Counts skipped lines too, so the number in an error message is the line's place in
            // the script.
            ++number;
            // std::getline leaves the carriage return of a CRLF ending, and word() does not treat
            // it as a blank, so "enter" would otherwise be an unknown command.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The blank test comes first, which keeps front() from being called on an empty line.
            // A # counts as a comment only in the first column.
            if (line.find_first_not_of(" \t") == std::string::npos || line.front() == '#')
                continue;
            try {
                runner.run(line);
            } catch (const ScriptError& e) {
                // Stops at the first faulty line and prints no JSON; the edits made until then
                // existed only in memory.
                return fail_with("script line " + std::to_string(number) + ": " + e.text);
            }
        }
    }
    // Converts the edited document back into stored blocks, so the output can be compared with
    // what a project file holds.
    core::Json blocks = core::Json::array();
    for (auto const& block : document::document_to_blocks(document))
        blocks.push_back(core::block_to_json(block));
    core::Json out { { "blocks", std::move(blocks) }, { "caret", caret_json(document, session) } };
    if (!runner.notices.empty())
        out["notices"] = runner.notices;
    std::string text = core::to_compact_json(out) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const dev::Registrar edit_command("edit", EDIT_USAGE, edit);

}
