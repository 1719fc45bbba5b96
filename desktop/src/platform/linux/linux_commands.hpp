#pragma once
// The command table's Linux side: the platform services behind the commands
// (notifications, save dialog, clipboard, credential store, login item, URL
// opener, theme), the key-value store files and the device-id operation,
// wired into the shell's bridge.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "commands/commands.hpp"
#include "linux_shell.hpp"
#include "notification_client.hpp"
#include "store/kv_store.hpp"

namespace norvale {

class LinuxServices final : public DesktopServices {
public:
    // `platform` delivers the shell events the services raise.
    explicit LinuxServices(Platform& platform);
    ~LinuxServices() override;

    void probe_notification_server(int timeout_ms, std::function<void(NotificationServerProbe)> done) override;
    void post_notification(const NotificationPost& notification, std::function<void(result<void>)> done) override;
    void choose_save_path(const std::string& title, const std::string& default_name,
                          std::function<void(std::optional<std::string>)> done) override;
    result<void> set_clipboard_image(const std::vector<std::uint8_t>& image_bytes) override;
    void secret_get(const std::string& key, std::function<void(result<std::optional<std::string>>)> done) override;
    void secret_set(const std::string& key, const std::string& value, std::function<void(result<void>)> done) override;
    void secret_remove(const std::string& key, std::function<void(result<void>)> done) override;
    result<void> autostart_enable() override;
    result<void> autostart_disable() override;
    result<bool> autostart_is_enabled() override;
    result<void> open_url(const std::string& url) override;
    result<void> set_theme(std::optional<WindowTheme> theme) override;

    // The page's web `Notification` API: permission follows the notification
    // server; posted notifications go to it, and a click on one emits
    // `desktop-notification-activated` with its tag. One the server does not
    // take emits `desktop-notification-failed` with its tag (or null) and
    // the failure's text, as the posting command would reject with it.
    // `app_uri` is a URI of the app's origin, whose permission is set;
    // `startup_probe` is the server's answer to the start-up question, which
    // the view's first web process is told.
    void attach_web_notifications(WebKitWebView* view, WebKitWebContext* context, std::string app_uri,
                                  NotificationServerProbe startup_probe);

    // Hands an image on the clipboard over to the clipboard manager so that
    // it outlives the process. Idempotent.
    void store_clipboard();

private:
    static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
    static gboolean on_show_notification(WebKitWebView* view, WebKitNotification* web, gpointer self);
    static void on_initialize_permissions(WebKitWebContext* context, gpointer self);
    static gboolean on_query_permission_state(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer self);
    void tell_web_context(WebKitWebContext* context) const;
    void on_action(std::uint32_t id);
    void forget(std::uint32_t id);

    Platform& platform_;
    std::string app_uri_;
    bool clipboard_owned_ = false;
    std::optional<gboolean> initial_prefer_dark_;
    // Shown notifications by the server's id, kept until the server closes
    // them so that their action can still be delivered.
    struct Posted {
        std::string activation_event;
        std::string payload_json;
        std::shared_ptr<WebKitNotification> web;
    };
    std::map<std::uint32_t, Posted> posted_;
    NotificationClient notifications_;
    // The server's last answer, which the web view's origin is told at its
    // next web process start: granted when the page's state is "granted",
    // otherwise nothing, so that the page's permission stays "default" and a
    // request asks the server again. None until the first answer.
    std::optional<NotificationServerProbe> last_probe_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Everything the command table needs, for the life of the process.
class CommandRuntime {
public:
    CommandRuntime(LinuxShell& shell, NotificationServerProbe startup_probe);
    CommandRuntime(const CommandRuntime&) = delete;
    CommandRuntime& operator=(const CommandRuntime&) = delete;
    ~CommandRuntime();

    // Call before the process ends: keeps a copied image on the clipboard,
    // finishes the queued tasks and writes the stores' pending changes.
    void shutdown();

    // Enough for a save dialog's write and a device-info read at once.
    static constexpr std::size_t worker_threads = 2;

private:
    LinuxShell& shell_;
    LinuxServices services_;
    KvStoreSet stores_;
    WorkerPool workers_{worker_threads};
    CommandContext context_;
};

// Builds the command runtime and installs it as the shell's bridge
// dispatcher, the device-id operation and the web view's notification
// handlers. Call once, after the main window exists and before the UI loads.
std::unique_ptr<CommandRuntime> install_commands(LinuxShell& shell, NotificationServerProbe startup_probe);

// How long start-up lets the notification server take over its first answer.
inline constexpr int startup_notification_probe_ms = 1000;

// Asks the session's notification server for an answer within `timeout_ms`
// without waiting; `done` runs on the main thread (at once when there is no
// session bus).
void probe_notification_server_async(int timeout_ms, std::function<void(NotificationServerProbe)> done);

// `$XDG_CONFIG_HOME/com.norvale.desktop` and `$XDG_DATA_HOME/com.norvale.desktop`.
result<std::filesystem::path> app_config_dir();
result<std::filesystem::path> app_data_dir();

}  // namespace norvale
