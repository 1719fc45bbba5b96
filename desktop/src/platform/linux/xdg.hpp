#pragma once
// The freedesktop conventions the Linux backend follows: where an
// application's configuration and data live (XDG base directories) and the
// desktop entry that starts it at log-in (XDG autostart).

#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace norvale {

// The configuration or data directory of the application on an XDG system:
// `$<xdg_var>/<identifier>`, or `$HOME/<home_fallback>/<identifier>` when the
// variable is unset, empty or relative (the XDG rules ignore relative values).
// Fails when neither gives an absolute directory.
result<std::filesystem::path> resolve_xdg_app_dir(const char* xdg_value, const char* home, std::string_view xdg_var,
                                                  std::string_view home_fallback, std::string_view identifier);

// The XDG autostart entry that starts `executable` (an absolute path) with
// "--autostart". The path is quoted as the Desktop Entry specification
// requires for an Exec key, so spaces, quotes, "$", "`", "\" and "%" in it
// survive; control characters cannot be represented and are refused.
result<std::string> autostart_desktop_entry(std::string_view executable);

// One argument of an Exec key, quoted: `"` + the argument with `"`, "`",
// "$" and "\" escaped by "\" + `"`, then "\" doubled again for the string
// value type and "%" written "%%".
std::string desktop_entry_exec_quote(std::string_view argument);

}  // namespace norvale
