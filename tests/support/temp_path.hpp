#pragma once
// A file name in the test temporary folder that no other test of any binary shares: ctest runs
// each test in its own process, side by side, and one test's teardown must not remove another's file.
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string_view>
#include <unistd.h>

namespace mirefold::test_support {

inline std::filesystem::path per_test_temp_path(std::string_view stem, std::string_view extension)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(testing::TempDir())
        / fmt::format("{}-{}.{}-{}{}", stem, test->test_suite_name(), test->name(), ::getpid(), extension);
}

}
