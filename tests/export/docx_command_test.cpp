/*
 * Runs the built command line program on the fixture and compares the archive it writes, part by
 * part, with what build_docx_parts returns for the same project. The core properties are left out
 * of that comparison, because they hold the time of the run, and have their timestamp checked by
 * shape instead.
 */
#include "export/docx.hpp"

#include "docx_fixture.hpp"
#include "zip_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace mirefold::exporter {
namespace {

namespace fs = std::filesystem;

// The command stamps the current time into the core properties; every other part is the library's.
TEST(DocxCommand, WritesWhatTheLibraryWrites)
{
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/mirefold-docx-cmd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path const folder = pattern;
    auto const out = folder / "out.docx";
    auto const command = std::string(MIREFOLD_DEV_BIN) + " export docx '" + testing::DOCX_FIXTURE.string() + "' '"
        + out.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    std::array<char, 256> buffer;
    while (auto n = fread(buffer.data(), 1, buffer.size(), pipe))
        printed.append(buffer.data(), n);
    EXPECT_EQ(pclose(pipe), 0) << printed;
    // The printed name is not that of the output path, which ends in out.docx.
    EXPECT_EQ(printed, "Tides & Times.docx\n");

    std::ifstream in(out, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto expected = build_docx_parts(testing::docx_fixture(), testing::FIXTURE_STAMP);
    ASSERT_TRUE(expected);
    auto entries = testing::read_zip(written);
    ASSERT_EQ(entries.size(), expected->size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(entries[i].name, (*expected)[i].name);
        if (entries[i].name != "docProps/core.xml") {
            // A plain comparison keeps a mismatch from dumping two whole parts into the log.
            EXPECT_TRUE(entries[i].data == (*expected)[i].data);
        }
    }
    auto const& core = entries[2].data;
    auto const at = core.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">");
    ASSERT_NE(at, std::string::npos);
    // The opening tag is 43 characters long and a stamp such as 2026-03-01T09:05:07.250Z is 24.
    auto const stamp = core.substr(at + 43, 24);
    EXPECT_EQ(stamp.size(), 24u);
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp.substr(19), std::string(".") + stamp.substr(20, 3) + "Z");
    EXPECT_NE(core.find("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:modified>"),
        std::string::npos);
    fs::remove_all(folder);
}

}
}
