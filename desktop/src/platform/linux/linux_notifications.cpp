// Notifications on a freedesktop session: the notification server on the
// session bus stands in for the per-application permission of other
// systems, notifications are posted to it over GDBus without waiting, and
// the "default" action reports a click.

#include <gio/gio.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "glib_ownership.hpp"
#include "linux_commands.hpp"
#include "norvale_config.hpp"

namespace norvale {

namespace {

constexpr const char* notifications_name = "org.freedesktop.Notifications";
constexpr const char* notifications_path = "/org/freedesktop/Notifications";

// A heap box that carries the completion through GDBus's user data. on_probe_reply takes it back
// into a unique_ptr, so it is freed exactly once, on success or error.
struct ProbeCall {
    std::function<void(NotificationServerProbe)> done;
};

void on_probe_reply(GObject* source, GAsyncResult* res, gpointer data) {
    std::unique_ptr<ProbeCall> call(static_cast<ProbeCall*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &error);
    // Any reply at all counts as answered; its contents are not read.
    if (reply != nullptr) {
        call->done(NotificationServerProbe::answered);
        return;
    }
    // Only a timeout is told apart from the other errors; every other error (no owner of the name,
    // a refused call) counts as absent.
    const bool timed_out = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    call->done(timed_out ? NotificationServerProbe::timed_out : NotificationServerProbe::absent);
}

// The output is compact, non-ASCII is kept as is, and invalid UTF-8 is replaced by U+FFFD rather
// than throwing. Titles, tags and extras come from the page and may hold any bytes.
std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void probe_notification_server_async(int timeout_ms, std::function<void(NotificationServerProbe)> done) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // Without a session bus, done runs at once on the caller's stack instead of later from the
    // main loop.
    if (bus == nullptr) {
        done(NotificationServerProbe::absent);
        return;
    }
    // GetServerInformation is answered by every server and starts an
    // activatable one; an answer is the only proof that someone listens.
    g_dbus_connection_call(bus, notifications_name, notifications_path, notifications_name, "GetServerInformation",
                           nullptr, G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr,
                           on_probe_reply, new ProbeCall{std::move(done)});
}

void LinuxServices::probe_notification_server(int timeout_ms, std::function<void(NotificationServerProbe)> done) {
    probe_notification_server_async(timeout_ms, std::move(done));
}

// Each call carries a payload of its id, extra and a null actionTypeId. Only a notification the
// server accepted is recorded, under the server's id, with no web object. done still runs after
// the services are gone; only the posted_ write is skipped.
void LinuxServices::post_notification(const NotificationPost& notification, std::function<void(result<void>)> done) {
    nlohmann::json payload = {{"id", notification.id}, {"extra", notification.extra}, {"actionTypeId", nullptr}};
    std::weak_ptr<bool> alive = alive_;
    notifications_.post(notification.title, notification.body, !notification.auto_cancel,
                        [this, alive, payload = json_text(payload), done = std::move(done)](result<std::uint32_t> id) {
                            if (!id) {
                                done(fail(id.error()));
                                return;
                            }
                            if (!alive.expired()) {
                                posted_[*id] = Posted{"plugin:notification://action", payload, nullptr};
                            }
                            done(success());
                        });
}

void LinuxServices::on_action(std::uint32_t id) {
    const auto it = posted_.find(id);
    // Tagless web notifications are recorded with an empty event, so a click on one raises
    // nothing.
    if (it == posted_.end() || it->second.activation_event.empty()) {
        return;
    }
    platform_.emit_event(it->second.activation_event, it->second.payload_json);
}

// The server closed the notification, so its action can no longer come. Erasing the entry drops
// the shared reference on the web object, after its "closed" handler is disconnected so it cannot
// ask the server to close the notification again.
void LinuxServices::forget(std::uint32_t id) {
    const auto it = posted_.find(id);
    if (it == posted_.end()) {
        return;
    }
    if (it->second.web) {
        g_signal_handlers_disconnect_by_data(it->second.web.get(), this);
    }
    posted_.erase(it);
}

void LinuxServices::tell_web_context(WebKitWebContext* context) const {
    g_autoptr(WebKitSecurityOrigin) origin = webkit_security_origin_new_for_uri(app_uri_.c_str());
    // With no answer yet or a negative one, nothing is granted and nothing is denied, so the
    // page's permission stays default and a request asks the server again.
    const bool granted = last_probe_.has_value() && notifications_permitted(*last_probe_);
    GList* allowed = granted ? g_list_append(nullptr, origin) : nullptr;
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    // Only the list cells are freed; the origin is released by its autoptr.
    g_list_free(allowed);
}

void LinuxServices::on_initialize_permissions(WebKitWebContext* context, gpointer self) {
    static_cast<LinuxServices*>(self)->tell_web_context(context);
}

gboolean LinuxServices::on_permission_request(WebKitWebView* /*view*/, WebKitPermissionRequest* request,
                                              gpointer self) {
    // Returning FALSE leaves every other kind of request to WebKit's default handling.
    if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        return FALSE;
    }
    auto* services = static_cast<LinuxServices*>(self);
    std::weak_ptr<bool> alive = services->alive_;
    // share_ref keeps the request alive until the probe answers. The request is always answered,
    // even when the services are gone; only last_probe_ needs them.
    services->probe_notification_server(notification_request_timeout_ms,
                                        [services, alive, request = share_ref(request)](NotificationServerProbe probe) {
                                            if (!alive.expired()) {
                                                services->last_probe_ = probe;
                                            }
                                            if (notifications_permitted(probe)) {
                                                webkit_permission_request_allow(request.get());
                                            } else {
                                                webkit_permission_request_deny(request.get());
                                            }
                                        });
    return TRUE;
}

