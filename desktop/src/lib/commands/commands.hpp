#pragma once
// The command surface the page reaches through the bridge: one table of
// named commands, each with its argument schema and the permission set that
// admits it (generated from desktop/commands.json), and the single entry
// point `invoke_command`.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/desktop_state.hpp"
#include "shell/notification_permission.hpp"
#include "shell/platform.hpp"
#include "store/kv_store.hpp"
#include "support/result.hpp"
#include "support/worker_pool.hpp"

namespace norvale {

// Who sent a call: the label of the window whose page sent it and the
// origin of that page as the bridge saw it ("norvale://localhost"). The
// bridge builds it, the command table checks it.
struct CallerInfo {
    std::string window_label;
    std::string origin;
};

// A notification posted by the page's notification plug-in calls.
struct NotificationPost {
    std::int32_t id = 0;
    std::string title;
    std::string body;
    nlohmann::json extra = nlohmann::json::object();
    bool auto_cancel = true;
};

// The platform services behind the commands that are not window or tray
// operations. Every function is called on the main thread and every
// callback must be called exactly once, on the main thread; none may block
// the main loop while it waits for the user or for another process.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    DesktopServices() = default;
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // Asks the session's notification server for an answer within `timeout_ms`.
    virtual void probe_notification_server(int timeout_ms, std::function<void(NotificationServerProbe)> done) = 0;
    // Posts a native notification; `done` gets the outcome once the
    // notification server has answered. Its activation is reported as the
    // plug-in's action event.
    virtual void post_notification(const NotificationPost& notification, std::function<void(result<void>)> done) = 0;

    // The save dialog ("PNG" filter); `done` gets the chosen path, or none
    // when the user cancelled.
    virtual void choose_save_path(const std::string& title, const std::string& default_name,
                                  std::function<void(std::optional<std::string>)> done) = 0;
    // Decodes the image (by its content) and puts it on the clipboard. Fails
    // with "decode png failed: " + the decoder's text or the clipboard's
    // error; after a failure the clipboard is unchanged.
    virtual result<void> set_clipboard_image(const std::vector<std::uint8_t>& image_bytes) = 0;

    // One text per key in the platform's credential store.
    virtual void secret_get(const std::string& key, std::function<void(result<std::optional<std::string>>)> done) = 0;
    virtual void secret_set(const std::string& key, const std::string& value,
                            std::function<void(result<void>)> done) = 0;
    virtual void secret_remove(const std::string& key, std::function<void(result<void>)> done) = 0;

    // The login item that starts the shell with "--autostart".
    virtual result<void> autostart_enable() = 0;
    virtual result<void> autostart_disable() = 0;
    virtual result<bool> autostart_is_enabled() = 0;

    // Hands an already checked URL to the system's default handler.
    virtual result<void> open_url(const std::string& url) = 0;

    // The application's theme; none follows the system.
    virtual result<void> set_theme(std::optional<WindowTheme> theme) = 0;
};

// What a command can reach. All of it lives for the whole process.
struct CommandContext {
    Platform& platform;
    DesktopState& state;
    DesktopServices& services;
    KvStoreSet& stores;
    // The origins whose pages may call commands: `app_origins()` in the
    // shell, a test's own list in tests.
    std::vector<std::string> trusted_origins;
    // Where the commands that must not hold up the main loop run.
    WorkerPool& workers;
};

// The store file names the page may open.
std::vector<std::string> kv_store_file_names();

// Answers a call. `reply` is called exactly once, on the main thread, with
// the JSON text of the result or the plain failure text. Unknown commands,
// calls from another window or origin, calls whose permission set is not
// granted and calls with invalid arguments are refused before anything runs.
// Call on the main thread.
void invoke_command(CommandContext& ctx, std::string_view name, std::string_view args_json, const CallerInfo& caller,
                    std::function<void(result<std::string>)> reply);

// --- the table, exposed for tests and the fuzz target -----------------------
// The table is generated from desktop/commands.json (command_table.cpp in the
// build's generated folder); see desktop/README.md, "Adding a command".

enum class ArgType { i32, string, boolean, object, any };

// One argument: its key, type and limits. An optional argument may be absent
// or null; a present one is checked like a required one. `min`/`max` bound an
// i32, `min_length`/`max_length` (bytes) and `one_of` a string.
struct ArgSpec {
    std::string_view key;
    ArgType type = ArgType::any;
    bool optional = false;
    std::int64_t min = std::numeric_limits<std::int32_t>::min();
    std::int64_t max = std::numeric_limits<std::int32_t>::max();
    std::size_t min_length = 0;
    std::size_t max_length = std::numeric_limits<std::size_t>::max();
    std::vector<std::string_view> one_of;
};

struct CommandSpec {
    std::string_view name;
    std::string_view permission;
    std::vector<ArgSpec> args;
};

// Every command with its permission set and argument schema.
const std::vector<CommandSpec>& command_specs();

// The permission sets granted to a window label (empty for all but "main").
const std::vector<std::string_view>& granted_permissions(std::string_view window_label);

// Parses and checks `args_json` against `spec`; the failure is the bridge's
// invalid-argument text. An empty text or JSON null counts as no arguments.
result<nlohmann::json> decode_args(const CommandSpec& spec, std::string_view args_json);

// The largest argument text accepted (the biggest legitimate argument is a
// share image's data URL).
inline constexpr std::size_t max_args_json_length = std::size_t{48} * 1024 * 1024;

}  // namespace norvale
