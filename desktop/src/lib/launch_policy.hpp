#pragma once
// What the shell hands to other programs: the login item's desktop entry and
// the URLs it lets the default handler open.

#include <string>
#include <string_view>

#include "result.hpp"

namespace norvale {

// The XDG autostart entry that starts `executable` (an absolute path) with
// "--autostart". The path is quoted as the Desktop Entry specification
// requires for an Exec key, so spaces, quotes, "$", "`", "\" and "%" in it
// survive; control characters cannot be represented and are refused.
result<std::string> autostart_desktop_entry(std::string_view executable);

// One argument of an Exec key, quoted: `"` + the argument with `"`, "`",
// "$" and "\" escaped by "\" + `"`, then "\" doubled again for the string
// value type and "%" written "%%".
std::string desktop_entry_exec_quote(std::string_view argument);

// The URLs the page may hand to the system's default handler: absolute URLs
// with the scheme http or https (with an authority), mailto or tel, without
// white space or control characters. The failure names the refused URL.
result<void> check_openable_url(std::string_view url);

}  // namespace norvale
