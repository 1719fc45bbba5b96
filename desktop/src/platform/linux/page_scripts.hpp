#pragma once
// Page-side halves of the command bridge, injected at document start into
// the top frame only. Their source is page/bridge-relay.js (the isolated
// world's relay to the native handler) and page/bridge-page.js (the page's
// `window.__NORVALE__`), which the build embeds as they are and the UI's
// linter checks.

namespace norvale::page_scripts {

inline constexpr const char* bridge_world = "norvale-bridge";
inline constexpr const char* handler_name = "norvale";

extern const char* const isolated_relay;
extern const char* const page_api;

}  // namespace norvale::page_scripts
