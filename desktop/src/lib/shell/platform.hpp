#pragma once
// The backend interface: everything the portable engine asks of the
// windowing system, the tray and the event loop. The Linux backend
// (src/platform/linux) implements it with GTK, WebKitGTK and D-Bus; unit
// tests implement it with fakes. Nothing here names a toolkit type.
//
// Threading: every call except `run_on_main_thread` and
// `run_on_main_thread_after` must be made on the main (event-loop) thread.
// Code running elsewhere posts its work with `run_on_main_thread` and does
// not wait for it.
//
// The window and the tray are found by the fixed id "main". An operation on
// a missing window or tray does nothing and succeeds: the public calls own
// that rule, so a backend's `*_impl` never sees the missing case.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace norvale {

// 8-bit RGBA, row-major, no padding: rgba.size() == width * height * 4.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class WindowTheme { light, dark };

class Platform {
public:
    virtual ~Platform() = default;
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // --- the window "main": with no window, each does nothing and succeeds ---
    bool window_exists() { return window_exists_impl(); }
    result<void> window_show() { return on_window(&Platform::window_show_impl); }
    result<void> window_hide() { return on_window(&Platform::window_hide_impl); }
    result<void> window_unminimize() { return on_window(&Platform::window_unminimize_impl); }
    result<void> window_focus() { return on_window(&Platform::window_focus_impl); }
    bool window_visible() { return window_exists_impl() && window_visible_impl(); }
    bool window_focused() { return window_exists_impl() && window_focused_impl(); }
    // None without a window.
    std::optional<WindowTheme> window_theme() {
        if (!window_exists_impl()) {
            return std::nullopt;
        }
        return window_theme_impl();
    }
    // Ask for the user's attention at the critical level (the urgency hint on
    // Linux, the bouncing Dock icon on macOS) / withdraw that request.
    result<void> request_user_attention() { return on_window(&Platform::request_user_attention_impl); }
    result<void> clear_user_attention() { return on_window(&Platform::clear_user_attention_impl); }
    // Remove any count or label the dock/launcher shows for the app.
    result<void> clear_dock_badge() { return on_window(&Platform::clear_dock_badge_impl); }

    // Whether the window "main" is to be shown as soon as it exists. Start-up
    // makes it only once the notification server has answered, and under
    // --autostart a second launch or the tray's "Show" can come first; the
    // last such request before the window exists decides.
    void show_window_when_created(bool shown) { shown_when_created_ = shown; }
    [[nodiscard]] bool window_shown_when_created() const { return shown_when_created_; }

    // --- the tray icon "main": with no tray, each does nothing and succeeds ---
    bool tray_exists() { return tray_exists_impl(); }
    result<void> tray_set_icon(const RgbaImage& image) {
        return tray_exists_impl() ? tray_set_icon_impl(image) : success();
    }
    result<void> tray_set_tooltip(std::string_view text) {
        return tray_exists_impl() ? tray_set_tooltip_impl(text) : success();
    }

    // --- event loop and process ---
    // Queue `task` on the main thread; callable from any thread.
    void run_on_main_thread(std::function<void()> task) { run_on_main_thread_impl(std::move(task)); }
    // Queue `task` on the main thread after `delay`, without blocking any
    // thread in between; callable from any thread.
    void run_on_main_thread_after(std::chrono::milliseconds delay, std::function<void()> task) {
        run_on_main_thread_after_impl(delay, std::move(task));
    }
    // Deliver a shell event to the page of the window "main" (the page's
    // listeners receive `payload_json` parsed). Dropped when no page of the
    // application's own origin is loaded.
    void emit_event(std::string_view event, std::string_view payload_json) { emit_event_impl(event, payload_json); }
    // Close the windows and end the process with `code`.
    void quit(int code) { quit_impl(code); }
    // Start a fresh process of the same executable, then end this one.
    void relaunch() { relaunch_impl(); }

protected:
    // What a backend implements. The window and tray operations are called
    // only while their window or tray exists.
    virtual bool window_exists_impl() = 0;
    virtual result<void> window_show_impl() = 0;
    virtual result<void> window_hide_impl() = 0;
    virtual result<void> window_unminimize_impl() = 0;
    virtual result<void> window_focus_impl() = 0;
    virtual bool window_visible_impl() = 0;
    virtual bool window_focused_impl() = 0;
    virtual WindowTheme window_theme_impl() = 0;
    virtual result<void> request_user_attention_impl() = 0;
    virtual result<void> clear_user_attention_impl() = 0;
    virtual result<void> clear_dock_badge_impl() = 0;
    virtual bool tray_exists_impl() = 0;
    virtual result<void> tray_set_icon_impl(const RgbaImage& image) = 0;
    virtual result<void> tray_set_tooltip_impl(std::string_view text) = 0;
    virtual void run_on_main_thread_impl(std::function<void()> task) = 0;
    virtual void run_on_main_thread_after_impl(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    virtual void emit_event_impl(std::string_view event, std::string_view payload_json) = 0;
    virtual void quit_impl(int code) = 0;
    virtual void relaunch_impl() = 0;

private:
    result<void> on_window(result<void> (Platform::*op)()) { return window_exists_impl() ? (this->*op)() : success(); }

    bool shown_when_created_ = false;
};

}  // namespace norvale
