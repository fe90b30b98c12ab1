#include "export/docx.hpp"

#include "docx_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace mirefold::exporter {
namespace {

namespace fs = std::filesystem;

TEST(DocxCommand, WritesTheSameBytesAsTheLibrary)
{
    char pattern[] = "/tmp/mirefold-docx-cmd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path const folder = pattern;
    auto const out = folder / "out.docx";
    auto const command = std::string(MIREFOLD_DEV_BIN) + " export docx '" + testing::DOCX_FIXTURE.string() + "' '"
        + out.string() + "' " + std::string(testing::FIXTURE_STAMP) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    std::array<char, 256> buffer;
    while (auto n = fread(buffer.data(), 1, buffer.size(), pipe))
        printed.append(buffer.data(), n);
    EXPECT_EQ(pclose(pipe), 0) << printed;
    EXPECT_EQ(printed, "Tides & Times.docx\n");

    std::ifstream in(out, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto expected = export_docx(testing::docx_fixture(), testing::FIXTURE_STAMP);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(written == *expected) << "the command's file differs from the library's bytes";
    fs::remove_all(folder);
}

}
}
