#pragma once
// The Linux backend's state: the GTK application, the window "main" with its
// web view, the tray, and the Platform implementation the portable engine
// drives. One instance for the life of the process, used on the main thread
// only (except the two thread-safe scheduling calls).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/commands.hpp"
#include "glib_ownership.hpp"
#include "linux_bridge.hpp"
#include "shell/desktop_state.hpp"
#include "shell/platform.hpp"
#include "support/result.hpp"

namespace norvale {

class AppScheme;
class LinuxWindow;
class NavigationGuard;
class SniTray;

// The shell is made of one object per component, each owning its toolkit
// objects: the window (linux_window.*), the embedded UI over norvale://
// (linux_scheme.*), the bridge's page calls and shell events
// (linux_bridge.*), what the main frame may load (linux_navigation.*) and the
// tray (sni_tray.*). This class puts them together at start-up
// (linux_shell.cpp) and maps the engine's Platform calls onto them; the
// event loop, the process and automation are its own (linux_services.cpp).
class LinuxShell final : public Platform {
public:
    LinuxShell(GtkApplication* app, DesktopState& state);
    ~LinuxShell() override;

protected:
    // --- Platform ---
    bool window_exists_impl() override;
    result<void> window_show_impl() override;
    result<void> window_hide_impl() override;
    result<void> window_unminimize_impl() override;
    result<void> window_focus_impl() override;
    bool window_visible_impl() override;
    bool window_focused_impl() override;
    WindowTheme window_theme_impl() override;
    result<void> request_user_attention_impl() override;
    result<void> clear_user_attention_impl() override;
    result<void> clear_dock_badge_impl() override;
    bool tray_exists_impl() override;
    result<void> tray_set_icon_impl(const RgbaImage& image) override;
    result<void> tray_set_tooltip_impl(std::string_view text) override;
    void run_on_main_thread_impl(std::function<void()> task) override;
    void run_on_main_thread_after_impl(std::chrono::milliseconds delay, std::function<void()> task) override;
    void emit_event_impl(std::string_view event, std::string_view payload_json) override;
    void quit_impl(int code) override;
    void relaunch_impl() override;

public:
    // --- start-up ---
    // Creates the window "main" with its web view (not yet loading); shown
    // unless `start_hidden` and nobody asked for it meanwhile, in which case
    // it is not mapped until asked.
    result<void> create_main_window(bool start_hidden);
    // Loads the UI: the embedded assets, or the dev server in a dev build;
    // once every hold on the first load is released, if one is not yet.
    void load_ui();
    // Holds the first load until as many releases: what the page may only
    // learn when it loads (the navigation rule) is settled first, without
    // the main loop waiting for it.
    void hold_first_load();
    void release_first_load();
    // The tray icon "main" with its menu, showing `icon`.
    result<void> create_tray(const RgbaImage& icon);

    void set_command_dispatcher(CommandDispatcher dispatcher) { bridge_.set_dispatcher(std::move(dispatcher)); }

    [[nodiscard]] DesktopState& state() { return state_; }
    [[nodiscard]] GtkApplication* application() const { return app_; }
    // The window's widget and its web view, or nullptr when there is none
    // (not yet made, or destroyed).
    [[nodiscard]] GtkWindow* window() const;
    [[nodiscard]] WebKitWebView* web_view() const;
    [[nodiscard]] WebKitWebContext* web_context() const { return context_.get(); }

    [[nodiscard]] int exit_code() const { return exit_code_; }
    [[nodiscard]] bool relaunch_requested() const { return relaunch_requested_; }

private:
    result<void> create_web_context(const std::string& data_dir, const std::string& cache_dir);
    void enable_automation();
    void load_when_ready();

    GtkApplication* app_;
    DesktopState& state_;
    // In the order they are made and must outlive each other: the scheme
    // serves the context for as long as that lives, and the window holds the
    // view that the bridge and the navigation guard act on.
    std::unique_ptr<AppScheme> scheme_;
    gobject_ptr<WebKitWebContext> context_;
    LinuxBridge bridge_;
    std::unique_ptr<NavigationGuard> navigation_guard_;
    std::unique_ptr<LinuxWindow> window_;
    std::unique_ptr<SniTray> tray_;
    int first_load_holds_ = 0;
    bool load_wanted_ = false;
    bool loaded_ = false;
    int exit_code_ = 0;
    bool relaunch_requested_ = false;
    bool quitting_ = false;
};

// True when the environment allows WebDriver sessions
// (NORVALE_ALLOW_AUTOMATION=1; linux_services.cpp).
bool automation_requested();

}  // namespace norvale
