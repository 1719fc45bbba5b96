#pragma once
// The backend interface: everything the portable engine asks of the
// windowing system, the tray and the event loop. The Linux backend
// (src/platform/linux) implements it with GTK, WebKitGTK and D-Bus; unit
// tests implement it with fakes. Nothing here names a toolkit type.
//
// Threading: every *_impl except `run_on_main_thread_impl` and
// `run_on_main_thread_after_impl` must be called on the main (event-loop)
// thread. Code running elsewhere posts its work with
// `run_on_main_thread_impl` and does not wait for it.
//
// The window and the tray are found by the fixed id "main". An operation on
// a missing window or tray does nothing and succeeds (`*_exists_impl` tells
// the caller which case it is in).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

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

    // --- the window "main" ---
    virtual bool window_exists_impl() = 0;
    virtual result<void> window_show_impl() = 0;
    virtual result<void> window_hide_impl() = 0;
    virtual result<void> window_unminimize_impl() = 0;
    virtual result<void> window_focus_impl() = 0;
    virtual bool window_visible_impl() = 0;
    virtual bool window_focused_impl() = 0;
    virtual WindowTheme window_theme_impl() = 0;
    // Ask for the user's attention at the critical level (the urgency hint on
    // Linux, the bouncing Dock icon on macOS) / withdraw that request.
    virtual result<void> request_user_attention_impl() = 0;
    virtual result<void> clear_user_attention_impl() = 0;
    // Remove any count or label the dock/launcher shows for the app.
    virtual result<void> clear_dock_badge_impl() = 0;

    // --- the tray icon "main" ---
    virtual bool tray_exists_impl() = 0;
    virtual result<void> tray_set_icon_impl(const RgbaImage& image) = 0;
    virtual result<void> tray_set_tooltip_impl(std::string_view text) = 0;

    // --- event loop and process ---
    // Queue `task` on the main thread; callable from any thread.
    virtual void run_on_main_thread_impl(std::function<void()> task) = 0;
    // Queue `task` on the main thread after `delay`, without blocking any
    // thread in between; callable from any thread.
    virtual void run_on_main_thread_after_impl(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // Deliver a shell event to the page of the window "main" (the page's
    // listeners receive `payload_json` parsed). Dropped when no page of the
    // application's own origin is loaded.
    virtual void emit_event_impl(std::string_view event, std::string_view payload_json) = 0;
    // Close the windows and end the process with `code`.
    virtual void quit_impl(int code) = 0;
    // Start a fresh process of the same executable, then end this one.
    virtual void relaunch_impl() = 0;
};

}  // namespace norvale
