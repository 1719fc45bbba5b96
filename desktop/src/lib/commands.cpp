/*
 * Holds the single command table, which binds each command name to a permission set, its argument
 * specs and its handler, and runs every call through it. invoke_command looks the name up and
 * checks the caller's window label. It then checks the caller's origin against the context's
 * trusted origins and the entry's permission. Next it decodes the argument text with decode_args
 * and passes the decoded object to the handler behind an answer-once wrapper. command_specs and
 * granted_permissions are derived from the same table once, on first use, so no second list has to
 * be kept in step with it.
 */
#include "commands.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "answer_once.hpp"
#include "command_handlers.hpp"
#include "updater_commands.hpp"

namespace norvale {

namespace {

// The table below names every handler.
using namespace command_handlers;
using Handler = std::function<void(CommandContext&, const json&, const Reply&)>;

// These constants are string_views over string literals with static storage, so the grant built in
// granted_permissions can keep views into them for the life of the program.
constexpr std::string_view perm_badge_attention = "allow-desktop-badge-attention";
constexpr std::string_view perm_notification = "allow-desktop-notification-permission";
constexpr std::string_view perm_share_image = "allow-desktop-share-image";
constexpr std::string_view perm_device_info = "allow-get-desktop-device-info";
constexpr std::string_view perm_app = "app:default";
constexpr std::string_view perm_event = "event:default";
constexpr std::string_view perm_window_queries = "window:allow-queries";
constexpr std::string_view perm_window_show = "window:allow-show";
constexpr std::string_view perm_window_hide = "window:allow-hide";
constexpr std::string_view perm_window_unminimize = "window:allow-unminimize";
constexpr std::string_view perm_window_set_focus = "window:allow-set-focus";
constexpr std::string_view perm_window_set_theme = "window:allow-set-theme";
constexpr std::string_view perm_store = "store:default";
constexpr std::string_view perm_notification_plugin = "notification:default";
constexpr std::string_view perm_secure_storage = "secure-storage:default";
constexpr std::string_view perm_autostart = "autostart:default";
constexpr std::string_view perm_opener = "opener:allow-open-url";
constexpr std::string_view perm_process_exit = "process:allow-exit";
constexpr std::string_view perm_process_restart = "process:allow-restart";
constexpr std::string_view perm_updater = "updater:default";
// Describes a rejected value for error text. A float 5.5 reads "number 5.5", an integer 7 reads
// "integer 7", and anything else gets the library's type name, such as "string" or "null".
std::string type_name(const json& v) {
    if (v.is_number_float()) {
        return "number " + dump(v);
    }
    if (v.is_number()) {
        return "integer " + dump(v);
    }
    return v.type_name();
}

// The library stores integers as signed or unsigned 64-bit values, so each kind is range-checked
// separately. An unsigned 2147483648 is refused, and so is a signed -2147483649.
bool is_i32(const json& v) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        }
        const auto n = v.get<std::int64_t>();
        return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
    }
    // A float counts only when it is finite, has no fractional part and lies within the int32
    // range. So 5.0 passes, 5.5 fails and 1e10 fails.
    if (v.is_number_float()) {
        // JSON has one number type: 5.0 and 5e0 are the integer 5.
        const double d = v.get<double>();
        return std::isfinite(d) && std::trunc(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
               d <= std::numeric_limits<std::int32_t>::max();
    }
    return false;
}

