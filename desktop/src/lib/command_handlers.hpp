/*
 * Declares the shared surface between commands.cpp's table and the per-area handler sources. Every
 * handler has the same signature of context, decoded argument object and reply, so the table can
 * hold each one as a single std::function type. The JSON helpers turn handler results into the
 * text a Reply carries, and the argument accessors read values that decode_args has already
 * type-checked against the table's ArgSpecs. Handlers whose work must not block the main loop hand
 * it to run_in_background, which brings the reply back to the main thread.
 */
#pragma once
// What the command table's handlers share: the reply type, the small JSON
// answers, typed access to arguments that `decode_args` already checked,
// and the handlers themselves, one file per area (commands_window.cpp,
// commands_store.cpp, commands_notifications.cpp, commands_share.cpp,
// commands_system.cpp; the updater's in updater_commands.cpp).
//
// A handler runs on the main thread and calls `reply` exactly once, there.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands.hpp"
#include "result.hpp"

namespace norvale::command_handlers {

using json = nlohmann::json;
using Reply = std::function<void(result<std::string>)>;

// Reply payloads are JSON text, so a handler with nothing to return still answers with a JSON
// value rather than an empty string.
std::string null_json();
std::string bool_json(bool value);
// Renders a json value as text; commands.cpp relies on it both for reply bodies and for quoting
// strings in error messages, as in dump(json("a\"b")).
std::string dump(const json& value);
// Bridges handlers built on result<void> to the string-valued Reply, keeping the error of a failed
// result.
result<std::string> from_void(const result<void>& r);

// Runs `work` on the worker pool and posts `reply` with its result back to
// the main thread. Used for the commands that must not hold up the main loop.
void run_in_background(CommandContext& ctx, std::function<result<std::string>()> work, Reply reply);

// Arguments as the table declared them.
std::int32_t i32_arg(const json& args, const char* key);
// Callers may assume the key exists and holds a string, because decode_args refuses the call
// before any handler runs when an ArgType::string key is missing or of another type.
std::string string_arg(const json& args, const char* key);
// Pairs with ArgType::optional_boolean, which admits a missing key or null as well as a boolean,
// hence the optional result rather than a plain bool.
std::optional<bool> optional_bool_arg(const json& args, const char* key);

// commands_window.cpp
void cmd_set_desktop_unread_badge(CommandContext& ctx, const json& args, const Reply& reply);
// Bound to request_desktop_user_attention; like the other badge and attention handlers, it is
// granted through allow-desktop-badge-attention and takes no arguments.
void cmd_request_desktop_user_attention(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_clear_desktop_user_attention(CommandContext& ctx, const json& args, const Reply& reply);
// Bound to flash_desktop_tray, whose only argument unreadCount is checked as a 32-bit integer.
void cmd_flash_desktop_tray(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_show_desktop_main_window(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_window_is_visible(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_window_is_focused(CommandContext& ctx, const json& args, const Reply& reply);
// The three query handlers above and this one share the single window:allow-queries permission.
void cmd_window_theme(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_window_show(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_window_hide(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_window_unminimize(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_window_set_focus(CommandContext& ctx, const json& args, const Reply& reply);
// Receives theme as "light", "dark", null or absent; check_arg refuses any other string before
// this runs.
void cmd_window_set_theme(CommandContext& ctx, const json& args, const Reply& reply);

// commands_store.cpp
void cmd_store_get(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_store_has(CommandContext& ctx, const json& args, const Reply& reply);
// The value key is ArgType::any, so it must be present but may be any JSON, null included.
void cmd_store_set(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_store_delete(CommandContext& ctx, const json& args, const Reply& reply);
// Serves both plugin:store|clear and plugin:store|reset; the table binds the two names to this
// same function.
void cmd_store_clear(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_store_keys(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_store_values(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_store_entries(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_store_length(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_store_reload(CommandContext& ctx, const json& args, const Reply& reply);
// Like every store handler, takes the file name as its first argument, under the store:default
// permission.
void cmd_store_save(CommandContext& ctx, const json& args, const Reply& reply);

// commands_notifications.cpp
void cmd_is_desktop_native_notification_available(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_get_desktop_notification_permission_state(CommandContext& ctx, const json& args, const Reply& reply);
// Reached through request_desktop_notification_permission under
// allow-desktop-notification-permission, as distinct from the notification plugin's own request
// command below.
void cmd_request_desktop_notification_permission(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_show_desktop_toast(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_notification_is_permission_granted(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_notification_request_permission(CommandContext& ctx, const json& args, const Reply& reply);
// Takes id as a 32-bit integer and title as a string; body, extra and autoCancel may each be
// absent or null.
void cmd_notification_notify(CommandContext& ctx, const json& args, const Reply& reply);

// commands_share.cpp
void cmd_save_share_png(CommandContext& ctx, const json& args, const Reply& reply);
// Its only argument, dataUrl, arrives as an unchecked string; how it is decoded is up to the
// handler.
void cmd_copy_share_png_to_clipboard(CommandContext& ctx, const json& args, const Reply& reply);

// commands_system.cpp
void cmd_get_desktop_device_info(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_app_info(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_event_emit(CommandContext& ctx, const json& args, const Reply& reply);
// The secure_storage handlers each take key as a string; set adds a string value.
void cmd_secure_storage_get(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_secure_storage_set(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_secure_storage_remove(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_autostart_enable(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_autostart_disable(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_autostart_is_enabled(CommandContext& ctx, const json& args, const Reply& reply);
void cmd_opener_open_url(CommandContext& ctx, const json& args, const Reply& reply);
// The exit code argument is checked as a 32-bit integer and needs process:allow-exit.
void cmd_process_exit(CommandContext& ctx, const json& args, const Reply& reply);
// Takes no arguments and is granted through process:allow-restart, not the exit permission.
void cmd_process_relaunch(CommandContext& ctx, const json& args, const Reply& reply);

}  // namespace norvale::command_handlers
