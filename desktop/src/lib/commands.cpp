#include "commands.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "atomic_file.hpp"
#include "launch_policy.hpp"
#include "norvale_config.hpp"
#include "share_image.hpp"
#include "shell.hpp"
#include "tray_icon.hpp"

namespace norvale {

namespace {

using json = nlohmann::json;
using Reply = std::function<void(result<std::string>)>;
using Handler = std::function<void(CommandContext&, const json&, const Reply&)>;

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

// Secure-storage values are session records; this bounds what a page can
// push into the credential store in one call.
constexpr std::size_t max_secret_key_length = 256;
constexpr std::size_t max_secret_value_length = std::size_t{1024} * 1024;

std::string null_json() {
    return "null";
}
std::string bool_json(bool value) {
    return value ? "true" : "false";
}
std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

result<std::string> from_void(const result<void>& r) {
    if (!r) {
        return fail(r.error());
    }
    return null_json();
}

// Runs `work` on the worker pool and posts `reply` with its result back to
// the main thread. Used for the commands that must not hold up the main loop.
void run_in_background(CommandContext& ctx, std::function<result<std::string>()> work, Reply reply) {
    Platform* platform = &ctx.platform;
    ctx.workers.submit([platform, work = std::move(work), reply = std::move(reply)]() mutable {
        result<std::string> answer = fail("command failed");
        try {
            answer = work();
        } catch (const std::exception& e) {
            answer = fail(std::string("command failed: ") + e.what());
        }
        platform->run_on_main_thread_impl(
            [reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
    });
}

std::string type_name(const json& v) {
    if (v.is_number_float()) {
        return "number " + dump(v);
    }
    if (v.is_number()) {
        return "integer " + dump(v);
    }
    return v.type_name();
}

bool is_i32(const json& v) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        }
        const auto n = v.get<std::int64_t>();
        return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
    }
    if (v.is_number_float()) {
        // JSON has one number type: 5.0 and 5e0 are the integer 5.
        const double d = v.get<double>();
        return std::isfinite(d) && std::trunc(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
               d <= std::numeric_limits<std::int32_t>::max();
    }
    return false;
}

std::optional<std::string> check_arg(ArgType type, const json* v) {
    const bool present = v != nullptr && !v->is_null();
    switch (type) {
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
        case ArgType::any:
            if (v == nullptr) {
                return "is missing";
            }
            return std::nullopt;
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
        case ArgType::theme:
            if (present && !(v->is_string() && (*v == "light" || *v == "dark"))) {
                return "must be \"light\", \"dark\" or null, got " + (v->is_string() ? dump(*v) : type_name(*v));
            }
            return std::nullopt;
    }
    return "has an unknown type";
}

std::int32_t i32_arg(const json& args, const char* key) {
    const json& v = args.at(key);
    if (v.is_number_float()) {
        return static_cast<std::int32_t>(v.get<double>());
    }
    return static_cast<std::int32_t>(v.get<std::int64_t>());
}

std::string string_arg(const json& args, const char* key) {
    return args.at(key).get<std::string>();
}

std::optional<bool> optional_bool_arg(const json& args, const char* key) {
    const auto it = args.find(key);
    if (it == args.end() || it->is_null()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

// --- the shell's own twelve commands ----------------------------------------

void cmd_set_desktop_unread_badge(CommandContext& ctx, const json& args, const Reply& reply) {
    reply(from_void(apply_unread_badge(ctx.platform, i32_arg(args, "count"))));
}

void cmd_request_desktop_user_attention(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    if (!ctx.platform.window_exists_impl()) {
        reply(null_json());
        return;
    }
    reply(from_void(ctx.platform.request_user_attention_impl()));
}

void cmd_clear_desktop_user_attention(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(clear_desktop_user_attention(ctx.platform, ctx.state)));
}

void cmd_flash_desktop_tray(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    start_tray_flash(ctx.platform, ctx.state, [reply](const result<void>& ended) { reply(from_void(ended)); });
}

void cmd_show_desktop_main_window(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    focus_main_window(ctx.platform, ctx.state);
    reply(null_json());
}

void cmd_is_desktop_native_notification_available(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    ctx.services.probe_notification_server(notification_state_timeout_ms, [reply](NotificationServerProbe probe) {
        reply(bool_json(probe == NotificationServerProbe::answered));
    });
}

void cmd_get_desktop_notification_permission_state(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    ctx.services.probe_notification_server(notification_state_timeout_ms, [reply](NotificationServerProbe probe) {
        reply(dump(json(std::string(permission_state_for_probe(probe)))));
    });
}

void cmd_request_desktop_notification_permission(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    DesktopServices* services = &ctx.services;
    services->probe_notification_server(notification_state_timeout_ms, [services,
                                                                        reply](NotificationServerProbe first) mutable {
        switch (permission_request_step(first)) {
            case PermissionRequestStep::granted:
                reply(bool_json(true));
                return;
            case PermissionRequestStep::fail_unavailable:
                reply(fail(std::string(notification_unavailable_text)));
                return;
            case PermissionRequestStep::wait_for_server:
                break;
        }
        services->probe_notification_server(notification_request_timeout_ms, [reply](NotificationServerProbe second) {
            switch (permission_request_outcome(second)) {
                case PermissionRequestOutcome::granted:
                    reply(bool_json(true));
                    return;
                case PermissionRequestOutcome::timed_out:
                    reply(fail(std::string(notification_request_timeout_text)));
                    return;
                case PermissionRequestOutcome::unavailable:
                    reply(fail(std::string(notification_unavailable_text)));
                    return;
            }
        });
    });
}

void cmd_show_desktop_toast(CommandContext& /*ctx*/, const json& /*args*/, const Reply& reply) {
    reply(fail("show_desktop_toast is only supported on Windows"));
}

void cmd_save_share_png(CommandContext& ctx, const json& args, const Reply& reply) {
    auto data_url = std::make_shared<std::string>(string_arg(args, "dataUrl"));
    const std::string default_name = string_arg(args, "defaultName");
    const std::string title = string_arg(args, "title");
    CommandContext* c = &ctx;
    auto shared_reply = std::make_shared<Reply>(reply);
    // The data URL can be tens of megabytes; decode it off the main thread,
    // show the dialog on it, write off it again.
    ctx.workers.submit([c, data_url, default_name, title, shared_reply]() {
        auto decoded = png_bytes_from_data_url(*data_url);
        data_url->clear();
        if (!decoded) {
            c->platform.run_on_main_thread_impl(
                [shared_reply, error = decoded.error()]() { (*shared_reply)(fail(error)); });
            return;
        }
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(decoded).value());
        c->platform.run_on_main_thread_impl([c, bytes, default_name, title, shared_reply]() {
            c->services.choose_save_path(
                title, default_name, [c, bytes, shared_reply](std::optional<std::string> path) {
                    if (!path) {
                        (*shared_reply)(bool_json(false));
                        return;
                    }
                    run_in_background(
                        *c,
                        [bytes, path = *path]() -> result<std::string> {
                            const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
                            if (auto written = write_file_atomically(path, view, FileAccess::shared); !written) {
                                return fail("write png failed: " + written.error());
                            }
                            return bool_json(true);
                        },
                        *shared_reply);
                });
        });
    });
}

void cmd_copy_share_png_to_clipboard(CommandContext& ctx, const json& args, const Reply& reply) {
    auto bytes = png_bytes_from_data_url(args.at("dataUrl").get_ref<const std::string&>());
    if (!bytes) {
        reply(fail(bytes.error()));
        return;
    }
    reply(from_void(ctx.services.set_clipboard_image(*bytes)));
}

void cmd_get_desktop_device_info(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    DesktopState* state = &ctx.state;
    run_in_background(
        ctx,
        [state]() -> result<std::string> {
            if (!state->read_or_create_device_id) {
                return fail("resolve app_config_dir failed: the device-id service is not installed");
            }
            auto id = state->read_or_create_device_id();
            if (!id) {
                return fail(id.error());
            }
            // Keys in this order; the platform constant doubles as osVersion.
            nlohmann::ordered_json info;
            info["deviceId"] = *id;
            info["platform"] = "linux";
            info["appVersion"] = config::version;
            info["osVersion"] = "linux";
            return info.dump(-1, ' ', false, json::error_handler_t::replace);
        },
        reply);
}

// --- plug-in operations -----------------------------------------------------

void cmd_app_info(CommandContext& /*ctx*/, const json& /*args*/, const Reply& reply) {
    json info = json::object();
    info["name"] = config::product_name;
    info["version"] = config::version;
    info["identifier"] = config::identifier;
    reply(dump(info));
}

bool is_event_name(const std::string& name) {
    return !name.empty() && name.size() <= 128 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '/' || c == ':';
    });
}

