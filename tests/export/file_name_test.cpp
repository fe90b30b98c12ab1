/*
 * Checks how a document title and an extension become a file name: one table covers replaced
 * characters, trimming, the fallback name and reserved names, and a second test covers the length
 * limit.
 */
#include "export/file_name.hpp"

#include <gtest/gtest.h>

namespace mirefold::exporter {
namespace {

TEST(ExportFileName, Rules)
{
    // Windows device names get an underscore in front in either case and before a dot, while com0,
    // COM10 and console stay as they are.
    struct Case {
        std::string name;
        const char* extension;
        std::string expected;
    } cases[] = {
        { "My Novel", "txt", "My Novel.txt" },
        { "Part 1: The Return?", "md", "Part 1_ The Return_.md" },
        { " . . ", "txt", "manuscript.txt" },
        { "", "docx", "manuscript.docx" },
        { "Notes...", "docx", "Notes.docx" },
        { "...Notes", "txt", "...Notes.txt" },
        { "CON", "txt", "_CON.txt" },
        { "nul.backup", "txt", "_nul.backup.txt" },
        { "com1", "txt", "_com1.txt" },
        { "Lpt9.x", "txt", "_Lpt9.x.txt" },
        { "com0", "txt", "com0.txt" },
        { "COM10", "txt", "COM10.txt" },
        { "console", "txt", "console.txt" },
        { "a\tb\nc", "txt", "a_b_c.txt" },
        { "<>:\"/\\|?*", "txt", "_________.txt" },
        { "\u00c9t\u00e9 / hiver", "html", "\u00c9t\u00e9 _ hiver.html" },
        { "Novel", "mirefold.json", "Novel.mirefold.json" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(export_file_name(c.name, c.extension), c.expected);
    }
}

TEST(ExportFileName, LengthLimitCountsUtf16Units)
{
    EXPECT_EQ(export_file_name(std::string(150, 'a'), "txt"), std::string(100, 'a') + ".txt");
    // The cut at 100 units leaves 99 letters and a space, and the space is then trimmed.
    EXPECT_EQ(export_file_name(std::string(99, 'a') + " b", "txt"), std::string(99, 'a') + ".txt");
    // The emoji takes two UTF-16 units, 101 in all, so it is dropped whole rather than split.
    EXPECT_EQ(export_file_name(std::string(99, 'a') + "\U0001F600", "txt"), std::string(99, 'a') + ".txt");
}

}
}
