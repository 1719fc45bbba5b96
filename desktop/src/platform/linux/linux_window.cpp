// The window "main": its widget, its input (close, Ctrl+W, Ctrl+Q, focus)
// and the Platform's window operations. Platform calls these only while the
// window exists.

#include <string>

#include "linux_shell.hpp"
#include "norvale_config.hpp"
#include "shell.hpp"

namespace norvale {

namespace {

constexpr int window_width = 1280;
constexpr int window_height = 800;
constexpr int window_min_width = 960;
constexpr int window_min_height = 640;

gboolean on_delete_event(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    auto* shell = static_cast<LinuxShell*>(self);
    on_main_window_close_requested(*shell);
    return TRUE;
}

// Ctrl+W and Ctrl+Q are this platform's close and quit; the window takes
// them before the page, which never sees them as ordinary keys.
gboolean on_key_press(GtkWidget* /*widget*/, GdkEventKey* event, gpointer self) {
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != GDK_CONTROL_MASK) {
        return FALSE;
    }
    auto* shell = static_cast<LinuxShell*>(self);
    switch (gdk_keyval_to_lower(event->keyval)) {
        case GDK_KEY_w:
            on_main_window_close_requested(*shell);
            return TRUE;
        case GDK_KEY_q:
            on_tray_menu_item(*shell, shell->state(), "quit");
            return TRUE;
        default:
            return FALSE;
    }
}

gboolean on_focus_in(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    auto* shell = static_cast<LinuxShell*>(self);
    on_main_window_focus_gained(*shell, shell->state());
    return FALSE;
}

}  // namespace

void LinuxShell::create_window_widget(bool start_hidden) {
    GtkWidget* window = gtk_application_window_new(app_);
    window_ = GTK_WINDOW(window);
    gtk_window_set_title(window_, config::product_name);
    gtk_window_set_default_size(window_, window_width, window_height);
    GdkGeometry hints{};
    hints.min_width = window_min_width;
    hints.min_height = window_min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view_));
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect_swapped(window, "destroy",
                             G_CALLBACK(+[](gpointer self) { static_cast<LinuxShell*>(self)->on_window_destroyed(); }),
                             this);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), this);
    gtk_widget_show_all(GTK_WIDGET(view_));
    // Started at log-in, the window is never mapped: decided before the
    // first show, so that nothing flashes on the user's screen.
    if (!start_hidden) {
        gtk_widget_show(window);
        gtk_window_present(window_);
    }
}

void LinuxShell::on_window_destroyed() {
    window_ = nullptr;
    view_ = nullptr;
}

bool LinuxShell::window_exists_impl() {
    return window_ != nullptr;
}

result<void> LinuxShell::window_show_impl() {
    gtk_widget_show(GTK_WIDGET(window_));
    return success();
}

result<void> LinuxShell::window_hide_impl() {
    gtk_widget_hide(GTK_WIDGET(window_));
    return success();
}

result<void> LinuxShell::window_unminimize_impl() {
    gtk_window_deiconify(window_);
    return success();
}

result<void> LinuxShell::window_focus_impl() {
    gtk_window_present(window_);
    return success();
}

bool LinuxShell::window_visible_impl() {
    return gtk_widget_is_visible(GTK_WIDGET(window_)) != FALSE;
}

bool LinuxShell::window_focused_impl() {
    return gtk_window_is_active(window_) != FALSE;
}

WindowTheme LinuxShell::window_theme_impl() {
    gboolean dark = FALSE;
    g_autofree gchar* theme_name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme_name,
                 nullptr);
    const bool dark_theme = dark || (theme_name != nullptr && g_str_has_suffix(theme_name, "-dark"));
    return dark_theme ? WindowTheme::dark : WindowTheme::light;
}

result<void> LinuxShell::request_user_attention_impl() {
    gtk_window_set_urgency_hint(window_, TRUE);
    return success();
}

result<void> LinuxShell::clear_user_attention_impl() {
    gtk_window_set_urgency_hint(window_, FALSE);
    return success();
}

result<void> LinuxShell::clear_dock_badge_impl() {
    // Docks that show a count (Unity's launcher API) hear "no count".
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
    if (bus == nullptr) {
        return success();
    }
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(0));
    g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(FALSE));
    const std::string app_uri = std::string("application://") + config::identifier + ".desktop";
    g_autoptr(GError) error = nullptr;
    g_dbus_connection_emit_signal(bus, nullptr, "/com/norvale/desktop/launcher", "com.canonical.Unity.LauncherEntry",
                                  "Update", g_variant_new("(sa{sv})", app_uri.c_str(), &props), &error);
    if (error != nullptr) {
        return fail(std::string("clear launcher badge failed: ") + error->message);
    }
    return success();
}

}  // namespace norvale
