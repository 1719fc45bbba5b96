#pragma once
// What the command table's handlers share: the reply type, the small JSON
// answers and typed access to arguments that `decode_args` already checked.
// The handlers live one file per area (commands_window.cpp,
// commands_store.cpp, commands_notifications.cpp, commands_share.cpp,
// commands_system.cpp, updater_commands.cpp); their declarations are
// generated from desktop/commands.json.
//
// A handler runs on the main thread and calls `reply` once, there (a second
// call is dropped by `invoke_command`'s guard).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_declarations.hpp"
#include "commands/commands.hpp"
#include "support/result.hpp"

namespace norvale::command_handlers {

std::string null_json();
std::string bool_json(bool value);
std::string dump(const json& value);
result<std::string> from_void(const result<void>& r);

// Runs `work` on the worker pool and posts `reply` with its result back to
// the main thread. Used for the commands that must not hold up the main loop.
void run_in_background(CommandContext& ctx, std::function<result<std::string>()> work, Reply reply);

// Arguments as the table declared them.
std::int32_t i32_arg(const json& args, const char* key);
std::string string_arg(const json& args, const char* key);
std::optional<bool> optional_bool_arg(const json& args, const char* key);

// The table generated from desktop/commands.json: each command's schema and
// its handler (cmd_ + the name without "plugin:", "|" as "_"), declared in
// the generated command_declarations.hpp.
struct CommandEntry {
    CommandSpec spec;
    void (*handler)(CommandContext& ctx, const json& args, const Reply& reply);
};
const std::vector<CommandEntry>& command_table();

}  // namespace norvale::command_handlers