void cmd_event_emit(CommandContext& ctx, const json& args, const Reply& reply) {
    const std::string event = string_arg(args, "event");
    if (!is_event_name(event)) {
        reply(fail("invalid event name " + dump(json(event))));
        return;
    }
    const auto it = args.find("payload");
    ctx.platform.emit_event_impl(event, it == args.end() ? "null" : dump(*it));
    reply(null_json());
}

void cmd_window_is_visible(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(bool_json(ctx.platform.window_exists_impl() && ctx.platform.window_visible_impl()));
}

void cmd_window_is_focused(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(bool_json(ctx.platform.window_exists_impl() && ctx.platform.window_focused_impl()));
}

void cmd_window_theme(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    if (!ctx.platform.window_exists_impl()) {
        reply(null_json());
        return;
    }
    reply(std::string(ctx.platform.window_theme_impl() == WindowTheme::dark ? "\"dark\"" : "\"light\""));
}

void window_op(CommandContext& ctx, const Reply& reply, result<void> (Platform::*op)()) {
    if (!ctx.platform.window_exists_impl()) {
        reply(null_json());
        return;
    }
    reply(from_void((ctx.platform.*op)()));
}

void cmd_window_show(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    window_op(ctx, reply, &Platform::window_show_impl);
}
void cmd_window_hide(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    window_op(ctx, reply, &Platform::window_hide_impl);
}
void cmd_window_unminimize(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    window_op(ctx, reply, &Platform::window_unminimize_impl);
}
void cmd_window_set_focus(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    window_op(ctx, reply, &Platform::window_focus_impl);
}

