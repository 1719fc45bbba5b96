// Start-up: the web context with its profile, the view with the bridge and
// the navigation guard, the window, and the first load once the guard is in
// force.

#include "linux_shell.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "app_origin.hpp"
#include "linux_navigation.hpp"
#include "norvale_config.hpp"
#include "sni_tray.hpp"

namespace norvale {

namespace {

std::string app_dir(const char* base) {
    g_autofree gchar* path = g_build_filename(base, config::identifier, nullptr);
    return path;
}

}  // namespace

LinuxShell::LinuxShell(GtkApplication* app, DesktopState& state) : app_(app), state_(state) {}

LinuxShell::~LinuxShell() = default;

result<WebKitWebContext*> LinuxShell::create_web_context(const std::string& data_dir, const std::string& cache_dir) {
    const std::string webview_data = data_dir + "/webview";
    if (g_mkdir_with_parents(webview_data.c_str(), 0700) != 0) {
        return fail("create data folder " + webview_data + " failed: " + std::strerror(errno));
    }
    g_autoptr(WebKitWebsiteDataManager) data_manager = webkit_website_data_manager_new(
        "base-data-directory", webview_data.c_str(), "base-cache-directory", (cache_dir + "/webview").c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    const std::string cookies = webview_data + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data_manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    register_app_scheme(context);
    return context;
}

result<void> LinuxShell::create_main_window(bool start_hidden) {
    const std::string cache_dir = app_dir(g_get_user_cache_dir());
    auto context = create_web_context(app_dir(g_get_user_data_dir()), cache_dir);
    if (!context) {
        return fail(context.error());
    }
    context_ = *context;

    const bool automation = automation_requested();
    if (automation) {
        enable_automation();
    }

    auto content = create_bridge_content();
    if (!content) {
        return fail(content.error());
    }
    g_autoptr(WebKitUserContentManager) content_manager = *content;

    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, config::dev_build ? TRUE : FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                         content_manager, "settings", settings, "is-controlled-by-automation",
                                         automation ? TRUE : FALSE, nullptr));
    // Nothing loads before the main frame's guard is in force.
    hold_first_load();
    navigation_guard_ = std::make_unique<NavigationGuard>(open_externally);
    navigation_guard_->attach(view_, cache_dir + "/content-filters", [this] { release_first_load(); });
    if (automation) {
        // WebDriver ends its session by closing the browsing context; the
        // shell it launched ends with it.
        g_signal_connect_swapped(view_, "close",
                                 G_CALLBACK(+[](gpointer self) { static_cast<LinuxShell*>(self)->quit(0); }), this);
    }
    create_window_widget(start_hidden && !window_shown_when_created());
    return success();
}

void LinuxShell::hold_first_load() {
    ++first_load_holds_;
}

void LinuxShell::release_first_load() {
    if (first_load_holds_ > 0) {
        --first_load_holds_;
    }
    load_when_ready();
}

void LinuxShell::load_ui() {
    load_wanted_ = true;
    load_when_ready();
}

void LinuxShell::load_when_ready() {
    if (!load_wanted_ || loaded_ || first_load_holds_ > 0 || view_ == nullptr) {
        return;
    }
    loaded_ = true;
    webkit_web_view_load_uri(view_, app_start_url());
}

}  // namespace norvale
