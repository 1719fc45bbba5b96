/*
 * Checks and routes a call from the page to its native handler. invoke_command wraps the reply in
 * answer_once and hands it to dispatch. dispatch looks the command up in the generated table and
 * refuses unknown names, windows other than main, origins not listed in the context and permission
 * sets not granted. It then validates the arguments against the spec before calling the handler
 * with the guarded reply. decode_args and the check helpers turn each rule of an ArgSpec into a
 * message prefixed with the command and key, and command_specs and granted_permissions are derived
 * once from the same table.
 */
#include "commands/commands.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "commands/answer_once.hpp"
#include "commands/command_handlers.hpp"

namespace norvale {

namespace {

// The generated table names every handler.
using namespace command_handlers;

// Errors name the kind along with the value, so 5.5 shows as "number 5.5" and 7 as "integer 7";
// non-numbers give nlohmann's type name, such as "string".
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
        // Unsigned values are compared as uint64 so that one above the int64 range is still judged
        // correctly; 3000000000 fails against 2147483647.
        if (v.is_number_unsigned()) {
            return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        }
        const auto n = v.get<std::int64_t>();
        return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
    }
    if (v.is_number_float()) {
        // JSON has one number type: 5.0 and 5e0 are the integer 5.
        const double d = v.get<double>();
        // 5.0 passes; 5.5 fails the trunc test, NaN and infinity fail isfinite, and 3e9 fails the
        // upper bound.
        return std::isfinite(d) && std::trunc(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
               d <= std::numeric_limits<std::int32_t>::max();
    }
    return false;
}

// "a", "b" or "c"; with `or_null`, "a", "b", "c" or null.
std::string quoted_list(const std::vector<std::string_view>& texts, bool or_null) {
    // With x and y this gives "x" or "y"; with or_null it gives "x", "y" or null.
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool last = i + 1 == texts.size();
        out += i == 0 ? "" : (last && !or_null ? " or " : ", ");
        out += dump(json(std::string(texts[i])));
    }
    return or_null ? out + " or null" : out;
}

// The type's own check; `v` is present and, for an optional argument, not null.
std::optional<std::string> check_type(const ArgSpec& arg, const json& v) {
    const std::string or_null = arg.optional ? " or null" : "";
    switch (arg.type) {
        case ArgType::i32:
            if (!is_i32(v)) {
                return "must be a 32-bit integer, got " + type_name(v);
            }
            // Every value that passed is_i32 is exact as a double, so one comparison covers both
            // integer and integral float input; with min 0 and max 99, 100 is refused.
            if (const double n = v.get<double>();
                n < static_cast<double>(arg.min) || n > static_cast<double>(arg.max)) {
                return "must be from " + std::to_string(arg.min) + " to " + std::to_string(arg.max) + ", got " +
                       type_name(v);
            }
            return std::nullopt;
        case ArgType::string: {
            if (!arg.one_of.empty()) {
                // A string must match an entry exactly; a non-string is never listed, and its
                // error shows its type rather than its text.
                const bool listed = v.is_string() && std::find(arg.one_of.begin(), arg.one_of.end(),
                                                               v.get_ref<const std::string&>()) != arg.one_of.end();
                if (!listed) {
                    return "must be " + quoted_list(arg.one_of, arg.optional) + ", got " +
                           (v.is_string() ? dump(v) : type_name(v));
                }
                return std::nullopt;
            }
            if (!v.is_string()) {
                return "must be a string" + or_null + ", got " + type_name(v);
            }
            const std::size_t length = v.get_ref<const std::string&>().size();
            // The length is the byte size of the UTF-8 text, not a character count, so é counts as
            // 2.
            if (length < arg.min_length || length > arg.max_length) {
                return "must be " + std::to_string(arg.min_length) + " to " + std::to_string(arg.max_length) +
                       " bytes long, got " + std::to_string(length);
            }
            return std::nullopt;
        }
        case ArgType::boolean:
            if (!v.is_boolean()) {
                return "must be a boolean" + or_null + ", got " + type_name(v);
            }
            return std::nullopt;
        case ArgType::object:
            if (!v.is_object()) {
                return "must be an object" + or_null + ", got " + type_name(v);
            }
            return std::nullopt;
        // Any JSON value passes, including null for a required argument, since check_arg treats
        // only an absent key as missing there.
        case ArgType::any:
            return std::nullopt;
    }
    // Reached only for an ArgType value outside the cases handled above.
    return "has an unknown type";
}

