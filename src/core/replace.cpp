/*
 * Replaces query text inside block HTML and plans the same change across a project's files without
 * altering the project. The planner runs the block replacement on each block of the files in
 * scope, which parses the HTML, edits its text runs in place and serializes the nodes again. A
 * separate helper gathers the ids of blocks that a new set no longer holds.
 */
#include "core/replace.hpp"

#include "core/block_html.hpp"
#include "core/search.hpp"
#include "core/text.hpp"

#include <algorithm>

namespace mirefold::core {

namespace {

struct Segment {
    const NodePath* path;
    std::size_t start;
    std::size_t end;
};

// Joins the run's node texts so that a match may span nodes, then maps each match back through the
// segments.
std::uint64_t replace_in_run(HtmlNodes& nodes, const TextRun& run, std::string_view query,
    std::string_view replacement, bool match_case, bool whole_words)
{
    std::string text;
    std::vector<Segment> segments;
    for (const NodePath& path : run) {
        std::size_t start = text.size();
        text += text_at_path(nodes, path).text;
        segments.push_back({&path, start, text.size()});
    }
    auto matches = find_query_matches(text, query, match_case, whole_words);
    // Going from the last match back keeps the offsets of earlier matches valid while node texts
    // change length.
    for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
        std::size_t overlapped = 0;
        for (const Segment& segment : segments) {
            if (segment.end <= m->start || segment.start >= m->end)
                continue;
            std::string& node_text = text_at_path(nodes, *segment.path).text;
            std::size_t from = m->start > segment.start ? m->start - segment.start : 0;
            std::size_t to = std::min(m->end - segment.start, node_text.size());
            // The first node a match touches takes the whole replacement and the others only lose
            // their part: "foo" and "bar" with "ob" replaced by "X" become "foX" and "ar".
            node_text.replace(from, to - from, overlapped == 0 ? replacement : std::string_view{});
            ++overlapped;
        }
    }
    return matches.size();
}

}

BlockReplacement replace_in_block_html(std::string_view html, std::string_view query, std::string_view replacement,
    bool match_case, bool whole_words)
{
    if (query.empty())
        return {std::string(html), 0};
    HtmlNodes nodes = parse_block_nodes(html);
    std::uint64_t count = 0;
    for (const TextRun& run : collect_text_runs(nodes))
        count += replace_in_run(nodes, run, query, replacement, match_case, whole_words);
    // Without a match the input goes back byte for byte, not reserialized.
    if (count == 0)
        return {std::string(html), 0};
    return {serialize_html_nodes(nodes), count};
}

ReplacementPlan plan_scope_replacement(const Project& project, std::string_view query, std::string_view replacement,
    const ReplaceOptions& options)
{
    ReplacementPlan plan;
    std::vector<const File*> files;
    collect_files(project.tree.children, files);
    for (const File* file : files) {
        if (options.scope && file->id != *options.scope)
            continue;
        FileReplacement change{file->id, file->title, {}, {}, {}, 0};
        for (const Block& block : file->blocks) {
            auto result = replace_in_block_html(block.html, query, replacement, options.match_case, options.whole_words);
            change.count += result.count;
            // Unmatched blocks are kept too, so a planned file carries its full block list in
            // order.
            change.blocks.push_back({block.id, block.tag, std::move(result.html), block.typography});
        }
        if (change.count == 0)
            continue;
        change.before_text = file_plain_text(*file);
        change.after_text = blocks_plain_text(change.blocks);
        plan.total += change.count;
        plan.files.push_back(std::move(change));
    }
    return plan;
}

// Adds to `removed` without clearing it, so calls can accumulate.
void collect_removed_block_ids(const std::vector<Block>& old_blocks, const std::unordered_set<std::string>& new_ids,
    std::unordered_set<std::string>& removed)
{
    for (const Block& block : old_blocks)
        if (!new_ids.contains(block.id))
            removed.insert(block.id);
}

}