void cmd_window_set_theme(CommandContext& ctx, const json& args, const Reply& reply) {
    std::optional<WindowTheme> theme;
    if (const auto it = args.find("theme"); it != args.end() && it->is_string()) {
        theme = *it == "dark" ? WindowTheme::dark : WindowTheme::light;
    }
    reply(from_void(ctx.services.set_theme(theme)));
}

result<KvStore*> open_store(CommandContext& ctx, const json& args) {
    // The page opens its stores with automatic saving: every change is
    // written behind, and on the disk once a later `save` has answered.
    return ctx.stores.open(string_arg(args, "file"), true);
}

template <typename F>
void with_store(CommandContext& ctx, const json& args, const Reply& reply, F&& body) {
    auto store = open_store(ctx, args);
    if (!store) {
        reply(fail(store.error()));
        return;
    }
    reply(body(**store));
}

void cmd_store_get(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply, [&](KvStore& s) -> result<std::string> {
        auto v = s.get(string_arg(args, "key"));
        return v ? dump(*v) : null_json();
    });
}
void cmd_store_has(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply,
               [&](KvStore& s) -> result<std::string> { return bool_json(s.has(string_arg(args, "key"))); });
}
void cmd_store_set(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply,
               [&](KvStore& s) { return from_void(s.set(string_arg(args, "key"), args.at("value"))); });
}
void cmd_store_delete(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply, [&](KvStore& s) -> result<std::string> {
        auto erased = s.erase(string_arg(args, "key"));
        if (!erased) {
            return fail(erased.error());
        }
        return bool_json(*erased);
    });
}
void cmd_store_clear(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply, [](KvStore& s) { return from_void(s.clear()); });
}
void cmd_store_keys(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply, [](KvStore& s) -> result<std::string> {
        json keys = json::array();
        for (const auto& item : s.entries().items()) {
            keys.push_back(item.key());
        }
        return dump(keys);
    });
}
void cmd_store_values(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply, [](KvStore& s) -> result<std::string> {
        json values = json::array();
        for (const auto& item : s.entries().items()) {
            values.push_back(item.value());
        }
        return dump(values);
    });
}
void cmd_store_entries(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply, [](KvStore& s) -> result<std::string> {
        json entries = json::array();
        for (const auto& item : s.entries().items()) {
            entries.push_back(json::array({item.key(), item.value()}));
        }
        return dump(entries);
    });
}
void cmd_store_length(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply, [](KvStore& s) -> result<std::string> { return std::to_string(s.entries().size()); });
}
void cmd_store_reload(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply, [](KvStore& s) { return from_void(s.reload()); });
}
void cmd_store_save(CommandContext& ctx, const json& args, const Reply& reply) {
    auto store = open_store(ctx, args);
    if (!store) {
        reply(fail(store.error()));
        return;
    }
    // Answered once the file is on the disk, without the main loop waiting.
    Platform* platform = &ctx.platform;
    (*store)->save_async([platform, reply](result<void> saved) {
        platform->run_on_main_thread_impl([reply, saved = std::move(saved)] { reply(from_void(saved)); });
    });
}

