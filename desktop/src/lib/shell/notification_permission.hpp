#pragma once
// Notification permission in the page's vocabulary ("granted", "denied",
// "default", "unsupported"). On a freedesktop system there is no
// per-application permission: notifications are possible exactly when a
// notification server answers on the session bus.

#include <string_view>

namespace norvale {

inline constexpr std::string_view notification_unavailable_text =
    "UNUserNotificationCenter unavailable in dev build; use WebView fallback";
inline constexpr std::string_view notification_request_timeout_text = "notification permission request timed out";

// How long the permission state and the permission request may wait.
inline constexpr int notification_state_timeout_ms = 5000;
inline constexpr int notification_request_timeout_ms = 120000;

// The outcome of asking the session bus's notification server for its
// identity within a time limit.
enum class NotificationServerProbe {
    answered,   // a server replied
    absent,     // nobody owns or can be started for the name
    timed_out,  // the call did not finish in time
};

// The one reading of the server's state as the page's permission, which
// every other answer (availability, the plug-in's calls, the web view's own
// `Notification` API) is derived from:
//   answered  -> "granted"
//   absent    -> "default": nothing was refused, there is only nobody to
//                show notifications; the page falls back to its own path,
//                which asks again
//   timed_out -> "unsupported": the system did not answer in time
std::string_view permission_state_for_probe(NotificationServerProbe probe);

// True exactly when the state above is "granted".
bool notifications_permitted(NotificationServerProbe probe);

// What a permission request does after the first probe.
enum class PermissionRequestStep {
    granted,           // answer true, ask nobody
    fail_unavailable,  // reject with notification_unavailable_text
    wait_for_server,   // probe again, for up to the request's limit
};
PermissionRequestStep permission_request_step(NotificationServerProbe first_probe);

// The final answer of a request that had to wait: a server that answers in
// time grants; one that never does is a time-out; a server that went away
// is unavailable.
enum class PermissionRequestOutcome { granted, timed_out, unavailable };
PermissionRequestOutcome permission_request_outcome(NotificationServerProbe second_probe);

}  // namespace norvale
