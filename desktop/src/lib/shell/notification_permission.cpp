/*
 * Translates the outcome of probing the notification server into the page's permission state and
 * into the steps of a permission request. The first-probe step is derived from the state string,
 * so the step and the state cannot disagree. The second probe is mapped directly to a final
 * outcome.
 */
#include "shell/notification_permission.hpp"

namespace norvale {

std::string_view permission_state_for_probe(NotificationServerProbe probe) {
    switch (probe) {
        case NotificationServerProbe::answered:
            return "granted";
        case NotificationServerProbe::absent:
            return "default";
        case NotificationServerProbe::timed_out:
            return "unsupported";
    }
    // Reached only for a value outside the enum's listed ones.
    return "default";
}

bool notifications_permitted(NotificationServerProbe probe) {
    return permission_state_for_probe(probe) == "granted";
}

// absent gives "default" and then fail_unavailable. timed_out gives "unsupported" and then
// wait_for_server.
PermissionRequestStep permission_request_step(NotificationServerProbe first_probe) {
    const std::string_view state = permission_state_for_probe(first_probe);
    if (state == "granted") {
        return PermissionRequestStep::granted;
    }
    // The system did not answer: worth waiting for. With no server at all
    // there is nobody to ask.
    return state == "unsupported" ? PermissionRequestStep::wait_for_server : PermissionRequestStep::fail_unavailable;
}

// After waiting, absent means the server went away, and timed_out is reported as a time-out rather
// than as unavailable.
PermissionRequestOutcome permission_request_outcome(NotificationServerProbe second_probe) {
    switch (second_probe) {
        case NotificationServerProbe::answered:
            return PermissionRequestOutcome::granted;
        case NotificationServerProbe::timed_out:
            return PermissionRequestOutcome::timed_out;
        case NotificationServerProbe::absent:
            return PermissionRequestOutcome::unavailable;
    }
    return PermissionRequestOutcome::unavailable;
}

}  // namespace norvale
