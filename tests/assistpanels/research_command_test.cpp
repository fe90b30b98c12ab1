/*
 * Runs the developer program's research command as a child process on a fixture project and checks
 * its exit status and printed lines. research builds a shell command, gathers the output and
 * splits it into lines. On success the first line is the JSON head of the answer and each later
 * one a tool call; keys_of then checks the order of the fields, which ordered_json keeps as
 * printed. The arguments pass through a shell, so each test quotes its own question.
 */
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

const std::string SCAN_PROJECT = std::string(MIREFOLD_FIXTURES_DIR) + "/continuity/scan_project.json";

struct ResearchCommandRun {
    // The raw wait status from pclose: 0 is a normal exit with code 0, and other codes need
    // WEXITSTATUS. It stays -1 when the pipe could not be opened.
    int status = -1;
    std::vector<std::string> lines;
};

// Runs "mirefold-dev research" on the fixture project; stderr joins stdout.
ResearchCommandRun research(const std::string& arguments)
{
    const std::string command = std::string(MIREFOLD_DEV_BIN) + " research '" + SCAN_PROJECT + "' " + arguments + " 2>&1";
    ResearchCommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::string out;
    char buffer[4096];
    // fgets stops at a newline or a full buffer, so a JSON line beyond 4095 bytes arrives in
    // pieces. Joining first and splitting afterwards keeps such a line whole.
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    run.status = ::pclose(pipe);
    // Only text ended by a newline becomes a line: "a\nb\n" gives "a" and "b".
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        run.lines.push_back(out.substr(start, end - start));
    return run;
}

std::vector<std::string> keys_of(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(ResearchCommand, PrintsTheModeThenEachCallWithItsFieldsInOrder)
{
    // The single quotes are for the shell; the double quotes inside them reach the program and
    // mark Kit as the term to count.
    const ResearchCommandRun run = research("'how often is the word \"Kit\" used?'");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 2U);
    const Json head = Json::parse(run.lines[0]);
    EXPECT_EQ(keys_of(head), (std::vector<std::string>{"mode", "explanation"}));
    EXPECT_EQ(head["mode"], "lexical");
    const Json call = Json::parse(run.lines[1]);
    EXPECT_EQ(keys_of(call), (std::vector<std::string>{"tool", "arguments", "result"}));
    EXPECT_EQ(call["tool"], "query_lexical_stats");
    // The fresh scope's empty page and range are not passed on.
    EXPECT_EQ(call["arguments"], Json::parse(R"({"caseSensitive":false,"proximity":25,"scopeId":"root","term":"Kit"})"));
    EXPECT_EQ(keys_of(call["result"]),
              (std::vector<std::string>{"scope_label", "term", "vocabulary", "occurrences", "echoes", "comparisons",
                                        "scope_locations", "page_count", "term_count", "total_words",
                                        "distinct_words", "echo_count", "echo_window", "capped"}));
    EXPECT_EQ(call["result"]["term_count"], 1);
    EXPECT_EQ(keys_of(call["result"]["occurrences"][0]["location"]),
              (std::vector<std::string>{"position", "kind", "id", "document_id", "board_id", "label"}));
}

TEST(ResearchCommand, OptionsChangeTheFreshScope)
{
    const ResearchCommandRun context = research("'show the source' --mode context --scope ch1");
    ASSERT_EQ(context.status, 0);
    ASSERT_EQ(context.lines.size(), 2U);
    const Json call = Json::parse(context.lines[1]);
    EXPECT_EQ(call["arguments"], Json::parse(R"({"scopeId":"ch1"})"));
    EXPECT_EQ(call["result"]["scope_label"], "Manuscript / Arrival");
    EXPECT_EQ(call["result"]["chunks"][0]["text"], "Years earlier, Kit had sailed. She came home.");
    // A tool's sentence goes to stderr and fails the command.
    const ResearchCommandRun page = research("'show the source' --mode context --scope ch1 --form '{\"page\":2}'");
    ASSERT_EQ(page.lines, std::vector<std::string>{"Page must be between 1 and 1."});
    // The exit code has to be taken out of the wait status before it can be compared with 1.
    EXPECT_EQ(WEXITSTATUS(page.status), 1);

    const ResearchCommandRun thesaurus = research("'synonyms for quiet'");
    ASSERT_EQ(thesaurus.status, 0);
    // One head and two calls; the excerpts are fetched last.
    ASSERT_EQ(thesaurus.lines.size(), 3U);
    const Json head = Json::parse(thesaurus.lines[0]);
    EXPECT_EQ(keys_of(head), (std::vector<std::string>{"mode", "explanation", "thesaurus_term", "thesaurus"}));
    EXPECT_EQ(head["thesaurus"]["alternatives"], Json::parse(R"(["hushed","silent","still","muted"])"));
    EXPECT_EQ(Json::parse(thesaurus.lines[2])["tool"], "fetch_scoped_context");

    // A refused request is still an answer: it wins over the requested search mode, makes no tool
    // call and exits with 0, unlike the page error above.
    const ResearchCommandRun refusal = research("'Rewrite this scene about the storm' --mode search");
    ASSERT_EQ(refusal.status, 0);
    ASSERT_EQ(refusal.lines.size(), 1U);
    EXPECT_EQ(Json::parse(refusal.lines[0])["mode"], "refusal");
}

}
