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

#include "commands.hpp"
#include "desktop_state.hpp"
#include "platform.hpp"
#include "result.hpp"

namespace norvale {

class SniTray;
class NavigationGuard;

// Hands one page call to the command table; `reply` gets the JSON result or
// the failure text, exactly once, on the main thread.
using CommandDispatcher = std::function<void(std::string_view name, std::string_view args_json,
                                             const CallerInfo& caller, std::function<void(result<std::string>)> reply)>;

// The class is one component per file: linux_window.cpp (the window and its
// Platform operations), linux_scheme.cpp (the embedded UI over norvale://),
// linux_bridge.cpp (page calls and shell events), linux_navigation.cpp (what
// the main frame may load), linux_services.cpp (event loop, process, tray,
// automation), linux_shell.cpp (start-up, which puts them together).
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

    void set_command_dispatcher(CommandDispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }

    [[nodiscard]] DesktopState& state() { return state_; }
    [[nodiscard]] GtkApplication* application() const { return app_; }
    [[nodiscard]] GtkWindow* window() const { return window_; }
    [[nodiscard]] WebKitWebView* web_view() const { return view_; }
    [[nodiscard]] WebKitWebContext* web_context() const { return context_; }

    [[nodiscard]] int exit_code() const { return exit_code_; }
    [[nodiscard]] bool relaunch_requested() const { return relaunch_requested_; }

    // The origin of the page now in the web view ("norvale://localhost"),
    // or an empty string when none is loaded.
    [[nodiscard]] std::string current_origin() const;

    // A bridge message from the page (the JSON text the relay posted).
    void on_bridge_message(std::string_view message_json, std::function<void(std::string reply_json)> reply);

private:
    void on_window_destroyed();
    result<WebKitWebContext*> create_web_context(const std::string& data_dir, const std::string& cache_dir);
    result<WebKitUserContentManager*> create_bridge_content();
    void create_window_widget(bool start_hidden);
    void enable_automation();
    void load_when_ready();

    GtkApplication* app_;
    DesktopState& state_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    std::unique_ptr<SniTray> tray_;
    std::unique_ptr<NavigationGuard> navigation_guard_;
    int first_load_holds_ = 0;
    bool load_wanted_ = false;
    bool loaded_ = false;
    CommandDispatcher dispatcher_;
    int exit_code_ = 0;
    bool relaunch_requested_ = false;
    bool quitting_ = false;
};

// "scheme://host[:port]" of a URI, or "" when it has none (about:blank).
std::string origin_of(std::string_view uri);

// True when the environment allows WebDriver sessions
// (NORVALE_ALLOW_AUTOMATION=1; linux_services.cpp).
bool automation_requested();

// Serves the embedded UI from memory for the app's scheme in `context`,
// registered as secure and CORS-enabled (linux_scheme.cpp).
void register_app_scheme(WebKitWebContext* context);

// Hands an http(s), mailto or tel address to the desktop's default handler;
// anything else is dropped (linux_navigation.cpp).
void open_externally(std::string_view uri);

}  // namespace norvale
