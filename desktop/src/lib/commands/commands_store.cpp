// The store plug-in: the page's key-value files.

#include "commands/command_handlers.hpp"

namespace norvale::command_handlers {

namespace {

// Each command opens its store again from the file argument. The store set refuses names outside
// its list; for example "../../.bashrc" fails with "unknown store file".
result<KvStore*> open_store(CommandContext& ctx, const json& args) {
    // The page opens its stores with automatic saving: every change is
    // written behind, and on the disk once a later `save` has answered.
    return ctx.stores.open(string_arg(args, "file"), true);
}

// The shared shape of the synchronous store commands: a failed open replies with its error and the
// body is skipped; otherwise the body's result is the one reply.
template <typename F>
void with_store(CommandContext& ctx, const json& args, const Reply& reply, F&& body) {
    auto store = open_store(ctx, args);
    if (!store) {
        reply(fail(store.error()));
        return;
    }
    reply(body(**store));
}

}  // namespace

// A missing key and a stored null both answer null.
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
// The value may be any JSON; the call answers null or the store's failure.
void cmd_store_set(CommandContext& ctx, const json& args, const Reply& reply) {
    with_store(ctx, args, reply,
               [&](KvStore& s) { return from_void(s.set(string_arg(args, "key"), args.at("value"))); });
}
// Answers whether the key was present, as true or false, or the erase failure.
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
// The store plug-in's `reset` empties the file as `clear` does: its stores
// have no defaults to return to.
void cmd_store_reset(CommandContext& ctx, const json& args, const Reply& reply) {
    cmd_store_clear(ctx, args, reply);
}
// Keys, values and entries all walk entries().items(), so the three lists come in the same order.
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
            // Each entry is a two-element array of key and value, e.g.
            // [["autostart.enabled",true]].
            entries.push_back(json::array({item.key(), item.value()}));
        }
        return dump(entries);
    });
}
void cmd_store_length(CommandContext& ctx, const json& args, const Reply& reply) {
    // The count is sent as a bare JSON number, e.g. "0" for an empty store.
    with_store(ctx, args, reply, [](KvStore& s) -> result<std::string> { return std::to_string(s.entries().size()); });
}
void cmd_store_reload(CommandContext& ctx, const json& args, const Reply& reply) {
    // Answers null, or the reload's failure text.
    with_store(ctx, args, reply, [](KvStore& s) { return from_void(s.reload()); });
}
// Not built on with_store, because the reply must wait for the asynchronous save instead of
// answering within this call.
void cmd_store_save(CommandContext& ctx, const json& args, const Reply& reply) {
    auto store = open_store(ctx, args);
    if (!store) {
        reply(fail(store.error()));
        return;
    }
    // Answered once the file is on the disk, without the main loop waiting.
    Platform* platform = &ctx.platform;
    (*store)->save_async([platform, reply](result<void> saved) {
        // Posted to the main thread because the reply must be called there.
        platform->run_on_main_thread([reply, saved = std::move(saved)] { reply(from_void(saved)); });
    });
}

}  // namespace norvale::command_handlers
