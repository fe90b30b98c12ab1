/*
 * Builds a sample project of roughly a requested number of words from plain-text novels. The
 * novels are cut into chapters, and a Builder turns these into parts and files, then boards, then
 * links between them. Ids, times and choices are drawn from one seeded generator, so the order of
 * draws shapes the result: adding, removing or moving a draw changes what comes after it. Boards
 * must exist before links, which refer to them by position.
 */
#include "gen_project.hpp"

#include "core/chars.hpp"
#include "core/ids.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::gen {

namespace {

using namespace mirefold::core;

// The title is the heading line as found. Each paragraph is non-empty and already joined into a
// single line.
struct Chapter {
    std::string title;
    std::vector<std::string> paragraphs;
};

// SplitMix64: small, fast and the same on every platform, unlike the standard distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed)
        : state_(seed)
    {
    }

    // Adds a fixed odd step to the state and returns a scrambled copy of it. An odd step visits
    // all 64-bit states before repeating, and the wrap-around on overflow is well defined for
    // unsigned numbers.
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Gives 0 to n - 1. For n = 0 it gives 0 without drawing, so the sequence does not advance.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    // True about once in n calls; n = 1 is always true but still uses up a draw.
    bool one_in(std::size_t n) { return below(n) == 0; }

    // The list must not be empty: below(0) would give index 0, which an empty list does not have.
    template<class T>
    const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

    // A version-4 UUID text from this generator, so ids repeat for a seed.
    std::string uuid()
    {
        std::uint64_t hi = next();
        std::uint64_t lo = next();
        // Bits 12 to 15 of hi are the 13th hex digit, the first of the third group; fixing it to 4
        // marks the version.
        hi = (hi & ~0xf000ULL) | 0x4000ULL;
        // The top two bits become 10, so the fourth group starts with 8, 9, a or b as the variant
        // requires.
        lo = (lo & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;
        // Zero padding keeps both halves at 16 digits; without it a small number would shift the
        // cuts at 8, 12, 16 and 20.
        std::string hex = fmt::format("{:016x}{:016x}", hi, lo);
        return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-"
            + hex.substr(20, 12);
    }

private:
    std::uint64_t state_;
};

// Returns an owned string, so the result outlives the line or slice it was cut from.
std::string trim(std::string_view s)
{
    return std::string(core::trim_ascii_white(s));
}

// The length limit, in bytes, keeps a long line of prose that happens to open with "Chapter" from
// starting a new chapter.
bool is_chapter_heading(std::string_view line)
{
    return line.size() < 60 && (line.starts_with("CHAPTER") || line.starts_with("Chapter"));
}

// Splits one novel into chapters of unwrapped paragraphs; the front matter before the first
// chapter heading is left out.
std::vector<Chapter> read_novel(const std::string& text)
{
    std::vector<Chapter> chapters;
    std::istringstream in(text);
    std::string line;
    std::string paragraph;
    // Ends the current paragraph. Text collected before the first heading has no chapter to go to
    // and is dropped here, but the buffer is cleared either way.
    auto flush = [&] {
        if (!paragraph.empty() && !chapters.empty())
            chapters.back().paragraphs.push_back(paragraph);
        paragraph.clear();
    };
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty()) {
            flush();
            continue;
        }
        // A heading counts only at the start of a paragraph, so a wrapped line beginning with
        // "Chapter" in the middle of one stays text.
        if (paragraph.empty() && is_chapter_heading(t)) {
            chapters.push_back(Chapter { t, {} });
            continue;
        }
        // Wrapped lines were trimmed, so a single space has to be put back between the last word
        // of one and the first of the next.
        if (!paragraph.empty())
            paragraph += ' ';
        paragraph += t;
    }
    // The text may end without a blank line, which would leave the last paragraph in the buffer.
    flush();
    // Drops headings with little or nothing under them, such as the lines of a table of contents,
    // where each entry looks like a chapter without paragraphs.
    std::erase_if(chapters, [](const Chapter& c) { return c.paragraphs.size() < 3; });
    return chapters;
}