void cmd_notification_is_permission_granted(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    ctx.services.probe_notification_server(notification_state_timeout_ms, [reply](NotificationServerProbe probe) {
        reply(bool_json(probe == NotificationServerProbe::answered));
    });
}

void cmd_notification_request_permission(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    ctx.services.probe_notification_server(notification_state_timeout_ms, [reply](NotificationServerProbe probe) {
        reply(std::string(probe == NotificationServerProbe::answered ? "\"granted\"" : "\"default\""));
    });
}

void cmd_notification_notify(CommandContext& ctx, const json& args, const Reply& reply) {
    NotificationPost post;
    post.id = i32_arg(args, "id");
    post.title = string_arg(args, "title");
    if (const auto it = args.find("body"); it != args.end() && it->is_string()) {
        post.body = it->get<std::string>();
    }
    if (const auto it = args.find("extra"); it != args.end() && it->is_object()) {
        post.extra = *it;
    }
    post.auto_cancel = optional_bool_arg(args, "autoCancel").value_or(true);
    ctx.services.post_notification(post, [reply](const result<void>& posted) { reply(from_void(posted)); });
}

std::optional<std::string> check_secret_key(const std::string& key) {
    if (key.empty() || key.size() > max_secret_key_length) {
        return "secure storage key must be 1 to " + std::to_string(max_secret_key_length) + " characters, got " +
               std::to_string(key.size());
    }
    return std::nullopt;
}

void cmd_secure_storage_get(CommandContext& ctx, const json& args, const Reply& reply) {
    const std::string key = string_arg(args, "key");
    if (auto bad = check_secret_key(key)) {
        reply(fail(*bad));
        return;
    }
    ctx.services.secret_get(key, [reply](const result<std::optional<std::string>>& value) {
        if (!value) {
            reply(fail(value.error()));
            return;
        }
        reply(*value ? dump(json(**value)) : null_json());
    });
}

void cmd_secure_storage_set(CommandContext& ctx, const json& args, const Reply& reply) {
    const std::string key = string_arg(args, "key");
    const std::string value = string_arg(args, "value");
    if (auto bad = check_secret_key(key)) {
        reply(fail(*bad));
        return;
    }
    if (value.size() > max_secret_value_length) {
        reply(fail("secure storage value of " + std::to_string(value.size()) + " bytes exceeds the limit of " +
                   std::to_string(max_secret_value_length)));
        return;
    }
    ctx.services.secret_set(key, value, [reply](const result<void>& done) { reply(from_void(done)); });
}

void cmd_secure_storage_remove(CommandContext& ctx, const json& args, const Reply& reply) {
    const std::string key = string_arg(args, "key");
    if (auto bad = check_secret_key(key)) {
        reply(fail(*bad));
        return;
    }
    ctx.services.secret_remove(key, [reply](const result<void>& done) { reply(from_void(done)); });
}

void cmd_autostart_enable(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(ctx.services.autostart_enable()));
}
void cmd_autostart_disable(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(ctx.services.autostart_disable()));
}
void cmd_autostart_is_enabled(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    auto enabled = ctx.services.autostart_is_enabled();
    if (!enabled) {
        reply(fail(enabled.error()));
        return;
    }
    reply(bool_json(*enabled));
}