std::optional<std::string> check_arg(const ArgSpec& arg, const json* v) {
    // For an optional argument, null counts as absent; for a required one, null goes on to
    // check_type, which refuses it for every type except any.
    if (v == nullptr || (arg.optional && v->is_null())) {
        return arg.optional ? std::nullopt : std::optional<std::string>("is missing");
    }
    return check_type(arg, *v);
}

const CommandEntry* find_entry(std::string_view name) {
    // Linear search with exact comparison, so a name differing only in case is unknown.
    for (const auto& entry : command_table()) {
        if (entry.spec.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string json_quoted(std::string_view text) {
    // Echoed caller text is capped at 100 characters plus "..." so that long input cannot bloat
    // the error; dump's replace handler copes if the cut splits a multi-byte character.
    constexpr std::size_t max_shown = 100;
    const std::string shown =
        text.size() > max_shown ? std::string(text.substr(0, max_shown)) + "..." : std::string(text);
    return dump(json(shown));
}

}  // namespace

std::vector<std::string> kv_store_file_names() {
    return {"norvale-desktop.dat", "norvale-auth.dat"};
}

const std::vector<CommandSpec>& command_specs() {
    // Built on first use by copying each spec out of the handler table, in the table's order.
    static const std::vector<CommandSpec> specs = [] {
        std::vector<CommandSpec> out;
        for (const auto& entry : command_table()) {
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
        std::vector<std::string_view> sets;
        for (const auto& entry : command_table()) {
            // Each permission set is kept once, in the order it first appears in the table.
            if (std::find(sets.begin(), sets.end(), entry.spec.permission) == sets.end()) {
                sets.push_back(entry.spec.permission);
            }
        }
        return sets;
    }();
    static const std::vector<std::string_view> none;
    // Any other label gets no sets.
    return window_label == "main" ? main_grant : none;
}

result<json> decode_args(const CommandSpec& spec, std::string_view args_json) {
    const std::string prefix = "invalid args for command " + std::string(spec.name) + ": ";
    // The size is checked before parsing, so an oversized payload is refused without being parsed.
    if (args_json.size() > max_args_json_length) {
        return fail(prefix + std::to_string(args_json.size()) + " characters exceed the limit of " +
                    std::to_string(max_args_json_length));
    }
    json args = json::object();
    // Empty text and a literal null both become an empty object, so a call that sends no arguments
    // decodes like {}.
    if (!args_json.empty()) {
        // With exceptions off, malformed JSON yields a discarded value instead of throwing.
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
    // Checks run in declared order and stop at the first failure; keys the spec does not name stay
    // in the object unchecked.
    for (const auto& arg : spec.args) {
        const auto it = args.find(std::string(arg.key));
        const json* value = it == args.end() ? nullptr : &*it;
        if (auto problem = check_arg(arg, value)) {
            return fail(prefix + "key " + std::string(arg.key) + " " + *problem);
        }
    }
    return args;
}

namespace {

// Refuses what the caller may not run, then hands the call to its handler.
void dispatch(CommandContext& ctx, std::string_view name, std::string_view args_json, const CallerInfo& caller,
              const Reply& once) {
    // An unknown name is reported before any caller check, and each refusal answers through once
    // and returns, so the handler runs only when every check passes.
    const CommandEntry* entry = find_entry(name);
    if (entry == nullptr) {
        once(fail("unknown command " + json_quoted(name)));
        return;
    }
    if (caller.window_label != "main") {
        once(fail("command " + std::string(name) + " not allowed from window " + json_quoted(caller.window_label)));
        return;
    }
    // The origin must equal an entry of ctx.trusted_origins exactly, with no prefix or pattern
    // matching.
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
    // The handler gets the guarded reply, so any second answer it sends is dropped.
    entry->handler(ctx, *args, once);
}

}  // namespace

void invoke_command(CommandContext& ctx, std::string_view name, std::string_view args_json, const CallerInfo& caller,
                    std::function<void(result<std::string>)> reply) {
    // The one guard of the native path: exactly one answer, whatever a
    // handler does after replying or whatever throws on the way.
    const Reply once = answer_once(std::move(reply));
    // An exception thrown by dispatch or by a handler becomes a failure answer; if the handler had
    // already answered, once drops it.
    try {
        dispatch(ctx, name, args_json, caller, once);
    } catch (const std::exception& e) {
        once(fail("command " + std::string(name) + " failed: " + e.what()));
    }
}

}  // namespace norvale
