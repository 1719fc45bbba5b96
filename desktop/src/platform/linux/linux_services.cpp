// The shell's services around the window: the event loop's task queue, the
// tray, the launcher's badge, the process's end and relaunch, and WebDriver
// automation (only when the environment asks for it).

#include <cstdlib>
#include <string>
#include <utility>

#include "linux_shell.hpp"
#include "linux_window.hpp"
#include "norvale_config.hpp"
#include "shell/shell.hpp"
#include "sni_tray.hpp"

namespace norvale {

namespace {

// Implements LinuxShell's platform hooks for main-thread scheduling, the tray, the launcher badge,
// quitting and relaunching, and the hookup for WebDriver automation. Scheduled functions are
// wrapped in a heap Task handed to GLib, with run_task as the callback and free_task as the
// destroy notify. Each task therefore runs at most once and is freed after it runs, or when its
// source is removed without running. automation_requested reads the environment, and
// enable_automation lets the context accept sessions, which get the product name and are handed
// the shell's existing web view. Relaunching is a quit with code 0 and a flag set.
struct Task {
    std::function<void()> fn;
};

// G_SOURCE_REMOVE makes every task one-shot; GLib then calls free_task on it.
gboolean run_task(gpointer data) {
    static_cast<Task*>(data)->fn();
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data) {
    delete static_cast<Task*>(data);
}

// Instead of making a new view, the session is given the shell's own view, so automation drives
// the app's window.
WebKitWebView* on_automation_create_view(WebKitAutomationSession* /*session*/, gpointer self) {
    return static_cast<LinuxShell*>(self)->web_view();
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, config::product_name);
    webkit_automation_session_set_application_info(session, info);
    // Drops the reference made by webkit_application_info_new.
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

}  // namespace

// Only the exact value "1" counts; an unset variable, "true" or "yes" all give false.
bool automation_requested() {
    const char* value = std::getenv("NORVALE_ALLOW_AUTOMATION");
    return value != nullptr && std::string(value) == "1";
}

void LinuxShell::enable_automation() {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    // The session handlers reach the shell through this pointer.
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
}

result<void> LinuxShell::create_tray(const RgbaImage& icon) {
    SniTray::Handlers handlers;
    // Each tray input is forwarded to the shell's handlers together with state_.
    handlers.activate = [this] { on_tray_input(*this, state_, TrayInput::left_click); };
    handlers.secondary_activate = [this] { on_tray_input(*this, state_, TrayInput::middle_click); };
    handlers.menu_item = [this](std::string_view id) { on_tray_menu_item(*this, state_, id); };
    auto tray = SniTray::create(icon, std::move(handlers));
    if (!tray) {
        return fail(tray.error());
    }
    // tray_set_icon_impl and tray_set_tooltip_impl use tray_ directly, so they need a tray to
    // exist, which tray_exists_impl reports.
    tray_ = std::move(tray.value());
    return success();
}

bool LinuxShell::tray_exists_impl() {
    return tray_ != nullptr;
}

result<void> LinuxShell::tray_set_icon_impl(const RgbaImage& image) {
    return tray_->set_icon(image);
}

result<void> LinuxShell::tray_set_tooltip_impl(std::string_view text) {
    return tray_->set_tooltip(text);
}

result<void> LinuxShell::clear_dock_badge_impl() {
    // Docks that show a count (Unity's launcher API) hear "no count".
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
    // Without a bus connection there is nobody to tell, and this counts as success.
    if (bus == nullptr) {
        return success();
    }
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(0));
    g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(FALSE));
    const std::string app_uri = std::string("application://") + config::identifier + ".desktop";
    g_autoptr(GError) error = nullptr;
    // A null destination broadcasts the signal. g_variant_new ends the builder passed for "a{sv}",
    // so props needs no separate clearing.
    g_dbus_connection_emit_signal(bus, nullptr, "/com/norvale/desktop/launcher", "com.canonical.Unity.LauncherEntry",
                                  "Update", g_variant_new("(sa{sv})", app_uri.c_str(), &props), &error);
    if (error != nullptr) {
        return fail(std::string("clear launcher badge failed: ") + error->message);
    }
    return success();
}

void LinuxShell::run_on_main_thread_impl(std::function<void()> task) {
    // G_PRIORITY_DEFAULT, rather than the idle priority g_idle_add uses, lets tasks run alongside
    // other default-priority sources instead of waiting behind them.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task{std::move(task)}, free_task);
}

void LinuxShell::run_on_main_thread_after_impl(std::chrono::milliseconds delay, std::function<void()> task) {
    // A negative delay is clamped to zero, so -5 ms runs on the next timeout dispatch.
    const auto ms = delay.count() < 0 ? 0U : static_cast<guint>(delay.count());
    g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run_task, new Task{std::move(task)}, free_task);
}

void LinuxShell::quit_impl(int code) {
    // Later calls do nothing, so the first exit code is the one kept.
    if (quitting_) {
        return;
    }
    quitting_ = true;
    exit_code_ = code;
    // The window and the tray are torn down before the application is released and told to quit.
    if (window_) {
        window_->destroy();
    }
    tray_.reset();
    g_application_release(G_APPLICATION(app_));
    g_application_quit(G_APPLICATION(app_));
}

void LinuxShell::relaunch_impl() {
    // The flag is set before quitting, so it is already in place when the loop ends with exit code
    // 0.
    relaunch_requested_ = true;
    quit_impl(0);
}

}  // namespace norvale