// Checks only the declared type of one argument and returns the reason text when it fails. v is
// null when the key is absent, while an explicit JSON null arrives as a non-null pointer to a null
// value.
std::optional<std::string> check_arg(ArgType type, const json* v) {
    const bool present = v != nullptr && !v->is_null();
    switch (type) {
        // For the required types, an absent key reads "is missing", while a present null falls to
        // the type test and reads, for example, "must be a 32-bit integer, got null".
        case ArgType::i32:
            if (v == nullptr) {
                return "is missing";
            }
            if (!is_i32(*v)) {
                return "must be a 32-bit integer, got " + type_name(*v);
            }
            return std::nullopt;
        case ArgType::string:
            if (v == nullptr) {
                return "is missing";
            }
            if (!v->is_string()) {
                return "must be a string, got " + type_name(*v);
            }
            return std::nullopt;
        case ArgType::boolean:
            if (v == nullptr) {
                return "is missing";
            }
            if (!v->is_boolean()) {
                return "must be a boolean, got " + type_name(*v);
            }
            return std::nullopt;
        case ArgType::object:
            if (v == nullptr) {
                return "is missing";
            }
            if (!v->is_object()) {
                return "must be an object, got " + type_name(*v);
            }
            return std::nullopt;
        // A present null passes here, since only absence is refused.
        case ArgType::any:
            if (v == nullptr) {
                return "is missing";
            }
            return std::nullopt;
        // For the optional types, an absent key and a present null are equally admitted; present
        // is false in both cases.
        case ArgType::optional_string:
            if (present && !v->is_string()) {
                return "must be a string or null, got " + type_name(*v);
            }
            return std::nullopt;
        case ArgType::optional_boolean:
            if (present && !v->is_boolean()) {
                return "must be a boolean or null, got " + type_name(*v);
            }
            return std::nullopt;
        case ArgType::optional_object:
            if (present && !v->is_object()) {
                return "must be an object or null, got " + type_name(*v);
            }
            return std::nullopt;
        // A wrong string is shown quoted, as in got "blue", while a non-string shows its type, as
        // in got integer 3.
        case ArgType::theme:
            if (present && !(v->is_string() && (*v == "light" || *v == "dark"))) {
                return "must be \"light\", \"dark\" or null, got " + (v->is_string() ? dump(*v) : type_name(*v));
            }
            return std::nullopt;
    }
    // Reached only if type holds a value outside the enumerators handled above.
    return "has an unknown type";
}

// Keeps each spec next to its handler, while command_specs hands out only the specs.
struct Entry {
    CommandSpec spec;
    Handler handler;
};

