/*
 * Publishes the app's tray icon on the session bus as a StatusNotifierItem, with a dbusmenu menu
 * beside it, and turns host calls and menu clicks into the caller's handlers. `create` exports the
 * item object and the menu, then asks for a per-process bus name and watches for the
 * StatusNotifierWatcher; registration with the watcher waits until both the name is owned and a
 * watcher is present, in either order. Hosts read properties through `property`, and `set_icon`
 * and `set_tooltip` change the stored state, then announce it with a signal plus
 * PropertiesChanged. Hosts that ignore the dbusmenu get a GTK popup built on the first ContextMenu
 * call.
 */
#include "sni_tray.hpp"

#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "norvale_config.hpp"

namespace norvale {

namespace {

constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/MenuBar";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
constexpr const char* item_id_key = "norvale-item-id";

// Declares every property, method and signal of the item interface; `create` exports its only
// interface, so hosts that introspect see exactly these members.
constexpr const char* introspection_xml = R"XML(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

// Parsed on the first call and kept for the life of the process; a parse error is not reported,
// since no GError is passed.
GDBusNodeInfo* introspection() {
    static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection_xml, nullptr);
    return info;
}

GVariant* empty_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Builds the IconPixmap value as a one-entry array of (width, height, ARGB bytes). An image with a
// zero side gives an empty array instead of an entry with no data.
GVariant* pixmaps_of(const RgbaImage& image) {
    if (image.width == 0 || image.height == 0) {
        return empty_pixmaps();
    }
    const auto argb = rgba_to_argb32_network(image);
    // The bytes are copied into the variant, so the local `argb` buffer may go away after this
    // call.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    GVariant* entry =
        g_variant_new("(ii@ay)", static_cast<gint32>(image.width), static_cast<gint32>(image.height), bytes);
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &entry, 1);
}

// GDBus trampoline; `self` is the tray pointer given at registration, so the item must stay
// registered no longer than the tray lives.
void method_call(GDBusConnection* /*bus*/, const gchar* /*sender*/, const gchar* /*path*/, const gchar* /*iface*/,
                 const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    static_cast<SniTray*>(self)->on_method(method, parameters, invocation);
}

GVariant* get_property(GDBusConnection* /*bus*/, const gchar* /*sender*/, const gchar* /*path*/, const gchar* /*iface*/,
                       const gchar* name, GError** error, gpointer self) {
    // A null result means the name is not one the item knows, and the error set here is what the
    // caller gets back.
    GVariant* value = static_cast<const SniTray*>(self)->property(name);
    if (value == nullptr) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    }
    return value;
}

// No setter, matching the read-only properties declared in the XML.
constexpr GDBusInterfaceVTable vtable = {method_call, get_property, nullptr, {}};

void on_menu_item_activated(DbusmenuMenuitem* item, guint /*timestamp*/, gpointer self) {
    // The id was attached to the item in `create`; an item without one is ignored.
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), item_id_key));
    if (id != nullptr) {
        static_cast<const SniTray*>(self)->on_menu_item(id);
    }
}

struct MenuEntry {
    const char* id;
    const char* label;
};
// The ids, not the labels, are what the `menu_item` handler receives; the dbusmenu and the
// fallback GTK menu both come from this one list, so the two stay alike.
constexpr std::array<MenuEntry, 3> menu_entries{{{"show", "显示 Norvale"}, {"hide", "隐藏窗口"}, {"quit", "退出"}}};

}  // namespace

// Reorders each pixel from R,G,B,A to A,R,G,B, e.g. (10,20,30,255) becomes (255,10,20,30). The
// loop stops when the input runs short, and the rest of the output keeps its zero fill: for a 2×2
// image with only 8 input bytes, two pixels are converted and the last 8 output bytes stay 0.
std::vector<std::uint8_t> rgba_to_argb32_network(const RgbaImage& image) {
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    std::vector<std::uint8_t> out(pixels * 4);
    for (std::size_t i = 0; i < pixels && i * 4 + 3 < image.rgba.size(); ++i) {
        out[i * 4 + 0] = image.rgba[i * 4 + 3];
        out[i * 4 + 1] = image.rgba[i * 4 + 0];
        out[i * 4 + 2] = image.rgba[i * 4 + 1];
        out[i * 4 + 3] = image.rgba[i * 4 + 2];
    }
    return out;
}

