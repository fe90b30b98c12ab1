#include "support/temp_path.hpp"
#include "support/window_script.hpp"
#include "support/window_text.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// Asks the display it is given for its screen size, as a window would, and writes what it saw, its
// argument and its environment as its problems; the exit status is its own.
const char* const DISPLAY_PROBE = R"(set -u
[ -e "$OUT/stale" ] && echo "an earlier run's output is still there" >>"$OUT/problems"
size=$(/usr/bin/python3 -c 'import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
if not display:
    raise SystemExit(1)
print("%dx%d" % (x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0)))') || size="no display"
echo "${DISPLAY:-unset} $size [$1] $MARK" >>"$OUT/problems"
exit 3
)";

}

// The runner makes the output folder afresh, starts a display of the asked size whose number the
// server chose, runs the script there with its argument whole and the environment given, and gives
// back its exit status and its problems file.
TEST(WindowScript, RunsTheCheckOnADisplayOfItsOwnAndGivesBackWhatItFound)
{
    fs::path dir = mirefold::test_support::per_test_temp_path("window-script", "");
    fs::remove_all(dir);
    fs::path out = dir / "out";
    fs::create_directories(out);
    std::ofstream(out / "stale") << "from before";
    fs::path script = dir / "probe.sh";
    std::ofstream(script) << DISPLAY_PROBE;

    auto run = mirefold::test_support::run_window_script({ .script = script,
        .args = { "one argument with spaces" },
        .env = { { "MARK", "given" }, { "OUT", out.string() } },
        .out = out,
        .width = 640,
        .height = 480 });

    EXPECT_EQ(run.exit_code, 3) << run.command;
    ASSERT_TRUE(run.problems.starts_with(":")) << run.problems;
    std::string number = run.problems.substr(1, run.problems.find(' ') - 1);
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << run.problems;
    EXPECT_EQ(run.problems.substr(run.problems.find(' ')), " 640x480 [one argument with spaces] given\n");
    fs::remove_all(dir);
}
