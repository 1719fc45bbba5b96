// The tray item on the headless session's private bus: a host on a
// connection of its own reads what the item publishes, and a change the bus
// can no longer carry is answered as a failure that names the signal,
// instead of being dropped.

#include "sni_tray.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace norvale {
namespace {

bool spin_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// A tray host: its own connection to the session bus, as a desktop's panel has.
class Host {
public:
    Host() {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address != nullptr) {
            bus_ = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            g_free(address);
        }
        if (error != nullptr) {
            ADD_FAILURE() << "host connection: " << error->message;
            g_clear_error(&error);
        }
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host() {
        if (bus_ != nullptr) {
            g_object_unref(bus_);
        }
    }

    // The item's ToolTip text, or nothing when it does not answer. Asked
    // without blocking, since the item answers on this thread's main loop.
    std::optional<std::string> tooltip(const std::string& service) {
        struct Slot {
            bool answered = false;
            std::optional<std::string> text;
        } slot;
        g_dbus_connection_call(
            bus_, service.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            +[](GObject* source, GAsyncResult* res, gpointer data) {
                auto* s = static_cast<Slot*>(data);
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, nullptr);
                if (reply != nullptr) {
                    GVariant* value = nullptr;
                    g_variant_get(reply, "(v)", &value);
                    const char* text = nullptr;
                    g_variant_get_child(value, 2, "&s", &text);
                    s->text = text != nullptr ? text : "";
                    g_variant_unref(value);
                    g_variant_unref(reply);
                }
                s->answered = true;
            },
            &slot);
        EXPECT_TRUE(spin_until([&] { return slot.answered; })) << "the item never answered";
        return slot.text;
    }

private:
    GDBusConnection* bus_ = nullptr;
};

RgbaImage two_by_two() {
    RgbaImage image;
    image.width = 2;
    image.height = 2;
    image.rgba.assign(16, 0xff);
    return image;
}

TEST(SniTray, ABusThatCannotCarryAChangeFailsItWithTheSignalsName) {
    auto created = SniTray::create(two_by_two(), {});
    ASSERT_TRUE(created.ok()) << created.error();
    auto tray = std::move(created.value());
    const std::string service = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    Host host;
    ASSERT_TRUE(spin_until([&] { return host.tooltip(service).has_value(); })) << "the item never took its name";

    ASSERT_TRUE(tray->set_tooltip("Norvale (3 条未读)").ok());
    EXPECT_EQ(host.tooltip(service), "Norvale (3 条未读)");

    // The item's connection goes (the session bus of the process is shared,
    // so this is the one the tray speaks on).
    GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(shared, nullptr);
    ASSERT_TRUE(g_dbus_connection_close_sync(shared, nullptr, nullptr));
    ASSERT_TRUE(spin_until([&] { return g_dbus_connection_is_closed(shared) != FALSE; }));

    const auto tooltip = tray->set_tooltip("Norvale (4 条未读)");
    ASSERT_FALSE(tooltip.ok());
    EXPECT_EQ(tooltip.error().rfind("tray signal NewToolTip failed: ", 0), 0U) << tooltip.error();
    const auto icon = tray->set_icon(two_by_two());
    ASSERT_FALSE(icon.ok());
    EXPECT_EQ(icon.error().rfind("tray signal NewIcon failed: ", 0), 0U) << icon.error();

    // The item keeps what it was told, for the host that reads it next.
    GVariant* kept = tray->property("ToolTip");
    const char* text = nullptr;
    g_variant_get_child(kept, 2, "&s", &text);
    EXPECT_STREQ(text, "Norvale (4 条未读)");
    g_variant_unref(g_variant_ref_sink(kept));

    tray.reset();
    g_object_unref(shared);
}

}  // namespace
}  // namespace norvale