// Ownership: the tray is returned in a unique_ptr, but raw pointers to it are given to the bus
// registration, the name owner, the name watcher and every menu item signal, and the destructor
// takes these back.
result<std::unique_ptr<SniTray>> SniTray::create(const RgbaImage& icon, Handlers handlers) {
    g_autoptr(GError) error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        return fail(std::string("tray: no session bus: ") + (error != nullptr ? error->message : ""));
    }
    std::unique_ptr<SniTray> tray(new SniTray());
    // g_bus_get_sync returned a reference that `bus_` now holds.
    tray->bus_ = adopt_ref(bus);
    tray->handlers_ = std::move(handlers);
    tray->icon_ = icon;
    // One name per process, e.g. pid 4242 gives "org.kde.StatusNotifierItem-4242-1". This is the
    // name the watcher is later given.
    tray->bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";

    // The object and the menu are exported before the name is requested, so they already answer
    // when the name becomes visible and the watcher is told about it.
    tray->object_id_ = g_dbus_connection_register_object(bus, item_path, introspection()->interfaces[0], &vtable,
                                                         tray.get(), nullptr, &error);
    if (tray->object_id_ == 0) {
        return fail(std::string("tray: export ") + item_path + " failed: " + error->message);
    }

    tray->menu_server_ = adopt_ref(dbusmenu_server_new(menu_path));
    tray->menu_root_ = adopt_ref(dbusmenu_menuitem_new());
    for (const auto& entry : menu_entries) {
        DbusmenuMenuitem* item = dbusmenu_menuitem_new();
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.label);
        dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, TRUE);
        dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
        // The id points into the constant `menu_entries` table; the cast only fits the API, and
        // nothing writes through it.
        g_object_set_data(G_OBJECT(item), item_id_key, const_cast<char*>(entry.id));
        g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_menu_item_activated), tray.get());
        dbusmenu_menuitem_child_append(tray->menu_root_.get(), item);
        // Drops the local reference; the item is kept through the root it was just appended to.
        g_object_unref(item);
    }
    dbusmenu_server_set_root(tray->menu_server_.get(), tray->menu_root_.get());

    // No name-lost callback: losing the name leaves `name_owned_` set.
    tray->own_id_ = g_bus_own_name_on_connection(
        bus, tray->bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, gpointer self) { static_cast<SniTray*>(self)->on_name_acquired(); },
        nullptr, tray.get(), nullptr);
    // The appeared callback also runs when a watcher is already on the bus, so registration does
    // not depend on which of the two arrives first.
    tray->watch_id_ = g_bus_watch_name_on_connection(
        bus, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
            static_cast<SniTray*>(self)->on_watcher_appeared();
        },
        +[](GDBusConnection*, const gchar*, gpointer self) { static_cast<SniTray*>(self)->on_watcher_vanished(); },
        tray.get(), nullptr);
    return tray;
}

// The watch and the name are released before the object is unregistered, and the fallback menu is
// destroyed, because each of their callbacks holds a raw pointer to this tray.
SniTray::~SniTray() {
    if (watch_id_ != 0) {
        g_bus_unwatch_name(watch_id_);
    }
    if (own_id_ != 0) {
        g_bus_unown_name(own_id_);
    }
    if (object_id_ != 0) {
        g_dbus_connection_unregister_object(bus_.get(), object_id_);
    }
    if (fallback_menu_) {
        gtk_widget_destroy(fallback_menu_.get());
    }
}

// Runs from both the name-acquired and the watcher-appeared callbacks, and only acts once both
// flags are set. Because of this, a watcher that restarts gets the item again.
void SniTray::register_with_watcher() {
    if (!name_owned_ || !watcher_present_) {
        return;
    }
    // A watcher that refuses us leaves the tray without a host; there is no
    // one to tell, and the next watcher that appears gets asked again.
    g_dbus_connection_call(bus_.get(), watcher_name, watcher_path, watcher_name, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           nullptr, nullptr);
}

// Each call returns a new floating value; null stands for an unknown name.
GVariant* SniTray::property(const char* name) const {
    const std::string_view n(name);
    if (n == "Category") {
        return g_variant_new_string("ApplicationStatus");
    }
    if (n == "Id") {
        return g_variant_new_string(config::identifier);
    }
    if (n == "Title") {
        return g_variant_new_string(config::product_name);
    }
    if (n == "Status") {
        return g_variant_new_string("Active");
    }
    if (n == "WindowId") {
        return g_variant_new_int32(0);
    }
    if (n == "IconThemePath" || n == "IconName" || n == "OverlayIconName" || n == "AttentionIconName" ||
        n == "AttentionMovieName") {
        return g_variant_new_string("");
    }
    if (n == "IconPixmap") {
        return pixmaps_of(icon_);
    }
    if (n == "OverlayIconPixmap" || n == "AttentionIconPixmap") {
        return empty_pixmaps();
    }
    if (n == "ToolTip") {
        // ToolTip is (icon name, icon pixmaps, title, text); the stored tooltip goes in the title
        // field and the others stay empty.
        return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), tooltip_.c_str(), "");
    }
    if (n == "ItemIsMenu") {
        return g_variant_new_boolean(FALSE);
    }
    if (n == "Menu") {
        return g_variant_new_object_path(menu_path);
    }
    return nullptr;
}

void SniTray::on_method(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    const std::string_view m(method);
    // The empty reply goes out first, so the host is answered before any handler runs. Every
    // method, Scroll included, gets this same reply even when nothing else happens.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (m == "Activate") {
        if (handlers_.activate) {
            handlers_.activate();
        }
    } else if (m == "SecondaryActivate") {
        if (handlers_.secondary_activate) {
            handlers_.secondary_activate();
        }
    } else if (m == "ContextMenu") {
        gint x = 0;
        gint y = 0;
        // Parameters of any other shape open the menu at (0, 0).
        if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)"))) {
            g_variant_get(parameters, "(ii)", &x, &y);
        }
        show_fallback_menu(x, y);
    }
}

