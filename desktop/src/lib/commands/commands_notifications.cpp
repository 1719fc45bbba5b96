// The notification commands: availability and permission in the page's
// vocabulary, the Windows-only toast, and the notification plug-in.

#include "commands/command_handlers.hpp"

#include "shell/notification_permission.hpp"

namespace norvale::command_handlers {

// Reports whether notifications may be shown, from one probe at the state timeout; the answer is
// the JSON literal true or false, and in the tests an absent server gives false.
void cmd_is_desktop_native_notification_available(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    ctx.services.probe_notification_server(notification_state_timeout_ms, [reply](NotificationServerProbe probe) {
        reply(bool_json(notifications_permitted(probe)));
    });
}

// Maps one probe to the page's permission word, sent as a JSON string: in the tests an answering
// server gives "granted", an absent one "default" and one that does not answer in time
// "unsupported".
void cmd_get_desktop_notification_permission_state(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    ctx.services.probe_notification_server(notification_state_timeout_ms, [reply](NotificationServerProbe probe) {
        reply(dump(json(std::string(permission_state_for_probe(probe)))));
    });
}

// At most two probes. The first, at the short state timeout, settles the granted and unavailable
// cases at once. Only when it calls for waiting does a second probe run, with the longer request
// timeout (5000 then 120000 ms in the tests).
void cmd_request_desktop_notification_permission(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    // A pointer to the services, which live for the whole process, is captured so the first
    // callback can start the second probe after this function has returned.
    DesktopServices* services = &ctx.services;
    services->probe_notification_server(notification_state_timeout_ms, [services,
                                                                        reply](NotificationServerProbe first) mutable {
        switch (permission_request_step(first)) {
            case PermissionRequestStep::granted:
                reply(bool_json(true));
                return;
            case PermissionRequestStep::fail_unavailable:
                reply(fail(std::string(notification_unavailable_text)));
                return;
            case PermissionRequestStep::wait_for_server:
                break;
        }
        // Each outcome replies exactly once; a second timeout and an unavailable server get
        // different failure texts, so the page can tell them apart.
        services->probe_notification_server(notification_request_timeout_ms, [reply](NotificationServerProbe second) {
            switch (permission_request_outcome(second)) {
                case PermissionRequestOutcome::granted:
                    reply(bool_json(true));
                    return;
                case PermissionRequestOutcome::timed_out:
                    reply(fail(std::string(notification_request_timeout_text)));
                    return;
                case PermissionRequestOutcome::unavailable:
                    reply(fail(std::string(notification_unavailable_text)));
                    return;
            }
        });
    });
}

// Always refuses on this platform. Its arguments are still checked by the table first, so a call
// missing body gets the invalid-argument text instead of this one.
void cmd_show_desktop_toast(CommandContext& /*ctx*/, const json& /*args*/, const Reply& reply) {
    reply(fail("show_desktop_toast is only supported on Windows"));
}

// The notification plug-in's form of the availability check: the same probe and the same true or
// false.
void cmd_notification_is_permission_granted(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    ctx.services.probe_notification_server(notification_state_timeout_ms, [reply](NotificationServerProbe probe) {
        reply(bool_json(notifications_permitted(probe)));
    });
}

// Never prompts: only the state probe runs, and the answer is already JSON text (a quoted string).
void cmd_notification_request_permission(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    ctx.services.probe_notification_server(notification_state_timeout_ms, [reply](NotificationServerProbe probe) {
        // The plug-in's vocabulary has no "unsupported": what is not granted
        // is still undecided.
        reply(std::string(notifications_permitted(probe) ? "\"granted\"" : "\"default\""));
    });
}

// Builds the post from the checked arguments: id and title are required, while body and extra are
// taken only when they hold a string or an object, so an absent or null one keeps the empty
// default.
void cmd_notification_notify(CommandContext& ctx, const json& args, const Reply& reply) {
    NotificationPost post;
    post.id = i32_arg(args, "id");
    post.title = string_arg(args, "title");
    if (const auto it = args.find("body"); it != args.end() && it->is_string()) {
        post.body = it->get<std::string>();
    }
    if (const auto it = args.find("extra"); it != args.end() && it->is_object()) {
        post.extra = *it;
    }
    // An absent or null autoCancel means true.
    post.auto_cancel = optional_bool_arg(args, "autoCancel").value_or(true);
    // The reply waits for the server's answer, which arrives through the service's callback.
    ctx.services.post_notification(post, [reply](const result<void>& posted) { reply(from_void(posted)); });
}

}  // namespace norvale::command_handlers
