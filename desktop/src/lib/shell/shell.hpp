#pragma once
// The shell's shared window operations and its reactions to tray, menu and
// window input, written against the backend interface so that they behave
// the same on every platform.

#include <span>
#include <string_view>

#include "shell/desktop_state.hpp"
#include "shell/platform.hpp"
#include "support/result.hpp"

namespace norvale {

// Sets `flash_stop` (ending a running tray flash), then withdraws any request
// for the user's attention on the window "main". A missing window is success;
// a failure carries the windowing error's text.
result<void> clear_desktop_user_attention(Platform& platform, DesktopState& state);

// Hides the window "main" if it exists; a failure to hide is ignored.
void hide_main_window(Platform& platform);

// clear_desktop_user_attention (result ignored), then unminimise, show and
// focus the window "main", in that order, each failure ignored.
void focus_main_window(Platform& platform, DesktopState& state);

// The tray menu's item ids.
inline constexpr std::string_view tray_menu_show = "show";
inline constexpr std::string_view tray_menu_hide = "hide";
inline constexpr std::string_view tray_menu_quit = "quit";

// A chosen tray menu item: "show" focuses, "hide" hides, "quit" ends the
// process with code 0; any other id does nothing.
void on_tray_menu_item(Platform& platform, DesktopState& state, std::string_view item_id);

enum class TrayInput {
    left_click,
    right_click,
    middle_click,
    double_click,
    pointer_enter,
    pointer_move,
    pointer_leave
};

// Only a left click acts (it focuses the window); the platform opens the
// menu on a right click by itself.
void on_tray_input(Platform& platform, DesktopState& state, TrayInput input);

// Window events of the window "main".
void on_main_window_close_requested(Platform& platform);
void on_main_window_focus_gained(Platform& platform, DesktopState& state);

// True when any argument (the program path included) equals "--autostart".
bool has_autostart_argument(std::span<const char* const> argv);

}  // namespace norvale
