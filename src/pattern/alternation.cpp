/*
 * Scans a regex pattern once from left to right, copying it to the output and turning groups with
 * many plain alternatives into trees of shared prefixes. Factorer does the scanning: sequence()
 * and group() call each other for nested groups and share the read position i_. The alternatives
 * of one group go to factor_body, which splits them into atoms; emit and emit_entry then recurse
 * one atom deeper at a time to write the tree. Alternatives that are not plain words keep their
 * place, which preserves first-match order and capture numbers.
 */
#include "pattern/alternation.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::pattern {

namespace {

// One character position of a word: a literal (maybe escaped) or a case pair "(?:x|X)".
struct Atom {
    // The atom is written back from this view, so escapes and case pairs come out exactly as they
    // went in.
    std::string_view text;
    std::vector<char32_t> folded; // the characters it can match, case-folded
};

// `text` views a string owned by the caller of factor_body. `atoms` is complete only while
// `opaque` is false.
struct Alternative {
    std::string_view text;
    bool opaque = false; // not a plain word: nothing may move past it
    std::vector<Atom> atoms;
};

// Folding matters because the pattern may run under "(?i)": "a" and "A" must then count as the
// same character when deciding what may be reordered.
char32_t fold(char32_t c)
{
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// A single literal character at `pos` (escaped punctuation or a plain character); its length or 0.
std::size_t literal_at(std::string_view s, std::size_t pos, char32_t& cp)
{
    if (pos >= s.size())
        return 0;
    const char c = s[pos];
    if (c == '\\') {
        // A backslash before a letter or digit can be a class, an anchor or a back reference, so
        // it is not taken as a literal.
        if (pos + 1 >= s.size() || core::is_ascii_alnum(s[pos + 1]) || (static_cast<unsigned char>(s[pos + 1]) & 0x80))
            return 0;
        cp = static_cast<unsigned char>(s[pos + 1]);
        return 2;
    }
    if (std::string_view(".^$*+?()[]{}|").find(c) != std::string_view::npos)
        return 0;
    std::size_t p = pos;
    cp = core::decode_utf8(s, p);
    return p - pos;
}

// Cuts alt.text into atoms and returns false at the first thing that is neither a literal nor a
// case pair. Atoms gathered before a failure stay behind, but emit tests `opaque` first and does
// not read them. Empty text succeeds with no atoms.
bool atomize(Alternative& alt)
{
    const std::string_view s = alt.text;
    std::size_t i = 0;
    while (i < s.size()) {
        Atom atom;
        char32_t a = 0, b = 0;
        std::size_t len = 0;
        if (s.substr(i, 3) == "(?:") {
            const std::size_t la = literal_at(s, i + 3, a);
            if (la == 0 || i + 3 + la >= s.size() || s[i + 3 + la] != '|')
                return false;
            const std::size_t lb = literal_at(s, i + 4 + la, b);
            if (lb == 0 || i + 4 + la + lb >= s.size() || s[i + 4 + la + lb] != ')')
                return false;
            // For "(?:a|A)" both literals have length 1, so the atom spans 5 + 1 + 1 = 7 bytes.
            len = 5 + la + lb;
            atom.folded = {fold(a), fold(b)};
        } else {
            len = literal_at(s, i, a);
            if (len == 0)
                return false;
            atom.folded = {fold(a)};
        }
        // A quantifier binds to the atom before it, so a word such as "ab+" has no fixed character
        // sequence to share.
        if (i + len < s.size() && std::string_view("*+?{").find(s[i + len]) != std::string_view::npos)
            return false;
        atom.text = s.substr(i, len);
        alt.atoms.push_back(std::move(atom));
        i += len;
    }
    return true;
}

bool disjoint(const std::vector<char32_t>& x, const std::vector<char32_t>& y)
{
    for (char32_t c : x)
        if (std::find(y.begin(), y.end(), c) != y.end())
            return false;
    return true;
}

// One item of the alternation written at some depth. A branch gathers alternatives with the same
// atom at that depth, an end is an alternative with no atoms left, and an opaque entry is copied
// verbatim. `atom` is set for branches only.
struct Entry {
    enum class Kind { branch, end, opaque } kind = Kind::branch;
    const Atom* atom = nullptr;
    std::vector<const Alternative*> members;
};

std::string emit(const std::vector<const Alternative*>& alts, std::size_t depth, bool wrap = true);

// An end becomes an empty alternative. A branch with one member writes the rest of its word; with
// several it writes the shared atom once and lets emit continue one level deeper.
std::string emit_entry(const Entry& e, std::size_t depth)
{
    if (e.kind == Entry::Kind::end)
        return "";
    if (e.kind == Entry::Kind::opaque)
        return std::string(e.members.front()->text);
    if (e.members.size() == 1) {
        std::string out;
        for (std::size_t k = depth; k < e.members.front()->atoms.size(); ++k)
            out += e.members.front()->atoms[k].text;
        return out;
    }
    return std::string(e.atom->text) + emit(e.members, depth + 1);
}

// The alternatives (all sharing their first `depth` atoms) as one expression, wrapped so that it is
// safe to concatenate unless it is a group's whole body.
std::string emit(const std::vector<const Alternative*>& alts, std::size_t depth, bool wrap)
{
    // "Mary Ann|Mary|Al" gives the branches "M" (two members) and "A" (one). The first recurses
    // down to the space, where "Mary" has ended, so the result is "Mary(?: Ann|)|Al".
    std::vector<Entry> entries;
    for (const Alternative* alt : alts) {
        // Opaque alternatives occur only at depth 0, since they are not added to a branch.
        if (alt->opaque || alt->atoms.size() == depth) {
            Entry e;
            e.kind = alt->opaque ? Entry::Kind::opaque : Entry::Kind::end;
            e.members.push_back(alt);
            entries.push_back(std::move(e));
            continue;
        }
        const Atom& atom = alt->atoms[depth];
        // Join the latest branch with the same atom when every entry after it is a branch that cannot
        // match the same character, so moving this alternative forward changes no outcome.
        std::size_t g = entries.size();
        for (std::size_t k = entries.size(); k-- > 0;) {
            const Entry& e = entries[k];
            // An end matches the empty string and an opaque entry might match anything, so no
            // later alternative may jump ahead of either.
            if (e.kind != Entry::Kind::branch)
                break;
            if (e.atom->text == atom.text) {
                g = k;
                break;
            }
            // "(?:m|M)" and "m" differ in text but overlap once folded; the search stops there and
            // the alternative gets its own entry.
            if (!disjoint(e.atom->folded, atom.folded))
                break;
        }
        if (g < entries.size()) {
            entries[g].members.push_back(alt);
        } else {
            Entry e;
            e.atom = &atom;
            e.members.push_back(alt);
            entries.push_back(std::move(e));
        }
    }
    // A single branch has no "|" at its top level, so it needs no wrapper.
    if (entries.size() == 1 && entries[0].kind == Entry::Kind::branch)
        return emit_entry(entries[0], depth);
    std::string out = wrap ? "(?:" : "";
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (k > 0)
            out += '|';
        out += emit_entry(entries[k], depth);
    }
    return wrap ? out + ")" : out;
}

std::string factor_body(const std::vector<std::string>& pieces)
{
    // Sized once and not grown afterwards: `refs` and the atom pointers in the entries point into
    // this vector.
    std::vector<Alternative> alts(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        alts[k].text = pieces[k];
        // In "(?i)a|b" the first piece is opaque because of its flag setting, so nothing moves in
        // front of the setting.
        alts[k].opaque = !atomize(alts[k]);
    }
    const auto plain = std::count_if(alts.begin(), alts.end(), [](const Alternative& a) { return !a.opaque; });
    if (static_cast<std::size_t>(plain) < FACTOR_MIN_ALTERNATIVES) {
        return fmt::format("{}", fmt::join(pieces, "|"));
    }
    std::vector<const Alternative*> refs;
    for (const auto& a : alts)
        refs.push_back(&a);
    return emit(refs, 0, false);
}

// i_ only moves forward, and each helper leaves it just past the text it returned.
class Factorer {
public:
    explicit Factorer(std::string_view p) : p_(p) {}