// Built once on first use. Order matters: find_entry returns the first entry with a given name,
// command_specs keeps this order, and the grant lists permissions in the order they first appear
// here.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> table = {
        {{"set_desktop_unread_badge", perm_badge_attention, {{"count", ArgType::i32}}}, cmd_set_desktop_unread_badge},
        {{"request_desktop_user_attention", perm_badge_attention, {}}, cmd_request_desktop_user_attention},
        {{"clear_desktop_user_attention", perm_badge_attention, {}}, cmd_clear_desktop_user_attention},
        {{"flash_desktop_tray", perm_badge_attention, {{"unreadCount", ArgType::i32}}}, cmd_flash_desktop_tray},
        {{"show_desktop_main_window", perm_badge_attention, {}}, cmd_show_desktop_main_window},
        {{"is_desktop_native_notification_available", perm_notification, {}},
         cmd_is_desktop_native_notification_available},
        {{"get_desktop_notification_permission_state", perm_notification, {}},
         cmd_get_desktop_notification_permission_state},
        {{"request_desktop_notification_permission", perm_notification, {}},
         cmd_request_desktop_notification_permission},
        {{"show_desktop_toast",
          perm_notification,
          {{"title", ArgType::string}, {"body", ArgType::string}, {"notificationId", ArgType::string}}},
         cmd_show_desktop_toast},
        {{"save_share_png",
          perm_share_image,
          {{"dataUrl", ArgType::string}, {"defaultName", ArgType::string}, {"title", ArgType::string}}},
         cmd_save_share_png},
        {{"copy_share_png_to_clipboard", perm_share_image, {{"dataUrl", ArgType::string}}},
         cmd_copy_share_png_to_clipboard},
        {{"get_desktop_device_info", perm_device_info, {}}, cmd_get_desktop_device_info},

        {{"plugin:app|info", perm_app, {}}, cmd_app_info},
        {{"plugin:event|emit", perm_event, {{"event", ArgType::string}}}, cmd_event_emit},
        {{"plugin:window|is_visible", perm_window_queries, {}}, cmd_window_is_visible},
        {{"plugin:window|is_focused", perm_window_queries, {}}, cmd_window_is_focused},
        {{"plugin:window|theme", perm_window_queries, {}}, cmd_window_theme},
        {{"plugin:window|show", perm_window_show, {}}, cmd_window_show},
        {{"plugin:window|hide", perm_window_hide, {}}, cmd_window_hide},
        {{"plugin:window|unminimize", perm_window_unminimize, {}}, cmd_window_unminimize},
        {{"plugin:window|set_focus", perm_window_set_focus, {}}, cmd_window_set_focus},
        {{"plugin:window|set_theme", perm_window_set_theme, {{"theme", ArgType::theme}}}, cmd_window_set_theme},
        {{"plugin:store|get", perm_store, {{"file", ArgType::string}, {"key", ArgType::string}}}, cmd_store_get},
        {{"plugin:store|has", perm_store, {{"file", ArgType::string}, {"key", ArgType::string}}}, cmd_store_has},
        {{"plugin:store|set",
          perm_store,
          {{"file", ArgType::string}, {"key", ArgType::string}, {"value", ArgType::any}}},
         cmd_store_set},
        {{"plugin:store|delete", perm_store, {{"file", ArgType::string}, {"key", ArgType::string}}}, cmd_store_delete},
        {{"plugin:store|clear", perm_store, {{"file", ArgType::string}}}, cmd_store_clear},
        {{"plugin:store|reset", perm_store, {{"file", ArgType::string}}}, cmd_store_clear},
        {{"plugin:store|keys", perm_store, {{"file", ArgType::string}}}, cmd_store_keys},
        {{"plugin:store|values", perm_store, {{"file", ArgType::string}}}, cmd_store_values},
        {{"plugin:store|entries", perm_store, {{"file", ArgType::string}}}, cmd_store_entries},
        {{"plugin:store|length", perm_store, {{"file", ArgType::string}}}, cmd_store_length},
        {{"plugin:store|reload", perm_store, {{"file", ArgType::string}}}, cmd_store_reload},
        {{"plugin:store|save", perm_store, {{"file", ArgType::string}}}, cmd_store_save},
        {{"plugin:notification|is_permission_granted", perm_notification_plugin, {}},
         cmd_notification_is_permission_granted},
        {{"plugin:notification|request_permission", perm_notification_plugin, {}}, cmd_notification_request_permission},
        {{"plugin:notification|notify",
          perm_notification_plugin,
          {{"id", ArgType::i32},
           {"title", ArgType::string},
           {"body", ArgType::optional_string},
           {"extra", ArgType::optional_object},
           {"autoCancel", ArgType::optional_boolean}}},
         cmd_notification_notify},
        {{"plugin:secure_storage|get", perm_secure_storage, {{"key", ArgType::string}}}, cmd_secure_storage_get},
        {{"plugin:secure_storage|set", perm_secure_storage, {{"key", ArgType::string}, {"value", ArgType::string}}},
         cmd_secure_storage_set},
        {{"plugin:secure_storage|remove", perm_secure_storage, {{"key", ArgType::string}}}, cmd_secure_storage_remove},
        {{"plugin:autostart|enable", perm_autostart, {}}, cmd_autostart_enable},
        {{"plugin:autostart|disable", perm_autostart, {}}, cmd_autostart_disable},
        {{"plugin:autostart|is_enabled", perm_autostart, {}}, cmd_autostart_is_enabled},
        {{"plugin:opener|open_url", perm_opener, {{"url", ArgType::string}}}, cmd_opener_open_url},
        {{"plugin:process|exit", perm_process_exit, {{"code", ArgType::i32}}}, cmd_process_exit},
        {{"plugin:process|relaunch", perm_process_restart, {}}, cmd_process_relaunch},
        {{"plugin:updater|check", perm_updater, {{"timeout", ArgType::i32}}}, cmd_updater_check},
        {{"plugin:updater|download", perm_updater, {{"rid", ArgType::i32}}}, cmd_updater_download},
        {{"plugin:updater|install", perm_updater, {{"rid", ArgType::i32}}}, cmd_updater_install},
        {{"plugin:updater|close", perm_updater, {{"rid", ArgType::i32}}}, cmd_updater_close},
    };
    // The plugin:store|reset entry above is bound to cmd_store_clear, the same handler as
    // plugin:store|clear.
    return table;
}

