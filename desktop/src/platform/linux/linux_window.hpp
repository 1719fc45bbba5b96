#pragma once
// The window "main": its widget around the web view, its input (close,
// Ctrl+W, Ctrl+Q, focus) and the operations the Platform's window calls map
// to. The input goes to the handlers; what it means is the engine's.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "glib_ownership.hpp"
#include "shell/platform.hpp"
#include "support/result.hpp"

namespace norvale {

class LinuxWindow {
public:
    struct Handlers {
        std::function<void()> close_requested;  // the close button, Ctrl+W
        std::function<void()> quit_requested;   // Ctrl+Q
        std::function<void()> focus_gained;
    };

    // Creates the window around `view`; shown unless `start_hidden`, in
    // which case it is not mapped until asked.
    LinuxWindow(GtkApplication* app, gobject_ptr<WebKitWebView> view, bool start_hidden, Handlers handlers);
    LinuxWindow(const LinuxWindow&) = delete;
    LinuxWindow& operator=(const LinuxWindow&) = delete;
    // Destroys the window (and its view) if it still exists.
    ~LinuxWindow();

    // False once the window is destroyed (by the toolkit or by `destroy`);
    // the operations below may be called only while it exists.
    [[nodiscard]] bool exists() const { return window_ != nullptr; }
    [[nodiscard]] GtkWindow* widget() const { return window_.get(); }
    // The web view, or nullptr once the window is destroyed.
    [[nodiscard]] WebKitWebView* view() const { return view_.get(); }

    void destroy();
    void show();
    void hide();
    void unminimize();
    void focus();
    [[nodiscard]] bool visible() const;
    [[nodiscard]] bool focused() const;
    void set_attention(bool wanted);

    // The desktop's theme, which the window follows.
    [[nodiscard]] static WindowTheme theme();

private:
    static gboolean on_delete_event(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_destroyed(GtkWidget* widget, gpointer self);

    Handlers handlers_;
    gobject_ptr<GtkWindow> window_;
    gobject_ptr<WebKitWebView> view_;
};

}  // namespace norvale