    // The rewritten sequence up to the closing parenthesis of the current group (or the end).
    std::string sequence(bool rewrite)
    {
        // n bars make n + 1 pieces, empty ones included. Inner groups are already rewritten when
        // they are appended. The loop stops at ")" without consuming it; group() does that.
        std::vector<std::string> pieces(1);
        while (i_ < p_.size() && p_[i_] != ')') {
            const char c = p_[i_];
            if (c == '|') {
                pieces.emplace_back();
                ++i_;
            } else if (c == '\\') {
                pieces.back() += escape();
            } else if (c == '[') {
                pieces.back() += klass();
            } else if (c == '(') {
                pieces.back() += group(rewrite);
            } else {
                const std::size_t len = core::utf8_char_length(p_, i_);
                pieces.back().append(p_.substr(i_, len));
                i_ += len;
            }
        }
        if (rewrite && pieces.size() >= FACTOR_MIN_ALTERNATIVES)
            return factor_body(pieces);
        return fmt::format("{}", fmt::join(pieces, "|"));
    }

    std::size_t position() const { return i_; }

private:
    std::string_view take_until(std::size_t end)
    {
        const std::string_view out = p_.substr(i_, end - i_);
        i_ = end;
        return out;
    }

    std::string escape()
    {
        std::size_t end = std::min(p_.size(), i_ + 1 + (i_ + 1 < p_.size() ? core::utf8_char_length(p_, i_ + 1) : 0));
        // Everything between "\Q" and "\E" is literal, so bars and parentheses in it must not be
        // seen by sequence(). Without "\E" the quote runs to the end.
        if (i_ + 1 < p_.size() && p_[i_ + 1] == 'Q') {
            const std::size_t close = p_.find("\\E", i_ + 2);
            end = close == std::string_view::npos ? p_.size() : close + 2;
        } else if (end < p_.size() && i_ + 1 < p_.size() && core::is_ascii_alnum(p_[i_ + 1])) {
            // Takes in the argument of escapes such as "\p{L}" or "\k<name>". A counted repeat as
            // in "\d{2}" is swallowed too, which is harmless because the text is copied unchanged.
            const char open = p_[end];
            const char close = open == '{' ? '}' : open == '<' ? '>' : open == '\'' ? '\'' : 0;
            if (close != 0 && (open == '{' || p_[i_ + 1] == 'k' || p_[i_ + 1] == 'g')) {
                const std::size_t at = p_.find(close, end + 1);
                if (at != std::string_view::npos)
                    end = at + 1;
            }
        }
        return std::string(take_until(end));
    }

