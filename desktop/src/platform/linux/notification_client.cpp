/*
 * Talks to the freedesktop notification server on the session bus, using only asynchronous calls.
 * post sends Notify and hands the server's id or a failure text to its callback; close sends
 * CloseNotification without waiting for an answer. The bus connection is made on first use, which
 * also subscribes to ActionInvoked and NotificationClosed; on_signal routes those to the handlers
 * given at construction. Replies that arrive after the client is destroyed reach a wrapper that
 * finds the `alive_` pointer expired and drops them.
 */
#include "notification_client.hpp"

#include <utility>

#include "norvale_config.hpp"

namespace norvale {

namespace {

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr const char* server_path = "/org/freedesktop/Notifications";

// Travels as GLib user data; on_notify_reply takes ownership and deletes it.
struct PostCall {
    std::function<void(result<std::uint32_t>)> done;
};

void on_notify_reply(GObject* source, GAsyncResult* res, gpointer data) {
    // Owned from here on, so the PostCall is freed on both the failure path and the success path.
    std::unique_ptr<PostCall> call(static_cast<PostCall*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &error);
    if (reply == nullptr) {
        call->done(fail(std::string("post notification failed: ") + (error != nullptr ? error->message : "no answer")));
        return;
    }
    guint32 id = 0;
    // The call asked for reply type "(u)", so a non-null reply matches this format.
    g_variant_get(reply, "(u)", &id);
    call->done(static_cast<std::uint32_t>(id));
}

}  // namespace

NotificationClient::NotificationClient(Handlers handlers) : handlers_(std::move(handlers)) {}

NotificationClient::~NotificationClient() {
    *alive_ = false;
    // Subscriptions exist only if connect succeeded, and they carry `this` as user data, so they
    // are dropped here.
    if (bus_) {
        g_dbus_connection_signal_unsubscribe(bus_.get(), action_subscription_);
        g_dbus_connection_signal_unsubscribe(bus_.get(), closed_subscription_);
    }
}

GDBusConnection* NotificationClient::connect() {
    if (bus_) {
        return bus_.get();
    }
    // The session bus connection is local and made once; GLib shares it.
    bus_ = adopt_ref(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    // On failure bus_ stays null; the next post or close tries again.
    if (!bus_) {
        return nullptr;
    }
    // Both subscriptions match the server name as sender and interface, plus the object path, and
    // differ only in the signal member.
    action_subscription_ =
        g_dbus_connection_signal_subscribe(bus_.get(), server_name, server_name, "ActionInvoked", server_path, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
    closed_subscription_ =
        g_dbus_connection_signal_subscribe(bus_.get(), server_name, server_name, "NotificationClosed", server_path,
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
    return bus_.get();
}

void NotificationClient::post(const std::string& title, const std::string& body, bool resident,
                              std::function<void(result<std::uint32_t>)> done) {
    GDBusConnection* bus = connect();
    if (bus == nullptr) {
        done(fail(std::string("post notification failed: no session bus")));
        return;
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // Actions go in key and label pairs: key "default" with the label "Open".
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Open");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(config::identifier));
    if (resident) {
        g_variant_builder_add(&hints, "{sv}", "resident", g_variant_new_boolean(TRUE));
    }
    // A weak reference: once the client is destroyed and `alive_` goes with it, `done` is never
    // called.
    std::weak_ptr<bool> alive = alive_;
    auto guarded = [alive, done = std::move(done)](result<std::uint32_t> outcome) {
        if (!alive.expired()) {
            done(std::move(outcome));
        }
    };
    // In order: app name, replaces-id 0 (a new notification), an empty icon, summary, body,
    // actions, hints, and expire timeout -1 (the server's default).
    g_dbus_connection_call(bus, server_name, server_path, server_name, "Notify",
                           g_variant_new("(susssasa{sv}i)", config::product_name, 0U, "", title.c_str(), body.c_str(),
                                         &actions, &hints, -1),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notify_reply,
                           new PostCall{std::move(guarded)});
}

void NotificationClient::close(std::uint32_t id) {
    GDBusConnection* bus = connect();
    if (bus == nullptr) {
        return;
    }
    // No callback: errors and replies are ignored.
    g_dbus_connection_call(bus, server_name, server_path, server_name, "CloseNotification", g_variant_new("(u)", id),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void NotificationClient::on_signal(GDBusConnection* /*bus*/, const char* /*sender*/, const char* /*path*/,
                                   const char* /*iface*/, const char* signal, GVariant* parameters, gpointer self) {
    auto* client = static_cast<NotificationClient*>(self);
    const std::string_view name(signal);
    // Acts only on parameters of the expected type; any other signal or shape is ignored. "&s"
    // borrows the string from `parameters` for the duration of this call.
    if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 id = 0;
        const char* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        if (client->handlers_.action_invoked) {
            client->handlers_.action_invoked(id, action != nullptr ? action : "");
        }
    } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 id = 0;
        guint32 reason = 0;
        // The close reason is read but not passed to the handler.
        g_variant_get(parameters, "(uu)", &id, &reason);
        if (client->handlers_.closed) {
            client->handlers_.closed(id);
        }
    }
}

}  // namespace norvale
