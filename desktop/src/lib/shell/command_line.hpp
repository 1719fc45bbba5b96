#pragma once
// The shell's command line: what a launch asks for before anything else
// starts (no toolkit, no bus name, no lock), and the texts it prints.

#include <span>
#include <string>

#include "support/result.hpp"

namespace norvale {

enum class LaunchRequest {
    run,      // start (or hand over to) the shell; --autostart is read later
    help,     // print usage_text() to standard output, exit 0
    version,  // print version_text() to standard output, exit 0
};

// The exit status of a refused command line, as the GNU and BSD tools use it.
inline constexpr int usage_error_status = 2;

// Reads argv after the program path. Accepted: --autostart, --help,
// --version; --help and --version win over the rest, whatever their order.
// Fails with "unknown option '<arg>'" or "unexpected argument '<arg>'" for
// anything else (the first such argument).
result<LaunchRequest> parse_command_line(std::span<const char* const> argv);

// The usage lines (ending in a newline) and "norvale-desktop <version>\n".
std::string usage_text();
std::string version_text();

}  // namespace norvale
