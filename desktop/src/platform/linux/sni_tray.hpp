#pragma once
// The tray icon as a StatusNotifierItem of our own over GDBus, with its menu
// served as com.canonical.dbusmenu. A pixel icon, a tooltip and a left click
// (Activate) are what the tray needs; Ayatana AppIndicator offers none of the
// three, hence no library here.

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "glib_ownership.hpp"
#include "shell/platform.hpp"
#include "support/result.hpp"

namespace norvale {

class SniTray {
public:
    struct Handlers {
        std::function<void()> activate;            // left click
        std::function<void()> secondary_activate;  // middle click
        std::function<void(std::string_view item_id)> menu_item;
    };

    // Exports the item and its menu on the session bus and registers with
    // the StatusNotifierWatcher now and whenever a watcher (re)appears.
    static result<std::unique_ptr<SniTray>> create(const RgbaImage& icon, Handlers handlers);
    ~SniTray();
    SniTray(const SniTray&) = delete;
    SniTray& operator=(const SniTray&) = delete;

    result<void> set_icon(const RgbaImage& icon);
    result<void> set_tooltip(std::string_view text);

    // For the D-Bus callbacks.
    GVariant* property(const char* name) const;
    void on_method(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);
    void register_with_watcher();
    void on_name_acquired() {
        name_owned_ = true;
        register_with_watcher();
    }
    void on_watcher_appeared() {
        watcher_present_ = true;
        register_with_watcher();
    }
    void on_watcher_vanished() { watcher_present_ = false; }
    void on_menu_item(std::string_view id) const;

private:
    SniTray() = default;
    result<void> emit(const char* signal, GVariant* changed_property_value, const char* property_name);
    void show_fallback_menu(int x, int y);

    gobject_ptr<GDBusConnection> bus_;
    std::string bus_name_;
    guint object_id_ = 0;
    guint own_id_ = 0;
    guint watch_id_ = 0;
    gobject_ptr<DbusmenuServer> menu_server_;
    gobject_ptr<DbusmenuMenuitem> menu_root_;
    gobject_ptr<GtkWidget> fallback_menu_;
    Handlers handlers_;
    RgbaImage icon_;
    std::string tooltip_;
    bool name_owned_ = false;
    bool watcher_present_ = false;
};

// ARGB32 in network byte order, as IconPixmap carries it.
std::vector<std::uint8_t> rgba_to_argb32_network(const RgbaImage& image);

}  // namespace norvale