void SniTray::on_menu_item(std::string_view id) const {
    if (handlers_.menu_item) {
        handlers_.menu_item(id);
    }
}

// Hosts that do not read the dbusmenu ask the item to open its menu itself,
// at the point where they were clicked. The menu is built once and kept.
void SniTray::show_fallback_menu(int x, int y) {
    if (!fallback_menu_) {
        // gtk_menu_new returns a floating widget, which is sunk so that `fallback_menu_` owns it
        // until the destructor.
        fallback_menu_ = sink_ref(gtk_menu_new());
        for (const auto& entry : menu_entries) {
            GtkWidget* item = gtk_menu_item_new_with_label(entry.label);
            g_object_set_data(G_OBJECT(item), item_id_key, const_cast<char*>(entry.id));
            g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* clicked, gpointer self) {
                                 const auto* id =
                                     static_cast<const char*>(g_object_get_data(G_OBJECT(clicked), item_id_key));
                                 static_cast<const SniTray*>(self)->on_menu_item(id);
                             }),
                             this);
            gtk_menu_shell_append(GTK_MENU_SHELL(fallback_menu_.get()), item);
        }
        gtk_widget_show_all(fallback_menu_.get());
    }
    // No pointer event comes with a D-Bus call, so the menu is anchored to
    // the given point of the screen's root window rather than the pointer.
    GdkScreen* screen = gdk_screen_get_default();
    GdkWindow* root = screen == nullptr ? nullptr : gdk_screen_get_root_window(screen);
    if (root == nullptr) {
        std::fprintf(stderr, "Norvale desktop: tray menu at %d,%d not shown: no screen\n", x, y);
        return;
    }
    // A press at that point stands in for the click the host saw, so that
    // the menu can take the pointer and close on a click elsewhere.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    // The event takes a reference of its own on the root window because gdk_event_free releases
    // the event's window.
    trigger->button.window = GDK_WINDOW(g_object_ref(root));
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.x = trigger->button.x_root = x;
    trigger->button.y = trigger->button.y_root = y;
    trigger->button.button = GDK_BUTTON_SECONDARY;
    if (GdkSeat* seat = gdk_display_get_default_seat(gdk_screen_get_display(screen)); seat != nullptr) {
        gdk_event_set_device(trigger, gdk_seat_get_pointer(seat));
    }
    const GdkRectangle point{x, y, 1, 1};
    // The rect's south-east corner is joined to the menu's north-west corner, so for a click at
    // (100, 50) the menu opens with its top-left at (101, 51), unless GTK flips it to keep it on
    // screen.
    gtk_menu_popup_at_rect(GTK_MENU(fallback_menu_.get()), root, &point, GDK_GRAVITY_SOUTH_EAST, GDK_GRAVITY_NORTH_WEST,
                           trigger);
    gdk_event_free(trigger);
}

// Takes ownership of `changed_property_value`, which the caller passes as a new floating value. If
// the plain signal cannot be sent, the value is sunk and released, and PropertiesChanged is not
// sent.
result<void> SniTray::emit(const char* signal, GVariant* changed_property_value, const char* property_name) {
    g_autoptr(GError) error = nullptr;
    if (g_dbus_connection_emit_signal(bus_.get(), nullptr, item_path, item_interface, signal, nullptr, &error) ==
        FALSE) {
        g_variant_unref(g_variant_ref_sink(changed_property_value));
        return fail(std::string("tray signal ") + signal + " failed: " + (error ? error->message : "unknown"));
    }
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    // The builder takes the floating value here, and the outer g_variant_new then takes the
    // builder's contents.
    g_variant_builder_add(&changed, "{sv}", property_name, changed_property_value);
    if (g_dbus_connection_emit_signal(
            bus_.get(), nullptr, item_path, "org.freedesktop.DBus.Properties", "PropertiesChanged",
            g_variant_new("(sa{sv}as)", item_interface, &changed, nullptr), &error) == FALSE) {
        return fail(std::string("tray property ") + property_name +
                    " change failed: " + (error ? error->message : "unknown"));
    }
    return success();
}

result<void> SniTray::set_icon(const RgbaImage& icon) {
    // A 2×2 icon needs at least 16 bytes. A shorter buffer is refused before anything is stored,
    // so the previous icon stays.
    if (static_cast<std::size_t>(icon.width) * icon.height * 4 > icon.rgba.size()) {
        return fail("invalid tray icon buffer");
    }
    // The icon is stored before the signal, so if sending fails, hosts that read the property
    // later still see the new icon.
    icon_ = icon;
    return emit("NewIcon", pixmaps_of(icon_), "IconPixmap");
}

result<void> SniTray::set_tooltip(std::string_view text) {
    // As with the icon, the text is kept even when the signal that follows fails.
    tooltip_ = std::string(text);
    return emit("NewToolTip", property("ToolTip"), "ToolTip");
}

}  // namespace norvale
