/*
 * Builds the text of an XDG autostart desktop entry for the running executable and decides which
 * URLs may be handed to the system's default handler. desktop_entry_exec_quote applies two escape
 * levels in a fixed order: first the quoting of an Exec argument, then the escaping of a string
 * value, which doubles every backslash and writes "%" as "%%". autostart_desktop_entry checks the
 * path before quoting it. check_openable_url tests length, then characters, then scheme syntax,
 * then the rules of the scheme, and returns the first failure. The anonymous helpers lower-case
 * the scheme and shorten URLs quoted in error texts.
 */
#include "launch_policy.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "norvale_config.hpp"

namespace norvale {

namespace {

// 32 * 1024 = 32768 characters; a URL of exactly this length passes, and it is checked first so
// the later scans never run on longer input.
constexpr std::size_t max_openable_url_length = std::size_t{32} * 1024;

// Each byte goes through unsigned char before std::tolower, since passing a negative char value to
// it is undefined.
std::string lower_ascii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A URL quoted in an error keeps at most 200 characters plus "...", so even a 32768-character URL
// gives a short message; shorter URLs are shown whole.
std::string shown(std::string_view url) {
    constexpr std::size_t max_shown = 200;
    return url.size() > max_shown ? std::string(url.substr(0, max_shown)) + "..." : std::string(url);
}

}  // namespace

std::string desktop_entry_exec_quote(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        // Inside the double quotes these four characters keep a special meaning, so each gets a
        // backslash at this level: a"b becomes "a\"b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted.push_back('\\');
        }
        quoted.push_back(c);
    }
    quoted.push_back('"');
    // The Exec value is itself a "string" value, whose own escape level
    // doubles every backslash; field codes make "%" special.
    std::string value;
    // This second pass also doubles the backslashes added above, so a"b ends as "a\\"b", which is
    // the form the test expects.
    for (const char c : quoted) {
        if (c == '\\') {
            value += "\\\\";
        } else if (c == '%') {
            value += "%%";
        } else {
            value.push_back(c);
        }
    }
    return value;
}

result<std::string> autostart_desktop_entry(std::string_view executable) {
    if (executable.empty() || executable.front() != '/') {
        return fail("autostart needs an absolute executable path, got \"" + std::string(executable) + "\"");
    }
    // A newline would end the Exec line and let the rest of the path read as a key of its own, so
    // control characters are refused rather than escaped.
    if (std::any_of(executable.begin(), executable.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        return fail("autostart cannot start an executable whose path holds control characters: \"" +
                    std::string(executable) + "\"");
    }
    std::string entry = "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += std::string("Name=") + config::product_name + "\n";
    entry += std::string("Comment=") + config::description + "\n";
    // "--autostart" stays outside the quotes, so it is a separate argument.
    entry += "Exec=" + desktop_entry_exec_quote(executable) + " --autostart\n";
    entry += "Terminal=false\n";
    entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

result<void> check_openable_url(std::string_view url) {
    if (url.size() > max_openable_url_length) {
        return fail("refused to open a URL of " + std::to_string(url.size()) + " characters");
    }
    if (std::any_of(url.begin(), url.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            // Bytes up to 0x20 cover the space and every C0 control, so even a leading space
            // refuses the URL; bytes from 0x80 up pass.
            return u <= 0x20 || u == 0x7f;
        })) {
        return fail("refused to open \"" + shown(url) + "\": white space or control characters");
    }
    // The scheme must start with a letter, followed by letters, digits, "+", "-" or "." up to the
    // first colon: "/r/topic" has no colon and "-x:y" starts with "-", so both count as not
    // absolute.
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(url[0])) == 0 ||
        !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
        })) {
        return fail("refused to open \"" + shown(url) + "\": not an absolute URL");
    }
    const std::string scheme = lower_ascii(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.size() <= 2 || rest.substr(0, 2) != "//" || rest[2] == '/') {
            return fail("refused to open \"" + shown(url) + "\": no host");
        }
        return success();
    }
    if (scheme == "mailto" || scheme == "tel") {
        // mailto and tel only need something after the colon; its content is not checked.
        if (rest.empty()) {
            return fail("refused to open \"" + shown(url) + "\": empty " + scheme + " address");
        }
        return success();
    }
    // Every other scheme, file and javascript among them, is refused and named in the message.
    return fail("refused to open \"" + shown(url) + "\": scheme " + scheme + " is not one of http, https, mailto, tel");
}

}  // namespace norvale
