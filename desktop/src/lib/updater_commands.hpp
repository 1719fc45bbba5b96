#pragma once
// The updater's commands (`plugin:updater|check`, `download`, `install`,
// `close`). A check that finds a newer, installable package answers a
// resource id; the other commands act on that id. Network and disk work runs
// off the main thread; replies and download events are posted back to it.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands.hpp"
#include "result.hpp"

namespace norvale {

using UpdaterReply = std::function<void(result<std::string>)>;

void cmd_updater_check(CommandContext& ctx, const nlohmann::json& args, const UpdaterReply& reply);
void cmd_updater_download(CommandContext& ctx, const nlohmann::json& args, const UpdaterReply& reply);
void cmd_updater_install(CommandContext& ctx, const nlohmann::json& args, const UpdaterReply& reply);
void cmd_updater_close(CommandContext& ctx, const nlohmann::json& args, const UpdaterReply& reply);

}  // namespace norvale
