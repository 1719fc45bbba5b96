/*
 * Helpers shared by the command handlers: fixed JSON answers, a JSON dump that does not throw on
 * bad UTF-8, and a way to turn a void result into a null answer. Also a background runner that
 * sends its answer back on the main thread, and typed argument readers that rely on decode_args
 * having already checked each key.
 */
#include "commands/command_handlers.hpp"

#include <exception>
#include <utility>

namespace norvale::command_handlers {

std::string null_json() {
    return "null";
}
std::string bool_json(bool value) {
    return value ? "true" : "false";
}
std::string dump(const json& value) {
    // Indent -1 gives compact output, ensure_ascii false keeps non-ASCII text as it is, and the
    // replace handler swaps invalid UTF-8 for U+FFFD instead of throwing.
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
        // The answer starts as a failure, and a std::exception thrown by work becomes a failure
        // message, so a defined answer is always posted.
        result<std::string> answer = fail("command failed");
        try {
            answer = work();
        } catch (const std::exception& e) {
            answer = fail(std::string("command failed: ") + e.what());
        }
        // The reply is posted to the main thread, where handlers are required to answer, whichever
        // worker ran the work.
        platform->run_on_main_thread(
            [reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
    });
}

std::int32_t i32_arg(const json& args, const char* key) {
    const json& v = args.at(key);
    // decode_args accepts integral floats such as 5.0, which nlohmann stores as a double, so those
    // are read through double; is_i32 has already bounded them.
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
    // An absent key and null both mean not given, matching check_arg, which lets an optional
    // argument be null.
    if (it == args.end() || it->is_null()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

}  // namespace norvale::command_handlers