// A linear scan over the roughly fifty entries. An unknown name yields nullptr, which
// invoke_command reports as an unknown command.
const Entry* find_entry(std::string_view name) {
    for (const auto& entry : entries()) {
        if (entry.spec.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// Caps the shown text at 100 bytes and appends "..." when it was cut, then JSON-quotes it. A
// 150-character name appears as its first 100 characters plus "..." inside double quotes, with any
// quotes or control characters escaped.
std::string json_quoted(std::string_view text) {
    constexpr std::size_t max_shown = 100;
    const std::string shown =
        text.size() > max_shown ? std::string(text.substr(0, max_shown)) + "..." : std::string(text);
    return dump(json(shown));
}

}  // namespace

// Returns a new vector on each call rather than a shared static.
std::vector<std::string> kv_store_file_names() {
    return {"norvale-desktop.dat", "norvale-auth.dat"};
}

const std::vector<CommandSpec>& command_specs() {
    // The lambda runs once, the first time command_specs is called, and copies every spec out of
    // the table in table order.
    static const std::vector<CommandSpec> specs = [] {
        std::vector<CommandSpec> out;
        for (const auto& entry : entries()) {
            out.push_back(entry.spec);
        }
        return out;
    }();
    return specs;
}

const std::vector<std::string_view>& granted_permissions(std::string_view window_label) {
    // The one capability: every set the table names, for the window "main"
    // only. Taken from the table, so a new command cannot miss its grant.
    static const std::vector<std::string_view> main_grant = [] {
        // Collects each distinct permission string in the table, in order of first appearance.
        // Because the grant is built from the table, any command added to the table is granted to
        // "main" along with the rest.
        std::vector<std::string_view> sets;
        for (const auto& entry : entries()) {
            if (std::find(sets.begin(), sets.end(), entry.spec.permission) == sets.end()) {
                sets.push_back(entry.spec.permission);
            }
        }
        return sets;
    }();
    static const std::vector<std::string_view> none;
    // Every window label other than "main" gets the empty list.
    return window_label == "main" ? main_grant : none;
}

// Every failure message begins with the prefix, for example "invalid args for command
// plugin:store|get: key file is missing". Keys the spec does not declare are kept in the returned
// object rather than stripped.
result<json> decode_args(const CommandSpec& spec, std::string_view args_json) {
    const std::string prefix = "invalid args for command " + std::string(spec.name) + ": ";
    // The size limit is applied before parsing, so oversized text is never parsed.
    if (args_json.size() > max_args_json_length) {
        return fail(prefix + std::to_string(args_json.size()) + " characters exceed the limit of " +
                    std::to_string(max_args_json_length));
    }
    json args = json::object();
    // Empty text and the literal null both decode to an empty object, so commands without
    // arguments accept either.
    if (!args_json.empty()) {
        // Parsing with exceptions turned off yields a discarded value for malformed text, which is
        // reported below instead of being thrown.
        args = json::parse(args_json, nullptr, false);
        if (args.is_discarded()) {
            return fail(prefix + "not valid JSON");
        }
        if (args.is_null()) {
            args = json::object();
        }
    }
    // A parsed array, string or number is refused here, for example "expected a JSON object, got
    // array".
    if (!args.is_object()) {
        return fail(prefix + "expected a JSON object, got " + std::string(args.type_name()));
    }
    // Arguments are checked in spec order, and only the first failing key is reported.
    for (const auto& arg : spec.args) {
        const auto it = args.find(std::string(arg.key));
        const json* value = it == args.end() ? nullptr : &*it;
        if (auto problem = check_arg(arg.type, value)) {
            return fail(prefix + "key " + std::string(arg.key) + " " + *problem);
        }
    }
    return args;
}

void invoke_command(CommandContext& ctx, std::string_view name, std::string_view args_json, const CallerInfo& caller,
                    std::function<void(result<std::string>)> reply) {
    // Exactly one answer, whatever a handler does after replying.
    const Reply once = answer_once(std::move(reply));

    // The checks run in a fixed order: name, window label, origin, permission, then arguments. A
    // call from a wrong window is refused before its origin or arguments are examined.
    const Entry* entry = find_entry(name);
    if (entry == nullptr) {
        // The name is quoted and capped because it did not match the table, unlike the later
        // messages, which print the name as a known table name.
        once(fail("unknown command " + json_quoted(name)));
        return;
    }
    if (caller.window_label != "main") {
        once(fail("command " + std::string(name) + " not allowed from window " + json_quoted(caller.window_label)));
        return;
    }
    // The origin must equal one of the context's trusted origins exactly, since the match is by
    // plain string comparison.
    if (std::find(ctx.trusted_origins.begin(), ctx.trusted_origins.end(), caller.origin) == ctx.trusted_origins.end()) {
        once(fail("command " + std::string(name) + " not allowed from origin " + json_quoted(caller.origin)));
        return;
    }
    // By this point the label is "main", so the grant is the set collected from the table.
    const auto& grant = granted_permissions(caller.window_label);
    if (std::find(grant.begin(), grant.end(), entry->spec.permission) == grant.end()) {
        once(fail("command " + std::string(name) + " not allowed: permission " + std::string(entry->spec.permission) +
                  " is not granted to window " + json_quoted(caller.window_label)));
        return;
    }
    auto args = decode_args(entry->spec, args_json);
    if (!args) {
        once(fail(args.error()));
        return;
    }
    // A std::exception thrown by a handler becomes a failure reply. If the handler had already
    // replied, the answer-once wrapper keeps that first answer.
    try {
        entry->handler(ctx, *args, once);
    } catch (const std::exception& e) {
        once(fail("command " + std::string(name) + " failed: " + e.what()));
    }
}

}  // namespace norvale
