// The window and attention commands: the unread badge, the request for
// the user's attention, the tray flash and the window plug-in's operations.

#include "commands/command_handlers.hpp"

#include "shell/shell.hpp"
#include "tray/tray_icon.hpp"

namespace norvale::command_handlers {

// The count is read from the "count" argument with i32_arg and handed to apply_unread_badge; the
// reply is that call's outcome, converted by from_void.
void cmd_set_desktop_unread_badge(CommandContext& ctx, const json& args, const Reply& reply) {
    reply(from_void(apply_unread_badge(ctx.platform, i32_arg(args, "count"))));
}

void cmd_request_desktop_user_attention(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(ctx.platform.request_user_attention()));
}

// Unlike the request above, clearing goes through clear_desktop_user_attention with the shared
// state as well as the platform.
void cmd_clear_desktop_user_attention(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(clear_desktop_user_attention(ctx.platform, ctx.state)));
}

void cmd_flash_desktop_tray(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    // The reply is captured by value into the completion callback, so this handler returns at once
    // and the answer is sent only when start_tray_flash reports how the flash ended.
    start_tray_flash(ctx.platform, ctx.state, [reply](const result<void>& ended) { reply(from_void(ended)); });
}

void cmd_show_desktop_main_window(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    focus_main_window(ctx.platform, ctx.state);
    // focus_main_window returns nothing to report, so the reply is always null.
    reply(null_json());
}

void cmd_window_is_visible(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(bool_json(ctx.platform.window_visible()));
}

void cmd_window_is_focused(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(bool_json(ctx.platform.window_focused()));
}

void cmd_window_theme(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    const auto theme = ctx.platform.window_theme();
    // An empty optional means the platform could not tell the theme; that is answered with null
    // rather than a guess.
    if (!theme) {
        reply(null_json());
        return;
    }
    // The quotes are part of the text, so the reply is a JSON string value such as "dark".
    reply(std::string(*theme == WindowTheme::dark ? "\"dark\"" : "\"light\""));
}

void cmd_window_show(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(ctx.platform.window_show()));
}
void cmd_window_hide(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(ctx.platform.window_hide()));
}
void cmd_window_unminimize(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(ctx.platform.window_unminimize()));
}
void cmd_window_set_focus(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(ctx.platform.window_focus()));
}

void cmd_window_set_theme(CommandContext& ctx, const json& args, const Reply& reply) {
    std::optional<WindowTheme> theme;
    // Only a string argument sets a theme: any string other than "dark", for example "Dark" or
    // "blue", selects light. A missing or non-string "theme" leaves the optional empty, and
    // set_theme receives no theme.
    if (const auto it = args.find("theme"); it != args.end() && it->is_string()) {
        theme = *it == "dark" ? WindowTheme::dark : WindowTheme::light;
    }
    reply(from_void(ctx.services.set_theme(theme)));
}

}  // namespace norvale::command_handlers
