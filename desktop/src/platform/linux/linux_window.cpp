// The window "main" (linux_window.hpp).

#include "linux_window.hpp"

#include <utility>

#include "norvale_config.hpp"

namespace norvale {

namespace {

constexpr int window_width = 1280;
constexpr int window_height = 800;
constexpr int window_min_width = 960;
constexpr int window_min_height = 640;

void call(const std::function<void()>& handler) {
    if (handler) {
        handler();
    }
}

}  // namespace

LinuxWindow::LinuxWindow(GtkApplication* app, gobject_ptr<WebKitWebView> view, bool start_hidden, Handlers handlers)
    : handlers_(std::move(handlers)),
      // The toolkit keeps a toplevel until it is destroyed; this reference
      // keeps the object valid for as long as the window says it exists.
      window_(sink_ref(GTK_WINDOW(gtk_application_window_new(app)))),
      view_(std::move(view)) {
    GtkWindow* window = window_.get();
    gtk_window_set_title(window, config::product_name);
    gtk_window_set_default_size(window, window_width, window_height);
    GdkGeometry hints{};
    hints.min_width = window_min_width;
    hints.min_height = window_min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view_.get()));
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroyed), this);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), this);
    gtk_widget_show_all(GTK_WIDGET(view_.get()));
    // Started at log-in, the window is never mapped: decided before the
    // first show, so that nothing flashes on the user's screen.
    if (!start_hidden) {
        gtk_widget_show(GTK_WIDGET(window));
        gtk_window_present(window);
    }
}

LinuxWindow::~LinuxWindow() {
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_.get(), this);
        destroy();
    }
}

gboolean LinuxWindow::on_delete_event(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    call(static_cast<LinuxWindow*>(self)->handlers_.close_requested);
    return TRUE;
}

// Ctrl+W and Ctrl+Q are this platform's close and quit; the window takes
// them before the page, which never sees them as ordinary keys.
gboolean LinuxWindow::on_key_press(GtkWidget* /*widget*/, GdkEventKey* event, gpointer self) {
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != GDK_CONTROL_MASK) {
        return FALSE;
    }
    const Handlers& handlers = static_cast<LinuxWindow*>(self)->handlers_;
    switch (gdk_keyval_to_lower(event->keyval)) {
        case GDK_KEY_w:
            call(handlers.close_requested);
            return TRUE;
        case GDK_KEY_q:
            call(handlers.quit_requested);
            return TRUE;
        default:
            return FALSE;
    }
}

gboolean LinuxWindow::on_focus_in(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    call(static_cast<LinuxWindow*>(self)->handlers_.focus_gained);
    return FALSE;
}

void LinuxWindow::on_destroyed(GtkWidget* /*widget*/, gpointer self) {
    // The toolkit holds the window through its own destruction; the view
    // went with it as its child.
    auto* window = static_cast<LinuxWindow*>(self);
    window->view_.reset();
    window->window_.reset();
}

void LinuxWindow::destroy() {
    if (window_) {
        gtk_widget_destroy(GTK_WIDGET(window_.get()));
    }
}

void LinuxWindow::show() {
    gtk_widget_show(GTK_WIDGET(window_.get()));
}

void LinuxWindow::hide() {
    gtk_widget_hide(GTK_WIDGET(window_.get()));
}

void LinuxWindow::unminimize() {
    gtk_window_deiconify(window_.get());
}

void LinuxWindow::focus() {
    gtk_window_present(window_.get());
}

bool LinuxWindow::visible() const {
    return gtk_widget_is_visible(GTK_WIDGET(window_.get())) != FALSE;
}

bool LinuxWindow::focused() const {
    return gtk_window_is_active(window_.get()) != FALSE;
}

void LinuxWindow::set_attention(bool wanted) {
    gtk_window_set_urgency_hint(window_.get(), wanted ? TRUE : FALSE);
}

WindowTheme LinuxWindow::theme() {
    gboolean dark = FALSE;
    g_autofree gchar* theme_name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme_name,
                 nullptr);
    const bool dark_theme = dark || (theme_name != nullptr && g_str_has_suffix(theme_name, "-dark"));
    return dark_theme ? WindowTheme::dark : WindowTheme::light;
}

}  // namespace norvale
