#pragma once
// Release versions: which of two is newer.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace norvale::updater {

// Semantic versions (major.minor.patch, an optional pre-release after "-",
// build metadata after "+" ignored), ordered as semver.org says. A leading
// "v" is accepted because release tags often carry one.
struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
};

std::optional<Version> parse_version(std::string_view text);
// Fails with the text that is not a version.
result<std::strong_ordering> compare_versions(std::string_view a, std::string_view b);

}  // namespace norvale::updater
