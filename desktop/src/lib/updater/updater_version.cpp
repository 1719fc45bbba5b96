/*
 * Parses semantic version strings and orders them. parse_version strips a leading "v", then takes
 * the build metadata after the first '+' (checked, then dropped), then the pre-release after the
 * first '-'. What remains must be three numeric parts without leading zeros. compare_versions
 * parses both sides, orders major, minor and patch numerically, and leaves ties to
 * compare_pre_release. Both sides follow semver precedence rules, including the rule that a
 * release ranks above its pre-releases.
 */
#include "updater/updater_version.hpp"

#include <algorithm>
#include <charconv>

#include "updater/updater_text.hpp"

namespace norvale::updater {

using detail::split;

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> number_part(std::string_view text) {
    // semver forbids leading zeros in numeric parts ("01" is not a version).
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool identifier_ok(std::string_view id) {
    // Only ASCII letters, digits and '-' are allowed, and an identifier may not be empty, so
    // "a..b" and "1.2.3-" are refused.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

std::strong_ordering compare_pre_release(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // A version without a pre-release ranks above any with one.
    if (a.empty() || b.empty()) {
        // When one list is empty, comparing sizes the other way round ranks the empty one higher.
        // For example, with a={} and b={"rc","1"}, 2 <=> 0 is greater, so a > b. Two empty lists
        // are equal.
        return b.size() <=> a.size();
    }
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const bool a_num = all_digits(a[i]);
        const bool b_num = all_digits(b[i]);
        // Numeric identifiers have no leading zeros, so the longer one is larger: "10" > "2". When
        // the lengths are equal, the text comparison below matches numeric order and avoids
        // overflow.
        if (a_num && b_num) {
            const auto by_length = a[i].size() <=> b[i].size();
            if (std::is_neq(by_length)) {
                return by_length;
            }
        } else if (a_num != b_num) {
            // A numeric identifier ranks below an alphanumeric one, so "1" < "alpha".
            return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        // Other identifiers compare in ASCII order ("alpha" < "beta"). Uppercase letters sort
        // before lowercase ones.
        const int c = a[i].compare(b[i]);
        if (c != 0) {
            return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        }
    }
    // When all shared identifiers are equal, the longer list wins, so "alpha" < "alpha.1".
    return a.size() <=> b.size();
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
    if (!text.empty() && text.front() == 'v') {
        text.remove_prefix(1);
    }
    // Build identifiers may have leading zeros, but may not be empty, so "1.0.0+" is refused.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        const auto build = text.substr(plus + 1);
        for (const auto id : split(build, '.')) {
            if (!identifier_ok(id)) {
                return std::nullopt;
            }
        }
        text = text.substr(0, plus);
    }
    Version version;
    // The first '-' starts the pre-release, and later hyphens stay inside identifiers:
    // "1.0.0-rc-1" gives {"rc-1"}.
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        for (const auto id : split(text.substr(dash + 1), '.')) {
            if (!identifier_ok(id) || (all_digits(id) && id.size() > 1 && id.front() == '0')) {
                return std::nullopt;
            }
            version.pre_release.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    const auto parts = split(text, '.');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto major = number_part(parts[0]);
    const auto minor = number_part(parts[1]);
    const auto patch = number_part(parts[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

result<std::strong_ordering> compare_versions(std::string_view a, std::string_view b) {
    const auto left = parse_version(a);
    if (!left) {
        return fail("not a version: \"" + std::string(a) + "\"");
    }
    const auto right = parse_version(b);
    if (!right) {
        return fail("not a version: \"" + std::string(b) + "\"");
    }
    // The first unequal part decides: 0.2.0 against 0.10.0 stops at minor, where 2 < 10 gives
    // less.
    for (const auto order :
         {left->major <=> right->major, left->minor <=> right->minor, left->patch <=> right->patch}) {
        if (std::is_neq(order)) {
            return order;
        }
    }
    return compare_pre_release(left->pre_release, right->pre_release);
}

}  // namespace norvale::updater
