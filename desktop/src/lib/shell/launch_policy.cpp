/*
 * Decides whether a URL may be handed to the system's default handler. Checks run in a fixed
 * order: length, forbidden bytes, scheme syntax, then the rules for each allowed scheme. Every
 * refusal names the URL through a shortened form, so messages stay bounded.
 */
#include "shell/launch_policy.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace norvale {

namespace {

// 32 * 1024 = 32768 characters. It is checked first, so oversized input is never scanned, and its
// message gives only the length.
constexpr std::size_t max_openable_url_length = std::size_t{32} * 1024;

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A 300-character URL is shown as its first 200 characters followed by "...".
std::string shown(std::string_view url) {
    constexpr std::size_t max_shown = 200;
    return url.size() > max_shown ? std::string(url.substr(0, max_shown)) + "..." : std::string(url);
}

}  // namespace

result<void> check_openable_url(std::string_view url) {
    if (url.size() > max_openable_url_length) {
        return fail("refused to open a URL of " + std::to_string(url.size()) + " characters");
    }
    // Bytes up to 0x20 cover space and the C0 controls, and 0x7f is DEL. Bytes of 0x80 and above
    // pass.
    if (std::any_of(url.begin(), url.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u == 0x7f;
        })) {
        return fail("refused to open \"" + shown(url) + "\": white space or control characters");
    }
    // The scheme must begin with a letter and continue with letters, digits, '+', '-' or '.'.
    // "/r/topic" has no colon, and "-x:y" fails on its first character.
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(url[0])) == 0 ||
        !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
        })) {
        return fail("refused to open \"" + shown(url) + "\": not an absolute URL");
    }
    // Lowercased so that "HTTP:" is accepted. The lowercase form also appears in the refusal
    // message.
    const std::string scheme = lower_ascii(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.size() <= 2 || rest.substr(0, 2) != "//" || rest[2] == '/') {
            return fail("refused to open \"" + shown(url) + "\": no host");
        }
        return success();
    }
    // Any non-empty text after the colon is accepted.
    if (scheme == "mailto" || scheme == "tel") {
        if (rest.empty()) {
            return fail("refused to open \"" + shown(url) + "\": empty " + scheme + " address");
        }
        return success();
    }
    return fail("refused to open \"" + shown(url) + "\": scheme " + scheme + " is not one of http, https, mailto, tel");
}

}  // namespace norvale
