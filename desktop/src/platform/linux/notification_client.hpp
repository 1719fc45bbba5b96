#pragma once
// The freedesktop notification server, spoken to directly over GDBus and
// only asynchronously: a server that stalls delays its own answers, never the
// main loop (libnotify's calls wait on the server in the calling thread).

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "glib_ownership.hpp"
#include "support/result.hpp"

namespace norvale {

class NotificationClient {
public:
    struct Handlers {
        // The user chose an action ("default" for a click on the body).
        std::function<void(std::uint32_t id, const std::string& action)> action_invoked;
        // The server closed the notification (expired, dismissed, closed).
        std::function<void(std::uint32_t id)> closed;
    };

    explicit NotificationClient(Handlers handlers);
    NotificationClient(const NotificationClient&) = delete;
    NotificationClient& operator=(const NotificationClient&) = delete;
    ~NotificationClient();

    // Posts a notification with a "default" action; `done` gets the server's
    // id or the failure text, on the main thread, when the server answers.
    void post(const std::string& title, const std::string& body, bool resident,
              std::function<void(result<std::uint32_t>)> done);
    // Asks the server to close one; nothing waits for the answer.
    void close(std::uint32_t id);

private:
    static void on_signal(GDBusConnection* bus, const char* sender, const char* path, const char* iface,
                          const char* signal, GVariant* parameters, gpointer self);
    GDBusConnection* connect();

    Handlers handlers_;
    gobject_ptr<GDBusConnection> bus_;
    guint action_subscription_ = 0;
    guint closed_subscription_ = 0;
    // Replies that arrive after this client is gone find it expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace norvale