Result<std::vector<Chapter>> read_corpus(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // If the folder cannot be opened, the constructor sets ec and yields an end iterator, so the
    // loop is skipped and the check after it reports the failure.
    for (auto const& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    if (ec)
        return fail("cannot read the corpus folder " + dir.string() + ": " + ec.message());
    // Directory order is unspecified. Sorting fixes each chapter's position, which the seeded
    // choice of a first chapter depends on.
    std::sort(files.begin(), files.end());
    std::vector<Chapter> chapters;
    for (auto const& path : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return fail("cannot read the corpus novel " + path.string());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Removes a UTF-8 byte order mark, which would otherwise stick to the first line and hide
        // a heading there.
        if (text.starts_with("\xef\xbb\xbf"))
            text.erase(0, 3);
        auto novel = read_novel(text);
        std::move(novel.begin(), novel.end(), std::back_inserter(chapters));
    }
    // Also reached when there are novels but no chapter survived. Builder relies on a non-empty
    // list, because it takes remainders by its size.
    if (chapters.empty())
        return fail("no corpus novels found in " + dir.string());
    return chapters;
}

// Counts the steps from space to non-space, so runs of spaces add nothing: "two  words" gives 2.
std::size_t count_words(std::string_view text)
{
    std::size_t words = 0;
    bool in_word = false;
    for (char c : text) {
        bool space = c == ' ' || c == '\t' || c == '\n';
        if (!space && !in_word)
            ++words;
        in_word = !space;
    }
    return words;
}

// Quotes are left alone, so the result fits between tags but not inside an attribute value.
std::string escape_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Block HTML of one paragraph: escaped text with the transcription's _underscored_ words as
// emphasis.
std::string paragraph_html(std::string_view text)
{
    // Escaping comes first; done after the loop, it would also escape the em tags added there.
    std::string html = escape_text(text);
    // An odd number of underscores cannot be paired and would leave an em open, so the text keeps
    // them all as they are.
    if (std::count(html.begin(), html.end(), '_') % 2 != 0)
        return html;
    std::string out;
    bool open = false;
    // Underscores open and close in turn: "_very_ good" becomes "<em>very</em> good".
    for (char c : html) {
        if (c == '_') {
            out += open ? "</em>" : "<em>";
            open = !open;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> sentences(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The mark must end the text or be followed by a space, so "3.5" stays whole while "Mr.
        // Brown" is cut after the title.
        if ((text[i] == '.' || text[i] == '!' || text[i] == '?') && (i + 1 == text.size() || text[i + 1] == ' ')) {
            std::string s = trim(text.substr(start, i + 1 - start));
            if (!s.empty())
                out.push_back(s);
            start = i + 1;
        }
    }
    // Keeps a tail without a closing mark. When the last sentence ended the text, start equals its
    // size and substr gives an empty string.
    std::string rest = trim(text.substr(start));
    if (!rest.empty())
        out.push_back(rest);
    return out;
}

// Capitalised words that are not sentence openers often enough to be names.
std::vector<std::string> frequent_names(const std::vector<Chapter>& chapters, std::size_t first, std::size_t count)
{
    static const std::set<std::string> common { "The", "But", "And", "She", "He", "It", "I", "In", "It", "They",
        "There", "What", "Mr", "Mrs", "Miss", "Yes", "No", "Oh", "We", "You", "This", "That", "As", "If", "When",
        "His", "Her", "My", "Not", "A", "So", "Well", "Then", "To", "Of", "For", "At", "Do", "Is", "One", "All",
        "Now", "How", "Why", "Chapter", "CHAPTER", "Lady", "Sir", "Dear", "Your", "Our", "Their", "With", "By", "After" };
    std::map<std::string, std::size_t> counts;
    // Stops at the number of chapters, so the wrap-around below cannot count a chapter twice.
    for (std::size_t c = 0; c < count && c < chapters.size(); ++c) {
        for (auto const& p : chapters[(first + c) % chapters.size()].paragraphs) {
            std::size_t i = 0;
            while (i < p.size()) {
                while (i < p.size() && !(p[i] >= 'A' && p[i] <= 'Z'))
                    ++i;
                std::size_t start = i;
                while (i < p.size() && ((p[i] >= 'a' && p[i] <= 'z') || (p[i] >= 'A' && p[i] <= 'Z')))
                    ++i;
                // A candidate has at least three letters and follows a space that does not come
                // after a full stop: Anna counts in "said Anna" but not in ". Anna". The space
                // test also rejects capitals inside a word, and start > 1 keeps both look-backs
                // within the string.
                if (i - start >= 3 && start > 1 && p[start - 2] != '.' && p[start - 1] == ' ') {
                    std::string word = p.substr(start, i - start);
                    if (!common.contains(word))
                        ++counts[word];
                }
                // Steps over the character that ended the word. It is not a letter, so no word
                // start is lost.
                ++i;
            }
        }
    }
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (auto const& [word, n] : counts)
        ranked.emplace_back(n, word);
    // Highest count first, and equal counts in alphabetical order, so the ranking has no undecided
    // ties.
    std::sort(ranked.begin(), ranked.end(), [](auto const& a, auto const& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ranked.size() && names.size() < 12; ++i)
        names.push_back(ranked[i].second);
    // The list is never empty on return; the project title, the file details and the character
    // board all need at least one name.
    if (names.empty())
        names.push_back("Anna");
    return names;
}

const std::vector<std::string> ORDINALS { "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine",
    "Ten" };
const std::vector<std::string> PLACES { "Highbury", "the village", "London", "the vicarage", "Hartfield",
    "the parsonage", "Bath", "the harbour", "the drawing-room", "the garden" };
// "draft" is listed twice so that it comes up in two of five picks.
const std::vector<std::string> STATUSES { "draft", "draft", "revised", "final", "to do" };
const std::vector<std::string> DOC_TAGS { "opening", "turning point", "romance", "conflict", "letter", "ball",
    "visit", "misunderstanding", "resolution", "flashback" };

// Carries the chapters, the generator and the running clock through one build. Its methods draw
// from the shared generator as they go, so they depend on the order in which build calls them.
class Builder {
public:
    // The clock starts at a fixed millisecond value plus a random offset of less than 365 days,
    // which is the first draw from the seed.
    Builder(std::vector<Chapter> chapters, std::uint64_t seed)
        : chapters_(std::move(chapters))
        , rng_(seed)
        , time_(1704067200000 + static_cast<std::int64_t>(rng_.below(86400000ULL * 365)))
    {
    }

    Project build(std::size_t words)
    {
        const std::size_t first = rng_.below(chapters_.size());
        // Names are taken from up to 30 chapters beginning at the same one as the files, so they
        // are likely to occur in the text that is used.
        names_ = frequent_names(chapters_, first, 30);
        Project p = new_project("The " + names_[0] + " Papers", [this] { return rng_.uuid(); }, stamp());
        p.publication = PublicationLayout { "A. N. Author", "{project}", "{page}", true, false };

        std::size_t written = 0;
        std::size_t chapter = first;
        int part_number = 0;
        // Ends because each chapter has at least three non-empty paragraphs, so a file adds words
        // as long as some are still wanted. The second condition gives a target of 0 words one
        // part all the same.
        while (written < words || part_number == 0) {
            Folder part = new_folder_node("Part " + ORDINALS[static_cast<std::size_t>(part_number) % ORDINALS.size()],
                rng_.uuid(), stamp());
            if (part_number == 0)
                part.publication = PublicationLayout { "A. N. Author", "{section}", "{page}", false, true };
            // Six to twelve files for each part; the last part can stop earlier once the target is
            // met, but it gets at least one.
            const std::size_t files_in_part = 6 + rng_.below(7);
            for (std::size_t i = 0; i < files_in_part && (written < words || part.children.empty()); ++i) {
                // The file receives the words still missing as its budget and adds what it used to
                // written. Chapters are taken in turn and start over when the list runs out.
                File file = make_file(chapters_[chapter % chapters_.size()], words - std::min(words, written), written);
                ++chapter;
                // Now and then an interlude sits in a folder of its own inside the part.
                if (rng_.one_in(9)) {
                    Folder sub = new_folder_node("Interlude", rng_.uuid(), stamp());
                    sub.children.push_back(std::move(file));
                    part.children.push_back(std::move(sub));
                } else {
                    part.children.push_back(std::move(file));
                }
            }
            p.tree.children.push_back(std::move(part));
            ++part_number;
        }
        // Tested before the extra folder is added, so it appears only when there are two or more
        // parts. It stays empty, which gives larger projects a folder without children.
        if (p.tree.children.size() > 1)
            p.tree.children.push_back(new_folder_node("Research", rng_.uuid(), stamp()));
        // Needs the finished tree, because the timeline gets a card for each top-level folder.
        add_boards(p);
        add_links(p);
        // Taken last, so it is later than all the other times in the project.
        p.content_modified = stamp();
        return p;
    }

private:
    // Each call moves the clock on by 1000 to 600999 ms, so successive times strictly increase.
    std::string stamp()
    {
        time_ += 1000 + static_cast<std::int64_t>(rng_.below(600000));
        return iso_timestamp_from_millis(time_);
    }

    Block paragraph_block(const std::string& text, std::vector<Note>& notes)
    {
        // One roll picks the kind: 0 is a bulleted list, 1 a numbered one, 2 to 5 a quotation and
        // the rest plain paragraphs. Lists return at once and get neither typography nor a note.
        const std::size_t roll = rng_.below(100);
        if (roll < 2) {
            std::string items;
            for (auto const& s : sentences(text))
                items += "<li>" + paragraph_html(s) + "</li>";
            return new_block(roll == 0 ? "ul" : "ol", items, rng_.uuid());
        }
        Block block = new_block(roll < 6 ? "blockquote" : "p", paragraph_html(text), rng_.uuid());
        if (block.tag == "p" && rng_.one_in(12))
            block.typography = Typography { rng_.one_in(3) ? "justify" : "left", 1.5, 0, 6, rng_.one_in(2) ? 18.0 : 0.0 };
        if (rng_.one_in(25)) {
            // The same id goes into the anchor in the HTML and into the note, and add_snapshots
            // later uses it to find the notes that belong to a block.
            std::string id = rng_.uuid();
            block.html += "<sup data-note-id=\"" + id + "\">\xe2\x80\xa0</sup>";
            auto parts = sentences(text);
            notes.push_back(Note { id, rng_.one_in(4) ? "endnote" : "footnote",
                "Compare " + (parts.empty() ? text : parts.front()) });
        }
        return block;
    }

    Block table_block(const Chapter& chapter)
    {
        std::string rows = "<tbody><tr><th>Name</th><th>Mentions</th></tr>";
        for (std::size_t i = 0; i < 4 && i < names_.size(); ++i) {
            std::size_t mentions = 0;
            // Adds 0 or 1 for each paragraph, so this counts paragraphs containing the name and
            // not its occurrences. A name inside a longer word counts too.
            for (auto const& p : chapter.paragraphs)
                mentions += p.find(names_[i]) != std::string::npos;
            rows += fmt::format("<tr><td>{}</td><td>{}</td></tr>", escape_text(names_[i]), mentions);
        }
        rows += "</tbody>";
        return new_block("table", rows, rng_.uuid());
    }

    File make_file(const Chapter& chapter, std::size_t budget, std::size_t& written)
    {
        ++file_count_;
        File file = new_file_node(chapter.title, rng_.uuid(), stamp());
        file.modified = stamp();
        std::vector<Note> notes;
        Block heading = new_block("h2", escape_text(chapter.title), rng_.uuid());
        if (rng_.one_in(3))
            heading.typography = Typography { "center", 1.2, 24, 12, 0 };
        file.blocks.push_back(std::move(heading));
        std::size_t file_words = 0;
        // The budget is checked before a paragraph and paragraphs are not cut, so a file may
        // overshoot: with 100 words left and paragraphs of 80, two are taken and 160 are counted.
        for (std::size_t i = 0; i < chapter.paragraphs.size() && file_words < budget; ++i) {
            auto const& text = chapter.paragraphs[i];
            // A rule goes before a paragraph other than the first, so it never directly follows
            // the heading.
            if (i > 0 && rng_.one_in(40))
                file.blocks.push_back(new_block("hr", "", rng_.uuid()));
            file.blocks.push_back(paragraph_block(text, notes));
            file_words += count_words(text);
        }
        // Puts a table into the 3rd, 18th, 33rd file and so on, by count and not by a draw, so a
        // project with three files has one.
        if (file_count_ % 15 == 3)
            file.blocks.push_back(table_block(chapter));
        written += file_words;

        const std::size_t tag_count = rng_.below(4);
        // Draws up to three tags and skips repeats, so the file may end up with fewer than
        // tag_count.
        for (std::size_t i = 0; i < tag_count; ++i) {
            auto const& tag = rng_.pick(DOC_TAGS);
            if (std::find(file.tags.begin(), file.tags.end(), tag) == file.tags.end())
                file.tags.push_back(tag);
        }
        file.meta = Meta { rng_.pick(names_), rng_.pick(PLACES), rng_.pick(STATUSES),
            rng_.one_in(3) ? "Tighten the opening; check " + rng_.pick(names_) + "'s motive." : "" };
        // With no notes the field is either an empty list or unset, so both forms occur in the
        // output.
        if (!notes.empty() || rng_.one_in(2))
            file.notes = std::move(notes);
        // Comes after the blocks and notes are in place, since the snapshots are copied from them.
        if (rng_.one_in(4))
            add_snapshots(file);
        return file;
    }

    // Earlier versions: the first blocks as they were, with the notes their anchors name.
    void add_snapshots(File& file)
    {
        const std::size_t count = 1 + rng_.below(2);
        for (std::size_t s = 0; s < count; ++s) {
            Snapshot snap { rng_.uuid(), stamp(), s == 0 ? "Before revision" : "Draft " + std::to_string(s + 1), {}, std::nullopt };
            // Keeps two, three or four fifths of the blocks from the start: of 10 blocks 4, 6 or
            // 8. The lower bound of 1 matters for very short files, where 2 * 2 / 5 gives 0.
            const std::size_t kept = std::max<std::size_t>(1, file.blocks.size() * (2 + rng_.below(3)) / 5);
            snap.blocks.assign(file.blocks.begin(), file.blocks.begin() + static_cast<std::ptrdiff_t>(kept));
            std::vector<Note> notes;
            // Copies only the notes whose anchors are in the kept blocks, so that a snapshot has
            // no note without an anchor.
            if (file.notes)
                for (auto const& note : *file.notes)
                    for (auto const& block : snap.blocks)
                        if (block.html.find(note.id) != std::string::npos)
                            notes.push_back(note);
            if (!notes.empty())
                snap.notes = std::move(notes);
            file.versions.push_back(std::move(snap));
        }
    }

    void add_boards(Project& p)
    {
        Whiteboard people = new_whiteboard("Characters", rng_.uuid(), stamp());
        // Lays the cards out four to a row: the sixth, i = 5, lands in column 1 of row 1, at 280,
        // 200.
        for (std::size_t i = 0; i < names_.size(); ++i) {
            Card card = new_card("character", names_[i], rng_.uuid(), static_cast<double>(i % 4) * 280.0,
                static_cast<double>(i / 4) * 200.0);
            card.content = names_[i] + " appears in " + std::to_string(1 + rng_.below(40)) + " chapters.";
            card.tags = { i < 3 ? "main" : "supporting" };
            people.nodes.push_back(std::move(card));
        }
        // Joins the first character to each of the others; with a single name there are no edges.
        for (std::size_t i = 1; i < people.nodes.size(); ++i)
            people.edges.push_back(Edge { rng_.uuid(), people.nodes[0].id, people.nodes[i].id, i % 2 ? "knows" : "writes to" });

        Whiteboard places = new_whiteboard("Places", rng_.uuid(), stamp());
        for (std::size_t i = 0; i < PLACES.size(); ++i) {
            // The offset gives the first card a negative, fractional position, -600.5, and the
            // fourth 179.5, so coordinates are not all whole or positive.
            Card card = new_card("location", PLACES[i], rng_.uuid(), static_cast<double>(i) * 260.0 - 600.5, 40);
            card.w = 220.5;
            places.nodes.push_back(std::move(card));
        }
        for (std::size_t i = 1; i < places.nodes.size(); ++i)
            places.edges.push_back(Edge { rng_.uuid(), places.nodes[i - 1].id, places.nodes[i].id, "road" });

        Whiteboard timeline = new_whiteboard("Timeline", rng_.uuid(), stamp());
        std::size_t n = 0;
        // n advances only for folders, which keeps the cards evenly spaced. The text counts direct
        // children, so an interlude folder counts as one and an empty folder shows 0.
        for (auto const& part : p.tree.children) {
            if (auto const* folder = std::get_if<Folder>(&part)) {
                Card card = new_card("timeline", folder->title, rng_.uuid(), static_cast<double>(n++) * 300.0, 0);
                card.content = std::to_string(folder->children.size()) + " chapters";
                timeline.nodes.push_back(std::move(card));
            }
        }
        Card lore = new_card("lore", "Manners", rng_.uuid(), 0, 300);
        lore.content = "Calls are returned within three days.";
        timeline.nodes.push_back(std::move(lore));

        BoardFolder story = new_board_folder("Story", rng_.uuid());
        BoardFolder world = new_board_folder("World", rng_.uuid());
        // References hold the board's id, so they have to be made before the boards are moved into
        // the project below.
        story.children.push_back(BoardRef { rng_.uuid(), people.id });
        story.children.push_back(BoardRef { rng_.uuid(), timeline.id });
        world.children.push_back(BoardRef { rng_.uuid(), places.id });
        story.children.push_back(std::move(world));
        p.wb_folder_tree.children.push_back(std::move(story));
        // The order is fixed: add_links takes the characters from index 0 and the places from
        // index 1.
        p.whiteboards.push_back(std::move(people));
        p.whiteboards.push_back(std::move(places));
        p.whiteboards.push_back(std::move(timeline));
    }

    // Walks depth first, so files come out in reading order, interludes included. The pointers
    // lead into the tree and hold only while no folder's children change.
    void collect_files(const Folder& folder, std::vector<const File*>& out)
    {
        for (auto const& child : folder.children) {
            if (auto const* file = std::get_if<File>(&child))
                out.push_back(file);
            else
                collect_files(std::get<Folder>(child), out);
        }
    }

    // Each chapter is tied to the previous one and to a character; pairs are distinct by building.
    void add_links(Project& p)
    {
        std::vector<const File*> files;
        collect_files(p.tree, files);
        auto const& people = p.whiteboards[0].nodes;
        // The sixth file, i = 5, gets all three links: from the fifth file, to a character, and
        // from a block to the places board. Characters repeat in turn when there are more files
        // than people.
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (i > 0)
                p.links.push_back(Link { rng_.uuid(), Endpoint { "file", files[i - 1]->id }, Endpoint { "file", files[i]->id },
                    "followed by", stamp() });
            p.links.push_back(Link { rng_.uuid(), Endpoint { "file", files[i]->id }, Endpoint { "node", people[i % people.size()].id },
                "features", std::nullopt });
            // Block 1 is the first one after the heading; a file that has only its heading is
            // passed over.
            if (i % 5 == 0 && files[i]->blocks.size() > 1)
                p.links.push_back(Link { rng_.uuid(), Endpoint { "block", files[i]->blocks[1].id },
                    Endpoint { "whiteboard", p.whiteboards[1].id }, "set in", stamp() });
        }
    }

    std::vector<Chapter> chapters_;
    // Must stay declared before time_: members are initialised in declaration order, and the
    // starting time is drawn from this generator.
    Rng rng_;
    std::int64_t time_;
    // Empty until build fills it; the files and boards made afterwards pick from it.
    std::vector<std::string> names_;
    std::size_t file_count_ = 0;
};

}

// The path is a macro fixed at compile time, so the build has to define it.
std::filesystem::path default_corpus_dir()
{
    return MIREFOLD_CORPUS_DIR;
}

// A corpus that cannot be read ends the call with that error before anything is built. Each call
// makes its own Builder, so no clock or counter carries over from one project to the next.
Result<core::Project> gen_project(std::size_t words, std::uint64_t seed, const std::filesystem::path& corpus_dir)
{
    auto chapters = MF_TRY(read_corpus(corpus_dir));
    return Builder(std::move(chapters), seed).build(words);
}

}
