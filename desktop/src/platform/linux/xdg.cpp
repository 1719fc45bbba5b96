/*
 * Works out per-application XDG directories and writes the autostart desktop entry, quoting the
 * executable path for its Exec line.
 */
#include "xdg.hpp"

#include <algorithm>

#include "norvale_config.hpp"

namespace norvale {

// Uses the XDG variable when it holds an absolute path, and otherwise uses $HOME joined with the
// fallback, e.g. home "/home/u" with fallback ".config" and identifier "app" gives
// "/home/u/.config/app". Relative values are skipped as if unset.
result<std::filesystem::path> resolve_xdg_app_dir(const char* xdg_value, const char* home, std::string_view xdg_var,
                                                  std::string_view home_fallback, std::string_view identifier) {
    if (xdg_value != nullptr && *xdg_value != '\0' && std::filesystem::path(xdg_value).is_absolute()) {
        return std::filesystem::path(xdg_value) / identifier;
    }
    if (home != nullptr && *home != '\0' && std::filesystem::path(home).is_absolute()) {
        return std::filesystem::path(home) / home_fallback / identifier;
    }
    return fail(std::string("neither $") + std::string(xdg_var) + " nor $HOME names an absolute directory");
}

// Quotes in two layers. "/opt/x$y" first becomes "\"/opt/x\$y\"", then its backslash is doubled,
// giving "\"/opt/x\\$y\"". "/a%b" becomes "\"/a%%b\"".
std::string desktop_entry_exec_quote(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted.push_back('\\');
        }
        quoted.push_back(c);
    }
    quoted.push_back('"');
    // The Exec value is itself a "string" value, whose own escape level
    // doubles every backslash; field codes make "%" special.
    std::string value;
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
    // A byte such as a newline would end the Exec line early and begin a new line in the entry, so
    // any path holding control characters is refused.
    if (std::any_of(executable.begin(), executable.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        return fail("autostart cannot start an executable whose path holds control characters: \"" +
                    std::string(executable) + "\"");
    }
    std::string entry = "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += std::string("Name=") + config::product_name + "\n";
    entry += std::string("Comment=") + config::description + "\n";
    // The flag sits outside the quotes, so the program gets it as a separate argument.
    entry += "Exec=" + desktop_entry_exec_quote(executable) + " --autostart\n";
    entry += "Terminal=false\n";
    entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

}  // namespace norvale
