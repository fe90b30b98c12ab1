/*
 * Loads the C library by name, binds functions from it and calls them, then checks how missing
 * symbols and a missing library are reported. The type of the pointer passed to a bind decides how
 * the symbol is called, so it must match the real function.
 */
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
    // A symbol that does not exist gives a null pointer, which must be checked before use.
    EXPECT_EQ(library->find("mirefold_no_such_symbol"), nullptr);
}

TEST(LoadedLibrary, ABinderBindsEveryFunctionAndNamesTheFirstMissing)
{
    auto library = LoadedLibrary::open("libc.so.6");
    ASSERT_TRUE(library) << library.error();
    std::size_t (*length)(const char*) = nullptr;
    int (*absent)() = nullptr;
    int (*also_absent)() = nullptr;
    int (*compare)(const char*, const char*) = nullptr;
    SymbolBinder bind(*library);
    bind(length, "strlen");
    // Null means that nothing has been missing so far.
    EXPECT_EQ(bind.missing(), nullptr);
    bind(absent, "mirefold_first_absent");
    bind(also_absent, "mirefold_second_absent");
    bind(compare, "strcmp");
    ASSERT_NE(bind.missing(), nullptr);
    // The first missing name stays, although a second bind failed after it.
    EXPECT_STREQ(bind.missing(), "mirefold_first_absent");
    // The binds after a missing one still happen.
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare("a", "a"), 0);
}

TEST(LoadedLibrary, AMissingLibraryGivesTheLoadersReason)
{
    auto library = LoadedLibrary::open("libmirefold-missing.so.9");
    ASSERT_FALSE(library);
    // The loader's wording may vary, so only the library's name is looked for.
    EXPECT_NE(library.error().find("libmirefold-missing.so.9"), std::string::npos) << library.error();
}

}
}
