#include "ui/gui_program_cache.hpp"

#include <gtest/gtest.h>
#include <string>

using namespace mirefold::ui;

namespace {

const std::string KEY = "Mesa\nllvmpipe\n4.5 (Core Profile) Mesa 22.3.6\n#version 330\n...";
// Bytes of every value, NUL among them: a driver's binary is no text.
const std::string BINARY = std::string("\x00\x01\xfe\xff program", 13) + std::string(300, '\x5a');

}

TEST(GuiProgramCache, GivesBackTheBinaryAndFormatItWasSavedWith)
{
    std::string bytes = save_gui_program(KEY, 0x875f, BINARY);
    auto kept = load_gui_program(bytes, KEY);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->format, 0x875fu);
    EXPECT_EQ(kept->binary, BINARY);
}

// A binary is handed to a driver only when it is whole and was kept for that same driver and those
// same shaders; anything else is compiled again.
TEST(GuiProgramCache, RefusesBytesOfAnotherKeyCutShortOrDamaged)
{
    const std::string bytes = save_gui_program(KEY, 0x875f, BINARY);
    auto flipped = [&](std::size_t at) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        return changed;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string key;
    };
    const Case cases[] = {
        { "another driver's key", bytes, KEY + " (another version)" },
        { "an empty key asked for", bytes, "" },
        { "nothing", "", KEY },
        { "the heading alone", bytes.substr(0, 29), KEY },
        { "cut inside the key", bytes.substr(0, 40), KEY },
        { "cut inside the digest", bytes.substr(0, bytes.size() - BINARY.size() - 10), KEY },
        { "cut by one byte", bytes.substr(0, bytes.size() - 1), KEY },
        { "one byte more", bytes + "x", KEY },
        { "a byte of the heading changed", flipped(3), KEY },
        { "a byte of the binary changed", flipped(bytes.size() - 20), KEY },
        { "a byte of the digest changed", flipped(bytes.size() - BINARY.size() - 1), KEY },
        { "an empty binary", save_gui_program(KEY, 0x875f, ""), KEY },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load_gui_program(c.bytes, c.key));
    }
}
