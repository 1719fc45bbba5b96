/*
 * A scripted Platform that implements only the protected hooks. Platform's public calls check that
 * the window or tray exists before calling a hook, so setting has_window or has_tray to false
 * tests those missing cases while these hooks stay uncalled. Each state-changing hook appends its
 * name to `calls`, letting tests assert the order of calls. Posted tasks and timers are only
 * stored: the test runs `posted` itself and drains timers with fire_next_timer.
 */
#pragma once
// A scripted Platform for unit tests: records every call in order, keeps
// main-thread tasks and timers in queues that the test runs by hand, and can
// be told to fail or to lack its window or tray.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/platform.hpp"

namespace norvale::testing {

class FakePlatform : public Platform {
public:
    // Read by the existence and state queries. The show, hide, unminimize and focus hooks update
    // them, so tests can start from any window state.
    bool has_window = true;
    bool has_tray = true;
    bool visible = true;
    bool focused = false;
    bool minimized = false;
    bool attention_requested = false;
    // The clear-attention failure is one-shot: it is reset when used, so the next clear succeeds.
    // fail_tooltip and fail_icon stay set and fail every call until the test resets them. A failed
    // call is still logged in `calls` but adds nothing to `icons` or `tooltips`.
    std::optional<std::string> fail_next_clear_attention;
    std::optional<std::string> fail_tooltip;
    std::optional<std::string> fail_icon;
    std::vector<std::string> calls;
    std::vector<RgbaImage> icons;
    std::vector<std::string> tooltips;
    std::vector<std::pair<std::string, std::string>> events;
    std::optional<int> quit_code;
    int relaunches = 0;

    // The delay is recorded only so tests can inspect it. Nothing waits on it, and timers fire in
    // creation order, not by delay.
    struct Timer {
        std::chrono::milliseconds delay;
        std::function<void()> task;
    };
    std::vector<std::function<void()>> posted;
    std::vector<Timer> timers;

    // Runs the earliest pending timer (timers are queued in order of
    // creation, each with its own delay). False when none is pending.
    bool fire_next_timer() {
        if (timers.empty()) {
            return false;
        }
        // The timer is moved out and erased before its task runs, so a task that schedules another
        // timer appends to the queue without disturbing the one that is running.
        Timer timer = std::move(timers.front());
        timers.erase(timers.begin());
        timer.task();
        return true;
    }

    bool window_exists_impl() override { return has_window; }
    result<void> window_show_impl() override {
        calls.emplace_back("show");
        visible = true;
        return success();
    }
    result<void> window_hide_impl() override {
        calls.emplace_back("hide");
        visible = false;
        return success();
    }
    result<void> window_unminimize_impl() override {
        calls.emplace_back("unminimize");
        minimized = false;
        return success();
    }
    result<void> window_focus_impl() override {
        calls.emplace_back("focus");
        focused = true;
        return success();
    }
    bool window_visible_impl() override { return visible; }
    bool window_focused_impl() override { return focused; }
    WindowTheme window_theme_impl() override { return WindowTheme::light; }
    result<void> request_user_attention_impl() override {
        calls.emplace_back("request_attention");
        attention_requested = true;
        return success();
    }
    // A forced failure leaves attention_requested set, as if the request were still standing.
    result<void> clear_user_attention_impl() override {
        calls.emplace_back("clear_attention");
        if (fail_next_clear_attention) {
            std::string message = *fail_next_clear_attention;
            fail_next_clear_attention.reset();
            return fail(message);
        }
        attention_requested = false;
        return success();
    }
    result<void> clear_dock_badge_impl() override {
        calls.emplace_back("clear_dock_badge");
        return success();
    }
    bool tray_exists_impl() override { return has_tray; }
    result<void> tray_set_icon_impl(const RgbaImage& image) override {
        calls.emplace_back("tray_icon");
        if (fail_icon) {
            return fail(*fail_icon);
        }
        icons.push_back(image);
        return success();
    }
    result<void> tray_set_tooltip_impl(std::string_view text) override {
        calls.emplace_back("tray_tooltip");
        if (fail_tooltip) {
            return fail(*fail_tooltip);
        }
        tooltips.emplace_back(text);
        return success();
    }
    // Stored, not run, so the test decides when main-thread work happens.
    void run_on_main_thread_impl(std::function<void()> task) override { posted.push_back(std::move(task)); }
    void run_on_main_thread_after_impl(std::chrono::milliseconds delay, std::function<void()> task) override {
        timers.push_back(Timer{delay, std::move(task)});
    }
    // Events go to their own list and are not logged in `calls`.
    void emit_event_impl(std::string_view event, std::string_view payload_json) override {
        events.emplace_back(std::string(event), std::string(payload_json));
    }
    // Records the exit code and ends nothing, so a test can continue after a quit.
    void quit_impl(int code) override {
        calls.emplace_back("quit");
        quit_code = code;
    }
    // Only counted; it does not appear in `calls`.
    void relaunch_impl() override { ++relaunches; }
};

}  // namespace norvale::testing