gboolean LinuxServices::on_query_permission_state(WebKitWebView* /*view*/, WebKitPermissionStateQuery* query,
                                                  gpointer self) {
    const char* name = webkit_permission_state_query_get_name(query);
    if (name == nullptr || std::string_view(name) != "notifications") {
        return FALSE;
    }
    // The page's permission as its state says: "granted", or undecided
    // ("default", "unsupported"), which a request asks the server about.
    auto* services = static_cast<LinuxServices*>(self);
    // The query is held by hand across the asynchronous probe and released right after it is
    // finished.
    webkit_permission_state_query_ref(query);
    std::weak_ptr<bool> alive = services->alive_;
    services->probe_notification_server(notification_state_timeout_ms, [services, alive,
                                                                        query](NotificationServerProbe probe) {
        if (!alive.expired()) {
            services->last_probe_ = probe;
        }
        webkit_permission_state_query_finish(
            query, notifications_permitted(probe) ? WEBKIT_PERMISSION_STATE_GRANTED : WEBKIT_PERMISSION_STATE_PROMPT);
        webkit_permission_state_query_unref(query);
    });
    return TRUE;
}

gboolean LinuxServices::on_show_notification(WebKitWebView* /*view*/, WebKitNotification* web, gpointer self) {
    auto* services = static_cast<LinuxServices*>(self);
    const char* title = webkit_notification_get_title(web);
    const char* body = webkit_notification_get_body(web);
    const char* tag = webkit_notification_get_tag(web);
    std::string payload;
    nlohmann::json failure = {{"notificationId", nullptr}};
    // An empty tag is treated like a missing one: no activation payload, and the failure event
    // carries a null notificationId.
    if (tag != nullptr && *tag != '\0') {
        payload = json_text(nlohmann::json{{"notificationId", tag}});
        failure["notificationId"] = tag;
    }
    // The page closing its notification before the server answered closes
    // ours as soon as it exists.
    auto closed_early = std::make_shared<bool>(false);
    // The flag's raw pointer stays valid because the completion lambda holds closed_early; the
    // completion disconnects this handler before anything else.
    const gulong early_handler = g_signal_connect_data(
        web, "closed", G_CALLBACK(+[](WebKitNotification* /*w*/, gpointer flag) { *static_cast<bool*>(flag) = true; }),
        closed_early.get(), nullptr, static_cast<GConnectFlags>(0));
    std::weak_ptr<bool> alive = services->alive_;
    // Posted without waiting: a stalled server holds up only this one.
    services->notifications_.post(
        title != nullptr ? title : "", body != nullptr ? body : "", false,
        [services, alive, owned = share_ref(web), early_handler, closed_early, payload,
         failure = std::move(failure)](result<std::uint32_t> id) mutable {
            WebKitNotification* shown = owned.get();
            // The disconnect comes before the alive check so the handler never outlives the flag,
            // whichever way the completion returns.
            g_signal_handler_disconnect(shown, early_handler);
            if (alive.expired()) {
                return;
            }
            if (!id) {
                // Not shown after all: the page's notification ends rather
                // than waiting for good, and the failure is on record. Its
                // object raises no error event, so the page hears the
                // failure from the shell, in the words of the command's.
                std::fprintf(stderr, "Norvale desktop: %s\n", id.error().c_str());
                webkit_notification_close(shown);
                failure["error"] = id.error();
                services->platform_.emit_event("desktop-notification-failed", json_text(failure));
                return;
            }
            // The page has already closed it, so the server copy is closed and nothing is
            // recorded.
            if (*closed_early) {
                services->notifications_.close(*id);
                return;
            }
            Posted posted;
            if (!payload.empty()) {
                posted.activation_event = "desktop-notification-activated";
                posted.payload_json = payload;
            }
            posted.web = owned;
            services->posted_[*id] = std::move(posted);
            const std::uint32_t server_id = *id;
            // The server id is stored on the object so that the "closed" handler, whose data is
            // the services object, knows which server notification to close. forget and the
            // destructor disconnect that handler by the same data.
            g_object_set_data(G_OBJECT(shown), "norvale-server-id", GUINT_TO_POINTER(server_id));
            g_signal_connect(shown, "closed", G_CALLBACK(+[](WebKitNotification* w, gpointer self_) {
                                 const auto sid = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(w), "norvale-server-id"));
                                 static_cast<LinuxServices*>(self_)->notifications_.close(sid);
                             }),
                             services);
        });
    return TRUE;
}

// The start-up answer is applied to the current web process now, and through the signal to every
// web process started later.
void LinuxServices::attach_web_notifications(WebKitWebView* view, WebKitWebContext* context, std::string app_uri,
                                             NotificationServerProbe startup_probe) {
    app_uri_ = std::move(app_uri);
    // The engine fixes a page's notification permission when its web
    // process starts, which can be as soon as the view exists: start-up asks
    // the server (without waiting) before it makes the view.
    last_probe_ = startup_probe;
    tell_web_context(context);
    g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(on_initialize_permissions), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), this);
    g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), this);
}

}  // namespace norvale
