// Start-up puts the components together: the web context with its profile
// and the app's scheme, the view with the bridge's content and the
// navigation guard, the window around it, and the first load once the guard
// is in force. The Platform's window calls go to the window object.

#include "linux_shell.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "linux_navigation.hpp"
#include "linux_scheme.hpp"
#include "linux_window.hpp"
#include "norvale_config.hpp"
#include "shell/app_origin.hpp"
#include "shell/assets.hpp"
#include "shell/shell.hpp"
#include "sni_tray.hpp"

namespace norvale {

namespace {

// Joins `base` with config::identifier; the GLib string is copied into the returned std::string
// before g_autofree frees it.
std::string app_dir(const char* base) {
    g_autofree gchar* path = g_build_filename(base, config::identifier, nullptr);
    return path;
}

}  // namespace

// The bridge gets a lambda rather than a pointer, so each call asks web_view() afresh and sees
// nullptr before create_main_window has run and after the window is destroyed.
LinuxShell::LinuxShell(GtkApplication* app, DesktopState& state)
    : app_(app), state_(state), bridge_([this] { return web_view(); }) {}

LinuxShell::~LinuxShell() = default;

// Answers nullptr until create_main_window has made window_, and again once the toolkit destroys
// the window, because LinuxWindow then resets its own pointers.
GtkWindow* LinuxShell::window() const {
    return window_ ? window_->widget() : nullptr;
}

WebKitWebView* LinuxShell::web_view() const {
    return window_ ? window_->view() : nullptr;
}

// With data_dir ending in the app's identifier, web data goes to <data_dir>/webview (mode 0700,
// owner only), the cache to <cache_dir>/webview and cookies to <data_dir>/webview/cookies.sqlite.
// A failed mkdir returns errno's text and leaves context_ and scheme_ unset.
result<void> LinuxShell::create_web_context(const std::string& data_dir, const std::string& cache_dir) {
    const std::string webview_data = data_dir + "/webview";
    if (g_mkdir_with_parents(webview_data.c_str(), 0700) != 0) {
        return fail("create data folder " + webview_data + " failed: " + std::strerror(errno));
    }
    g_autoptr(WebKitWebsiteDataManager) data_manager = webkit_website_data_manager_new(
        "base-data-directory", webview_data.c_str(), "base-cache-directory", (cache_dir + "/webview").c_str(), nullptr);
    context_ = adopt_ref(webkit_web_context_new_with_website_data_manager(data_manager));
    const std::string cookies = webview_data + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data_manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    // The scheme is registered on context_, so context_ must already be set here.
    scheme_ = std::make_unique<AppScheme>(context_.get(), embedded_asset_table());
    return success();
}

// The order matters: the context and the automation flag must exist before the view, since both
// are construction properties of it. The hold must be taken before the guard can release it.
result<void> LinuxShell::create_main_window(bool start_hidden) {
    const std::string cache_dir = app_dir(g_get_user_cache_dir());
    if (auto context = create_web_context(app_dir(g_get_user_data_dir()), cache_dir); !context) {
        return fail(context.error());
    }

    const bool automation = automation_requested();
    if (automation) {
        enable_automation();
    }

    // Any failure returns before a view exists, leaving window_ null.
    auto content_manager = bridge_.content();
    if (!content_manager) {
        return fail(content_manager.error());
    }

    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    // Developer tools appear only in dev builds, and page script may not open windows on its own.
    webkit_settings_set_enable_developer_extras(settings, config::dev_build ? TRUE : FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    auto view = sink_ref(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager", *content_manager,
                     "settings", settings, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr)));
    // Nothing loads before the main frame's guard is in force.
    hold_first_load();
    navigation_guard_ = std::make_unique<NavigationGuard>(open_externally);
    // Taking the hold first matters: if the guard's callback ran with no hold taken, the release
    // would be clamped at zero and the first load would go ahead unguarded.
    navigation_guard_->attach(view.get(), cache_dir + "/content-filters", [this] { release_first_load(); });
    if (automation) {
        // WebDriver ends its session by closing the browsing context; the
        // shell it launched ends with it.
        g_signal_connect_swapped(view.get(), "close",
                                 G_CALLBACK(+[](gpointer self) { static_cast<LinuxShell*>(self)->quit(0); }), this);
    }
    LinuxWindow::Handlers handlers;
    handlers.close_requested = [this] { on_main_window_close_requested(*this); };
    // Ctrl+Q takes the same path as the tray menu's "quit" item.
    handlers.quit_requested = [this] { on_tray_menu_item(*this, state_, "quit"); };
    handlers.focus_gained = [this] { on_main_window_focus_gained(*this, state_); };
    // The window is left unmapped only if it was asked to start hidden and nothing asked for it
    // meanwhile. For example, an autostart launch whose window was requested by a second launch is
    // still shown.
    window_ = std::make_unique<LinuxWindow>(app_, std::move(view), start_hidden && !window_shown_when_created(),
                                            std::move(handlers));
    return success();
}

void LinuxShell::hold_first_load() {
    ++first_load_holds_;
}

void LinuxShell::release_first_load() {
    // Clamped so that an extra release cannot push the count below zero.
    if (first_load_holds_ > 0) {
        --first_load_holds_;
    }
    load_when_ready();
}

// Only records the wish to load. The page loads in load_when_ready, whichever of this call and the
// last release comes later.
void LinuxShell::load_ui() {
    load_wanted_ = true;
    load_when_ready();
}

void LinuxShell::load_when_ready() {
    WebKitWebView* view = web_view();
    // Traced: hold gives 1, load_ui returns here, the guard's release gives 0 and the load starts.
    // loaded_ is set first, so later releases or load_ui calls never load again.
    if (!load_wanted_ || loaded_ || first_load_holds_ > 0 || view == nullptr) {
        return;
    }
    loaded_ = true;
    webkit_web_view_load_uri(view, app_start_url());
}

// --- Platform: the window, the bridge's events ---

bool LinuxShell::window_exists_impl() {
    return window_ && window_->exists();
}

result<void> LinuxShell::window_show_impl() {
    window_->show();
    return success();
}

result<void> LinuxShell::window_hide_impl() {
    window_->hide();
    return success();
}

result<void> LinuxShell::window_unminimize_impl() {
    window_->unminimize();
    return success();
}

result<void> LinuxShell::window_focus_impl() {
    window_->focus();
    return success();
}

bool LinuxShell::window_visible_impl() {
    return window_->visible();
}

bool LinuxShell::window_focused_impl() {
    return window_->focused();
}

// Static: it reads the desktop's settings, so it needs no window.
WindowTheme LinuxShell::window_theme_impl() {
    return LinuxWindow::theme();
}

result<void> LinuxShell::request_user_attention_impl() {
    window_->set_attention(true);
    return success();
}

result<void> LinuxShell::clear_user_attention_impl() {
    window_->set_attention(false);
    return success();
}

// The bridge reaches the view through the lambda given in the constructor.
void LinuxShell::emit_event_impl(std::string_view event, std::string_view payload_json) {
    bridge_.emit(event, payload_json);
}

}  // namespace norvale