    std::string klass()
    {
        std::size_t j = i_ + 1;
        if (j < p_.size() && p_[j] == '^')
            ++j;
        // A "]" directly after "[" or "[^" is a member of the class, not its end.
        if (j < p_.size() && p_[j] == ']')
            ++j;
        while (j < p_.size() && p_[j] != ']') {
            if (p_[j] == '\\')
                j += 2;
            else if (p_.substr(j, 2) == "[:" && p_.find(":]", j + 2) != std::string_view::npos)
                j = p_.find(":]", j + 2) + 2;
            else
                ++j;
        }
        return std::string(take_until(std::min(p_.size(), j + 1)));
    }

    std::string group(bool rewrite)
    {
        const std::string_view rest = p_.substr(i_);
        std::size_t opener = 1;
        bool factor = rewrite;
        // Comments and verbs hold no pattern text, so they are copied up to the first ")" without
        // being parsed.
        if (rest.starts_with("(?#") || rest.starts_with("(*")) {
            const std::size_t close = p_.find(')', i_);
            return std::string(take_until(close == std::string_view::npos ? p_.size() : close + 1));
        }
        if (rest.starts_with("(?")) {
            std::size_t j = 2;
            if (rest.starts_with("(?:")) {
                opener = 3;
            } else if (rest.starts_with("(?P<") || (rest.starts_with("(?<") && !rest.starts_with("(?<=") &&
                                                    !rest.starts_with("(?<!"))) {
                const std::size_t close = rest.find('>');
                opener = close == std::string_view::npos ? rest.size() : close + 1;
            } else {
                // Reads flag letters: "(?i)" is returned whole, while "(?i:" is a normal group
                // with an opener of 4 characters.
                while (j < rest.size() && (core::is_ascii_letter(rest[j]) || rest[j] == '-' ||
                                           rest[j] == '^'))
                    ++j;
                if (j < rest.size() && rest[j] == ')' && j > 2)
                    return std::string(take_until(i_ + j + 1)); // an inline flag setting
                if (j < rest.size() && rest[j] == ':' && j > 2) {
                    opener = j + 1;
                } else {
                    // Look-arounds, atomic groups, conditions and the rest are copied as they are.
                    factor = false;
                    // With `factor` false the content is still scanned to find the matching ")",
                    // and the groups nested in it stay as written too.
                    opener = 2;
                    if (rest.starts_with("(?<=") || rest.starts_with("(?<!"))
                        opener = 4;
                    else if (rest.size() > 2 && std::string_view("=!>|").find(rest[2]) != std::string_view::npos)
                        opener = 3;
                }
            }
        }
        std::string out(take_until(i_ + opener));
        out += sequence(factor);
        // At the end of the pattern no ")" is added, so an unclosed group remains unclosed for the
        // engine to report.
        if (i_ < p_.size()) {
            out += ')';
            ++i_;
        }
        return out;
    }

    std::string_view p_;
    std::size_t i_ = 0;
};

}

std::string factor_alternations(std::string_view pattern)
{
    // Without enough bars in the whole pattern no single group can reach the minimum, so the scan
    // is skipped.
    if (std::count(pattern.begin(), pattern.end(), '|') + 1 < static_cast<long>(FACTOR_MIN_ALTERNATIVES))
        return std::string(pattern);
    Factorer f(pattern);
    std::string out = f.sequence(true);
    // An unbalanced ")" is left for the engine to reject.
    if (f.position() < pattern.size())
        return std::string(pattern);
    return out;
}

}
