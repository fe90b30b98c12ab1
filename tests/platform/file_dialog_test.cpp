#include "platform/file_dialog.hpp"
#include "platform/fs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mirefold::platform {
namespace {

bool gtk_is_loaded()
{
    auto maps = read_file_capped("/proc/self/maps", 64u << 20);
    EXPECT_TRUE(maps);
    return maps && maps->find("libgtk-3") != std::string::npos;
}

// GTK is loaded only for a dialog the desktop itself shows; an answered one never needs it.
TEST(FileDialog, AnAnsweredDialogLeavesGtkUnloaded)
{
    EXPECT_FALSE(gtk_is_loaded()) << "GTK is loaded at start";
    ASSERT_EQ(::setenv(FILE_DIALOG_ANSWER_ENV, "/tmp/chosen.json", 1), 0);
    auto chosen = choose_file({ FileDialogKind::Open, "Projects", { "json" }, {} });
    ::unsetenv(FILE_DIALOG_ANSWER_ENV);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::filesystem::path("/tmp/chosen.json"));
    EXPECT_FALSE(gtk_is_loaded());
}

}
}
