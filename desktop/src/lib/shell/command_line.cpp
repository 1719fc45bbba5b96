/*
 * Turns the launch arguments into a LaunchRequest, and builds the help and version texts from
 * build-time configuration values. A single pass records the help and version flags and the first
 * refused argument. Precedence among them is decided only after the loop, so argument order never
 * matters.
 */
#include "shell/command_line.hpp"

#include <string_view>

#include "norvale_config.hpp"

namespace norvale {

result<LaunchRequest> parse_command_line(std::span<const char* const> argv) {
    bool help = false;
    bool version = false;
    std::string refused;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        // A null entry is read as the empty string and is then refused as "unexpected argument
        // ''".
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg != "--autostart" && refused.empty()) {
            refused = (arg.starts_with('-') ? "unknown option '" : "unexpected argument '") + std::string(arg) + "'";
        }
    }
    // Asking for help is answered even beside a mistake: it is what the
    // mistaken user wants next.
    if (help) {
        return LaunchRequest::help;
    }
    // Version also wins over a refused argument, but loses to help.
    if (version) {
        return LaunchRequest::version;
    }
    if (!refused.empty()) {
        return fail(refused);
    }
    return LaunchRequest::run;
}

std::string usage_text() {
    return std::string("Usage: ") + config::package_name +
           " [--autostart]\n"
           "Norvale (溯衡), the desktop client of the Norvale topic-monitoring service.\n"
           "A second start hands over to the running one, which shows its window.\n"
           "\n"
           "  --autostart  start with the window hidden, only the tray icon shown\n"
           "               (the login item passes it)\n"
           "  --help       print this help and exit\n"
           "  --version    print the version and exit\n";
}

std::string version_text() {
    return std::string(config::package_name) + " " + config::version + "\n";
}

}  // namespace norvale