void cmd_opener_open_url(CommandContext& ctx, const json& args, const Reply& reply) {
    const std::string url = string_arg(args, "url");
    if (auto allowed = check_openable_url(url); !allowed) {
        reply(fail(allowed.error()));
        return;
    }
    reply(from_void(ctx.services.open_url(url)));
}

void cmd_process_exit(CommandContext& ctx, const json& args, const Reply& reply) {
    const std::int32_t code = i32_arg(args, "code");
    // Answer first: the page's promise settles before the process goes.
    reply(null_json());
    ctx.platform.quit_impl(code);
}

void cmd_process_relaunch(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(null_json());
    ctx.platform.relaunch_impl();
}

struct Entry {
    CommandSpec spec;
    Handler handler;
};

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
    };
    return table;
}

const Entry* find_entry(std::string_view name) {
    for (const auto& entry : entries()) {
        if (entry.spec.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string json_quoted(std::string_view text) {
    constexpr std::size_t max_shown = 100;
    const std::string shown =
        text.size() > max_shown ? std::string(text.substr(0, max_shown)) + "..." : std::string(text);
    return dump(json(shown));
}

}  // namespace

std::vector<std::string> default_trusted_origins() {
    std::vector<std::string> origins = {config::app_origin};
    if (config::dev_build) {
        origins.emplace_back(config::dev_server_origin);
    }
    return origins;
}

std::vector<std::string> kv_store_file_names() {
    return {"norvale-desktop.dat", "norvale-auth.dat"};
}

const std::vector<CommandSpec>& command_specs() {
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
    // The one capability: every set, for the window "main" only.
    static const std::vector<std::string_view> main_grant = {
        perm_badge_attention,
        perm_notification,
        perm_share_image,
        perm_device_info,
        perm_app,
        perm_event,
        perm_window_queries,
        perm_window_show,
        perm_window_hide,
        perm_window_unminimize,
        perm_window_set_focus,
        perm_window_set_theme,
        perm_store,
        perm_notification_plugin,
        perm_secure_storage,
        perm_autostart,
        perm_opener,
        perm_process_exit,
        perm_process_restart,
    };
    static const std::vector<std::string_view> none;
    return window_label == "main" ? main_grant : none;
}

result<json> decode_args(const CommandSpec& spec, std::string_view args_json) {
    const std::string prefix = "invalid args for command " + std::string(spec.name) + ": ";
    if (args_json.size() > max_args_json_length) {
        return fail(prefix + std::to_string(args_json.size()) + " characters exceed the limit of " +
                    std::to_string(max_args_json_length));
    }
    json args = json::object();
    if (!args_json.empty()) {
        args = json::parse(args_json, nullptr, false);
        if (args.is_discarded()) {
            return fail(prefix + "not valid JSON");
        }
        if (args.is_null()) {
            args = json::object();
        }
    }
    if (!args.is_object()) {
        return fail(prefix + "expected a JSON object, got " + std::string(args.type_name()));
    }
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
    auto answered = std::make_shared<std::atomic<bool>>(false);
    Reply once = [answered, reply = std::move(reply)](result<std::string> answer) {
        if (!answered->exchange(true)) {
            reply(std::move(answer));
        }
    };

    const Entry* entry = find_entry(name);
    if (entry == nullptr) {
        once(fail("unknown command " + json_quoted(name)));
        return;
    }
    if (caller.window_label != "main") {
        once(fail("command " + std::string(name) + " not allowed from window " + json_quoted(caller.window_label)));
        return;
    }
    if (std::find(ctx.trusted_origins.begin(), ctx.trusted_origins.end(), caller.origin) == ctx.trusted_origins.end()) {
        once(fail("command " + std::string(name) + " not allowed from origin " + json_quoted(caller.origin)));
        return;
    }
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
    try {
        entry->handler(ctx, *args, once);
    } catch (const std::exception& e) {
        once(fail("command " + std::string(name) + " failed: " + e.what()));
    }
}

}  // namespace norvale
