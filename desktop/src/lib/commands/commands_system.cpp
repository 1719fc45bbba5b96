// Device information, application identity, events, secure storage, the
// login item, the URL opener and the process.

#include "commands/command_handlers.hpp"

#include <algorithm>
#include <cctype>

#include "norvale_config.hpp"
#include "shell/launch_policy.hpp"

namespace norvale::command_handlers {

namespace {

// The length of an event name is the contract's limit; what it may hold is
// checked here.
bool is_event_name(const std::string& name) {
    // Allows letters, digits and the characters -, _, / and :. For example "norvale-ping" passes
    // and "a b" fails. An empty name passes here, since all_of is true on an empty range. The cast
    // keeps isalnum defined for bytes above 127.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '/' || c == ':';
    });
}

}  // namespace

// Runs on the workers, since reading or creating the id may touch the disk. Several calls may be
// in flight at once, and the tests expect them all to see the same id.
void cmd_get_desktop_device_info(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    DesktopState* state = &ctx.state;
    run_in_background(
        ctx,
        [state]() -> result<std::string> {
            // An empty function means no device-id service was put into the state.
            if (!state->read_or_create_device_id) {
                return fail("resolve app_config_dir failed: the device-id service is not installed");
            }
            auto id = state->read_or_create_device_id();
            if (!id) {
                // The service's failure text reaches the page unchanged.
                return fail(id.error());
            }
            // Keys in this order; the platform constant doubles as osVersion.
            nlohmann::ordered_json info;
            info["deviceId"] = *id;
            info["platform"] = config::platform_name;
            info["appVersion"] = config::version;
            info["osVersion"] = config::platform_name;
            // The replace handler keeps dump from throwing on invalid UTF-8 in any value.
            return info.dump(-1, ' ', false, json::error_handler_t::replace);
        },
        reply);
}

void cmd_app_info(CommandContext& /*ctx*/, const json& /*args*/, const Reply& reply) {
    // A plain json object keeps its keys sorted, so the answer reads identifier, name, version in
    // that order.
    json info = json::object();
    info["name"] = config::product_name;
    info["version"] = config::version;
    info["identifier"] = config::identifier;
    reply(dump(info));
}

// Emits to the page with the payload as JSON text. A missing payload is sent as null.
void cmd_event_emit(CommandContext& ctx, const json& args, const Reply& reply) {
    const std::string event = string_arg(args, "event");
    if (!is_event_name(event)) {
        // The name is quoted through JSON, so any character in it appears escaped in the message.
        reply(fail("invalid event name " + dump(json(event))));
        return;
    }
    const auto it = args.find("payload");
    // A payload given as null is also dumped as "null", so listeners cannot tell it from a missing
    // one.
    ctx.platform.emit_event(event, it == args.end() ? "null" : dump(*it));
    reply(null_json());
}

void cmd_secure_storage_get(CommandContext& ctx, const json& args, const Reply& reply) {
    // The key's and value's lengths are the contract's limits.
    const std::string key = string_arg(args, "key");
    // A missing key answers null. A stored value comes back as a JSON string, so stored JSON text
    // is returned escaped inside quotes.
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
    // Both the key and the value are plain strings; the service's result is the one reply.
    ctx.services.secret_set(key, value, [reply](const result<void>& done) { reply(from_void(done)); });
}

void cmd_secure_storage_remove(CommandContext& ctx, const json& args, const Reply& reply) {
    const std::string key = string_arg(args, "key");
    ctx.services.secret_remove(key, [reply](const result<void>& done) { reply(from_void(done)); });
}

void cmd_autostart_enable(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(ctx.services.autostart_enable()));
}
void cmd_autostart_disable(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(from_void(ctx.services.autostart_disable()));
}
// A failed query answers with its error text, not with false.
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
    // The URL is checked here, before the service sees it. In the tests an https link opens, and a
    // file URL is refused without ever reaching open_url.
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
    ctx.platform.quit(code);
}

// Answers before relaunching, as exit does, so the page sees null first.
void cmd_process_relaunch(CommandContext& ctx, const json& /*args*/, const Reply& reply) {
    reply(null_json());
    ctx.platform.relaunch();
}

}  // namespace norvale::command_handlers
