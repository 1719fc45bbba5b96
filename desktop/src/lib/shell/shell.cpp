/*
 * Reacts to tray, menu and window events through two window operations on the Platform interface:
 * focusing the main window and hiding it. When no window exists yet, both only record the wanted
 * visibility with show_window_when_created, so the last request made before the window appears
 * wins. Clearing attention also sets the shared DesktopState::flash_stop flag with release order,
 * so a thread that loads it with acquire also sees writes made before it.
 */
#include "shell/shell.hpp"

#include <atomic>

namespace norvale {

result<void> clear_desktop_user_attention(Platform& platform, DesktopState& state) {
    // The flag is stored before the platform call, so a flash ends even when clearing fails or
    // there is no window.
    state.flash_stop.store(true, std::memory_order_release);
    return platform.clear_user_attention();
}

void hide_main_window(Platform& platform) {
    if (!platform.window_exists()) {
        platform.show_window_when_created(false);
        return;
    }
    (void)platform.window_hide();
}

void focus_main_window(Platform& platform, DesktopState& state) {
    if (!platform.window_exists()) {
        // Kept for the window that start-up is still making, rather than lost.
        platform.show_window_when_created(true);
        return;
    }
    (void)clear_desktop_user_attention(platform, state);
    (void)platform.window_unminimize();
    (void)platform.window_show();
    (void)platform.window_focus();
}

void on_tray_menu_item(Platform& platform, DesktopState& state, std::string_view item_id) {
    if (item_id == tray_menu_show) {
        focus_main_window(platform, state);
    } else if (item_id == tray_menu_hide) {
        hide_main_window(platform);
    } else if (item_id == tray_menu_quit) {
        // Exit code 0; this item ends the process, whereas closing the window only hides it.
        platform.quit(0);
    }
}

void on_tray_input(Platform& platform, DesktopState& state, TrayInput input) {
    if (input == TrayInput::left_click) {
        focus_main_window(platform, state);
    }
}

void on_main_window_close_requested(Platform& platform) {
    hide_main_window(platform);
}

void on_main_window_focus_gained(Platform& platform, DesktopState& state) {
    (void)clear_desktop_user_attention(platform, state);
}

bool has_autostart_argument(std::span<const char* const> argv) {
    for (const char* arg : argv) {
        // Only an exact match counts, so "--autostart=1" or "-autostart" do not; null entries are
        // skipped.
        if (arg != nullptr && std::string_view(arg) == "--autostart") {
            return true;
        }
    }
    return false;
}

}  // namespace norvale
