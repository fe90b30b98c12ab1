/*
 * Runs scripted edits through the mirefold-dev program and compares its JSON answer with short
 * expected strings. The blocks of a case become a one-document project, which is written to a
 * temporary file next to the script; the command runs through a pipe, and its answer is condensed
 * into blocks, caret and notices. It relies on popen and the POSIX wait macros.
 */
#pragma once

#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/model.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mirefold::editor::testing {

// One fixed time for every timestamp keeps the project the same from run to run.
inline constexpr const char* T0 = "2024-03-01T10:00:00.000Z";

// A one-document project: the blocks get the ids b0, b1, ... and the file the id "doc".
inline core::Project one_document_project(const std::vector<core::Block>& blocks, const std::vector<std::string>& note_ids = {})
{
    core::Project p;
    p.id = "proj";
    p.project_name = "Edits";
    p.created = T0;
    p.content_modified = T0;
    p.tree = core::Folder { "root", "Manuscript", T0, T0, {}, std::nullopt };
    p.wb_folder_tree = core::BoardFolder { "wbroot", "Boards", {} };
    core::File file;
    file.id = "doc";
    file.title = "Chapter";
    file.created = T0;
    file.modified = T0;
    file.blocks = blocks;
    // Only empty ids are filled, and the number is the block's position: the third block becomes
    // b2 even when the first brought its own id.
    for (std::size_t i = 0; i < file.blocks.size(); ++i)
        if (file.blocks[i].id.empty())
            file.blocks[i].id = "b" + std::to_string(i);
    // Without ids the notes stay unset, which is not the same as an empty list.
    if (!note_ids.empty()) {
        file.notes.emplace();
        for (auto const& id : note_ids)
            file.notes->push_back(core::Note { id, "footnote", "A note." });
    }
    p.tree.children.push_back(file);
    return p;
}

struct EditResult {
    // Stays -1 when the program could not be started or did not exit normally.
    int status = -1;
    std::string out;
    // One "tag:html" per block, joined by " | "; typography as "{align,line,before,after,indent}".
    std::string blocks;
    // "ID/UNIT/OFFSET" with ID "*" for a block the edit made, or "none".
    std::string caret;
    std::vector<std::string> notices;
};

inline std::string temp_path(const std::string& name)
{
    return (std::filesystem::path(::testing::TempDir()) / name).string();
}

inline void write_text(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string shown_id(const std::string& id)
{
    // Ids made during an edit differ from run to run, so an id of 36 characters is shown as "*". A
    // test must not give its own blocks ids of that length.
    return id.size() == 36 ? "*" : id;
}

inline std::string number_text(const core::Json& value)
{
    // Numbers keep the form the JSON writer prints, and expected strings have to use the same.
    return value.dump();
}

// Runs `mirefold-dev edit` on the project with the script and reads its answer.
inline EditResult run_edit(const core::Project& project, const std::string& script, bool with_script = true)
{
    // Suites run in parallel processes, so every run has files of its own.
    static int runs = 0;
    // The process id separates parallel processes, the counter the runs within one.
    std::string stem = "edit-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    std::string project_path = temp_path(stem + "-project.json");
    std::string script_path = temp_path(stem + "-script.txt");
    write_text(project_path, core::to_compact_json(core::project_to_json(project)));
    write_text(script_path, script);
    std::string command = "'" + std::string(MIREFOLD_DEV_BIN) + "' edit '" + project_path + "' doc";
    if (with_script)
        command += " '" + script_path + "'";
    // Error output lands in the same text, so a failed run can show its message. A successful run
    // must therefore print nothing but the JSON on either stream.
    command += " 2>&1";
    EditResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.out.append(buffer, n);
    int status = pclose(pipe);
    // The exit code is only defined for a normal exit; a program ended by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove(project_path);
    std::filesystem::remove(script_path);
    // After a failure the output may be an error message, which must not reach the JSON parser.
    if (result.status != 0)
        return result;
    core::Json json = core::Json::parse(result.out);
    for (auto const& block : json["blocks"]) {
        if (!result.blocks.empty())
            result.blocks += " | ";
        result.blocks += block["tag"].get<std::string>() + ":" + block["html"].get<std::string>();
        if (block.contains("typography")) {
            auto const& t = block["typography"];
            result.blocks += "{" + t["align"].get<std::string>() + "," + number_text(t["line"]) + "," + number_text(t["before"])
                + "," + number_text(t["after"]) + "," + number_text(t["indent"]) + "}";
        }
    }
    auto const& caret = json["caret"];
    // A caret in block b0, unit 0, offset 3 becomes "b0/0/3".
    result.caret = caret.is_null() ? "none"
                                   : shown_id(caret["block"].get<std::string>()) + "/" + caret["unit"].dump() + "/" + caret["offset"].dump();
    if (json.contains("notices"))
        for (auto const& n : json["notices"])
            result.notices.push_back(n.get<std::string>());
    return result;
}

// One scripted edit: the stored blocks, the script and what must come out.
struct EditCase {
    std::string name;
    std::vector<core::Block> blocks;
    std::string script;
    // Uses the form of EditResult::blocks, for instance "p:one | p:two".
    std::string blocks_after;
    std::string caret_after;
    std::vector<std::string> notes = {};
    // Compared even when left empty, so a case that lists no notices requires that none are given.
    std::vector<std::string> notices = {};
};

inline void check_edit_cases(const std::vector<EditCase>& cases)
{
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EditResult result = run_edit(one_document_project(c.blocks, c.notes), c.script);
        // Fatal only for this function: the remaining cases are skipped, but the calling test goes
        // on.
        ASSERT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(result.blocks, c.blocks_after);
        EXPECT_EQ(result.caret, c.caret_after);
        EXPECT_EQ(result.notices, c.notices);
    }
}

// The id stays empty so that one_document_project numbers the block.
inline core::Block block(std::string tag, std::string html)
{
    return core::Block { "", std::move(tag), std::move(html), std::nullopt };
}

inline core::Block block(std::string tag, std::string html, core::Typography typography)
{
    return core::Block { "", std::move(tag), std::move(html), std::move(typography) };
}

}
