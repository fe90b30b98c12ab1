/*
 * Checks how release versions are read and ordered, with tables that pair a text with the wanted
 * result. The first table covers a single number and the error for each kind of bad text; the
 * second covers the three-part form, where a failure gives only an empty optional. The last test
 * also ties the program's own version to 0.4.1.
 */
#include "update/release_version.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace mirefold::update;

TEST(ReleaseVersion, VersionNumbersReadOneUnsignedDecimal)
{
    struct Case {
        std::string text;
        std::expected<std::uint64_t, VersionNumberError> want;
    };
    // 18446744073709551615 is 2^64 - 1, so one more is the first value out of range. A lone sign
    // is a bad character, not empty text.
    const Case cases[] = {
        { "", std::unexpected(VersionNumberError::EmptyText) },
        { "+", std::unexpected(VersionNumberError::BadCharacter) },
        { "-", std::unexpected(VersionNumberError::BadCharacter) },
        { "-1", std::unexpected(VersionNumberError::BadCharacter) },
        { "+5", 5 },
        { "007", 7 },
        { " 7", std::unexpected(VersionNumberError::BadCharacter) },
        { "18446744073709551615", 18446744073709551615ULL },
        { "18446744073709551616", std::unexpected(VersionNumberError::OutOfRange) },
        // The overflow comes before the letter.
        { std::string(20, '9') + "x", std::unexpected(VersionNumberError::OutOfRange) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_version_number(c.text), c.want) << '"' << c.text << '"';
}

TEST(ReleaseVersion, ReleaseVersionsAreThreeNumbersAfterTrimmingAndLeadingVs)
{
    const ReleaseVersion v041 { 0, 4, 1 };
    struct Case {
        std::string text;
        std::optional<ReleaseVersion> want;
    };
    // Outer white space is trimmed before the leading v's go, and not again after: " v1.2.3 "
    // reads, but "v 1.2.3" leaves a space before the 1 and fails.
    const Case cases[] = {
        { "0.4.1", v041 },
        { " 0.4.1\n", v041 },
        { "v0.4.1", v041 },
        { "vv0.4.1", v041 },
        { "00.04.001", v041 },
        { " v1.2.3 ", ReleaseVersion { 1, 2, 3 } },
        { "1.+2.3", ReleaseVersion { 1, 2, 3 } },
        { "18446744073709551615.0.0", ReleaseVersion { 18446744073709551615ULL, 0, 0 } },
        { "18446744073709551616.0.0", std::nullopt },
        { "1.-2.3", std::nullopt },
        { "1..3", std::nullopt },
        { "1.2", std::nullopt },
        { "1.2.3.4", std::nullopt },
        { "1.2.3.", std::nullopt },
        { "1.2.3-beta.1", std::nullopt },
        { "1.2.3+build", std::nullopt },
        { "V1.2.3", std::nullopt },
        { "", std::nullopt },
        { "v", std::nullopt },
        { "v 1.2.3", std::nullopt },
        { "1.2. 3", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_release_version(c.text), c.want) << '"' << c.text << '"';
}

TEST(ReleaseVersion, VersionsCompareByNumberNotByText)
{
    // As text, "0.10.0" would sort before "0.9.9", because '1' comes before '9'.
    EXPECT_GT((ReleaseVersion { 0, 10, 0 }), (ReleaseVersion { 0, 9, 9 }));
    EXPECT_GT((ReleaseVersion { 1, 0, 0 }), (ReleaseVersion { 0, 99, 99 }));
    EXPECT_EQ(parse_release_version(APP_VERSION), parse_release_version("v0.4.1"));
}
