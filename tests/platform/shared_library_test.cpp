#include "platform/shared_library.hpp"

#include <cstring>
#include <gtest/gtest.h>

namespace mirefold::platform {
namespace {

TEST(LoadedLibrary, BindsAnExportedFunctionAndCallsIt)
{
    auto library = LoadedLibrary::open("libc.so.6");
    ASSERT_TRUE(library) << library.error();
    std::size_t (*length)(const char*) = nullptr;
    ASSERT_TRUE(library->bind(length, "strlen"));
    EXPECT_EQ(length("seven c"), 7u);
    EXPECT_EQ(library->find("mirefold_no_such_symbol"), nullptr);
}

TEST(LoadedLibrary, AMissingLibraryGivesTheLoadersReason)
{
    auto library = LoadedLibrary::open("libmirefold-missing.so.9");
    ASSERT_FALSE(library);
    EXPECT_NE(library.error().find("libmirefold-missing.so.9"), std::string::npos) << library.error();
}

}
}
