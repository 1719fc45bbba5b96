#pragma once
// What the shell hands to other programs: the URLs it lets the system's
// default handler open. (The login item is the backend's: its form differs
// from one system to the next.)

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace norvale {

// The URLs the page may hand to the system's default handler: absolute URLs
// with the scheme http or https (with an authority), mailto or tel, without
// white space or control characters. The failure names the refused URL.
result<void> check_openable_url(std::string_view url);

}  // namespace norvale
