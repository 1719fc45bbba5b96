/*
 * Table tests for compare_versions, covering numeric parts, a leading "v", ignored build metadata
 * and pre-release precedence. They also cover the texts that parse_version refuses and
 * compare_versions' error message.
 */
#include "updater/updater_version.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <tuple>
#include <vector>

namespace norvale::updater {
namespace {

TEST(UpdaterVersions, OrderAsSemanticVersions) {
    using O = std::strong_ordering;
    // Each row is a, b and the expected order. For example, "alpha.2" < "alpha.10" because numbers
    // compare by value, and "1" < "alpha" because a number ranks below text.
    const std::vector<std::tuple<const char*, const char*, O>> cases = {
        {"0.1.59", "0.1.60", O::less},
        {"0.1.60", "0.1.59", O::greater},
        {"0.2.0", "0.10.0", O::less},  // numbers, not text
        {"1.0.0", "1.0.0", O::equal},
        {"v1.0.0", "1.0.0", O::equal},
        {"1.0.0+build.7", "1.0.0", O::equal},
        {"1.0.0-rc.1", "1.0.0", O::less},
        {"1.0.0-alpha", "1.0.0-alpha.1", O::less},
        {"1.0.0-alpha.2", "1.0.0-alpha.10", O::less},
        {"1.0.0-alpha.beta", "1.0.0-beta", O::less},
        {"1.0.0-1", "1.0.0-alpha", O::less},
    };
    for (const auto& [a, b, expected] : cases) {
        const auto order = compare_versions(a, b);
        ASSERT_TRUE(order.ok()) << a << " vs " << b << ": " << order.error();
        EXPECT_EQ(*order, expected) << a << " vs " << b;
    }
}

TEST(UpdaterVersions, RefusesWhatIsNotAVersion) {
    // Among these, "1.2.3-" has an empty pre-release, "1.2.3-a..b" has an empty identifier, and "
    // 1.2.3" has a leading space that is not stripped.
    for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", " 1.2.3"}) {
        EXPECT_FALSE(parse_version(text).has_value()) << text;
    }
    // The left side parses, so the error names the right side's text in quotes.
    const auto order = compare_versions("0.1.59", "latest");
    ASSERT_FALSE(order.ok());
    EXPECT_EQ(order.error(), "not a version: \"latest\"");
}

}  // namespace
}  // namespace norvale::updater
