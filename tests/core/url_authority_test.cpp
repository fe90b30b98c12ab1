#include "core/url_authority.hpp"

#include "core/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirefold::core {
namespace {

std::string labels(std::size_t count, std::size_t length)
{
    std::string name;
    for (std::size_t i = 0; i < count; ++i)
        name += (i ? "." : "") + std::string(length, 'a');
    return name;
}

std::string repeated_character(char32_t c, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        append_utf8(text, c);
    return text;
}

// Ideographs far apart, each of which costs several characters in the ASCII form.
std::string spread_characters(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        append_utf8(text, static_cast<char32_t>(0x4E00 + i * 997));
    return text;
}

// A name beyond ASCII passes only as the form that every mapping gives back unchanged.
TEST(HostAuthority, InternationalNamesPassOnlyAsTheirOwnMappedForm)
{
    struct Case {
        std::string authority;
        bool accepted;
    } const cases[] = {
        {"b\u00fccher.example", true},
        {"\u4f8b\u3048.\u30c6\u30b9\u30c8", true},
        {"\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444", true},
        {"\u05e2\u05d1\u05e8\u05d9\u05ea.example", true},
        {"user:pw@b\u00fccher.example:8080", true},
        {"b\u00fccher_1.example.", true},
        {"xn--bcher-kva.example", true},
        {"-a.example", true},
        {"ab--cd.example", true},
        // A capital beyond ASCII maps to its small letter, so the name is not its own form.
        {"B\u00dcCHER.example", false},
        {"bu\u0308cher.example", false},
        {"\uff45xample.com", false},
        {"a\u2260b.example", false},
        {"1a.\u05e2\u05d1\u05e8\u05d9\u05ea", false},
        {"xn--abc.example", false},
        {"xn--bcher-kva\u3002example", false},
        {"fa\u00df.example", false},
        {"user\uff03@host.example", false},
        {"user\uff1a\uff20@host.example", false},
        {"\u00e9t\u00e9@host.example", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authority);
        EXPECT_EQ(is_host_authority(c.authority), c.accepted);
    }
}

TEST(HostAuthority, NamesKeepToTheLengthsOfTheDomainNameSystem)
{
    struct Case {
        std::string authority;
        bool accepted;
    } const cases[] = {
        {std::string(63, 'a') + ".example", true},
        {std::string(64, 'a') + ".example", false},
        {labels(4, 62) + ".a", true},
        {labels(4, 62) + ".a.", true},
        {labels(4, 62) + ".ab", false},
        {labels(5, 59), false},
        // The limits hold for the ASCII form: 75 bytes of one repeated character are 31 there,
        // 60 bytes of twenty different ones are 64.
        {repeated_character(U'\u4f8b', 25) + ".example", true},
        {spread_characters(20) + ".example", false},
        {spread_characters(19) + ".example", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authority);
        EXPECT_EQ(is_host_authority(c.authority), c.accepted);
    }
}

}
}
