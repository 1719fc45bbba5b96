/*
 * Maps the result of probing for a notification server onto a web permission state and onto the
 * steps of a permission request. The first probe grants, fails at once or asks to wait, and a
 * second probe after the wait settles the outcome. Each switch covers all three probe values; the
 * trailing return only runs for a value outside the enumerators.
 */
#include "notification_permission.hpp"

namespace norvale {

std::string_view permission_state_for_probe(NotificationServerProbe probe) {
    switch (probe) {
        case NotificationServerProbe::answered:
            return "granted";
        case NotificationServerProbe::absent:
            return "default";
        case NotificationServerProbe::timed_out:
            // A timed-out server reads as "unsupported", while an absent one stays "default".
            return "unsupported";
    }
    return "default";
}

PermissionRequestStep permission_request_step(NotificationServerProbe first_probe) {
    switch (first_probe) {
        case NotificationServerProbe::answered:
            return PermissionRequestStep::granted;
        case NotificationServerProbe::absent:
            return PermissionRequestStep::fail_unavailable;
        case NotificationServerProbe::timed_out:
            // Only a timeout asks to wait; an absent server fails at once.
            return PermissionRequestStep::wait_for_server;
    }
    return PermissionRequestStep::fail_unavailable;
}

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
