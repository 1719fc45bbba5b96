#pragma once
// Which pages are the application. Everything that trusts a page (the
// command bridge, the navigation guard, the injected page scripts, the first
// load) asks here, so a build setting changes all of them at once.

#include <string>
#include <string_view>
#include <vector>

namespace norvale {

// The origins of the application's own pages: the embedded assets'
// scheme, plus the development server in a development build.
const std::vector<std::string>& app_origins();

// True for exactly the origins above (compared as given: origins are kept
// in lower case with no trailing slash).
bool is_app_origin(std::string_view origin);

// The address the window loads first.
const char* app_start_url();

}  // namespace norvale
