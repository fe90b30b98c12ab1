/*
 * Runs the pack status command on a scratch folder with two partly filled packs and compares its
 * entire output.
 */
#include "pack_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>

using namespace mirefold;
using namespace mirefold::models;
using namespace mirefold::models::testing;

namespace {

TEST(PackStatusCommand, PrintsOneLinePerPack)
{
    Scratch tmp;
    const InstalledPack finder = pack_folder(PASSAGE_FINDER_PACK, tmp.path);
    put_file(part_file_path(pack_file_path(finder, "passage.json")), "12345");
    const InstalledPack continuity = pack_folder(CONTINUITY_PACK, tmp.path);
    put_file(pack_file_path(continuity, "labels.json"), "wrong size");

    const std::string command = std::string(MIREFOLD_DEV_BIN) + " pack status '" + tmp.path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    EXPECT_EQ(::pclose(pipe), 0);
    // The 5 is the size of the partial download "12345", which counts as progress. The wrongly
    // sized labels.json adds nothing to its pack's 0 bytes and makes it stale rather than
    // incomplete.
    EXPECT_EQ(out, "character-details-2\t0/2138834336\tstale\npassage-finder-1\t5/86735507\tincomplete\n");
}

}
