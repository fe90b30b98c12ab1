/*
 * Compares each part of the fixture's Word document byte for byte with a stored file of the same
 * name. The fixed timestamp makes the output repeatable, and the same loop can rewrite the stored
 * files instead of comparing them.
 */
#include "export/docx.hpp"

#include "docx_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mirefold::exporter {
namespace {

namespace fs = std::filesystem;

// Golden files are reviewed by hand; MIREFOLD_UPDATE_GOLDEN=1 rewrites them from the current output.
TEST(DocxGolden, EveryPartMatchesItsReviewedFile)
{
    auto parts = build_docx_parts(testing::docx_fixture(), testing::FIXTURE_STAMP);
    ASSERT_TRUE(parts);
    fs::path const folder = fs::path(MIREFOLD_FIXTURES_DIR) / "docx" / "golden";
    // Only the variable's presence counts, so setting it to 0 also rewrites the files.
    bool const update = std::getenv("MIREFOLD_UPDATE_GOLDEN") != nullptr;
    for (auto const& part : *parts) {
        SCOPED_TRACE(part.name);
        auto const path = folder / part.name;
        if (update) {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << part.data;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "missing golden file " << path;
        std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(part.data, expected);
    }
    if (!update) {
        std::size_t files = 0;
        for (auto const& entry : fs::recursive_directory_iterator(folder))
            files += entry.is_regular_file();
        // Catches stored files that no longer have a part. An update overwrites files but deletes
        // none, so leftovers show up in the next normal run.
        EXPECT_EQ(files, parts->size()) << "golden folder holds parts the export no longer writes";
    }
}

}
}
