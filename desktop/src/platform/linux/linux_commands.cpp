/*
 * Gives the command table its Linux services and builds the runtime that connects them to the
 * shell. LinuxServices finds the config, data and autostart folders from the XDG variables. It
 * writes, removes and reads the autostart desktop entry, opens URLs through GIO's default handler
 * and switches GTK's prefer-dark setting; its notification members are in the notifications
 * source. CommandRuntime builds the services, the key-value stores, the worker pool and the
 * CommandContext, then installs a dispatcher that hands each page call to invoke_command.
 * Destruction runs shutdown before the dispatcher is cleared.
 */
#include "linux_commands.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "norvale_config.hpp"
#include "shell/app_origin.hpp"
#include "store/device_id.hpp"
#include "support/atomic_file.hpp"
#include "xdg.hpp"

namespace norvale {

namespace {

// A pointer drag or a list of settings saved one by one lands in one write.
constexpr std::chrono::milliseconds store_write_delay{100};

// The entry lives in the autostart subfolder of the config home and is named config::identifier
// plus ".desktop". A resolve failure is passed on as its own text with a prefix.
result<std::filesystem::path> autostart_entry_path() {
    auto dir = resolve_xdg_app_dir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), "XDG_CONFIG_HOME", ".config",
                                   "autostart");
    if (!dir) {
        return fail("resolve autostart folder failed: " + dir.error());
    }
    return *dir / (std::string(config::identifier) + ".desktop");
}

// The executable's path is read from /proc/self/exe. The kernel appends " (deleted)" when the
// running binary has been replaced or removed, and an entry naming that path would start nothing,
// so that case fails instead.
result<std::string> own_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return fail("resolve the executable failed: " + ec.message());
    }
    const std::string text = path.string();
    if (text.ends_with(" (deleted)")) {
        return fail("resolve the executable failed: " + text);
    }
    return text;
}

}  // namespace

result<std::filesystem::path> app_config_dir() {
    return resolve_xdg_app_dir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), "XDG_CONFIG_HOME", ".config",
                               config::identifier);
}

result<std::filesystem::path> app_data_dir() {
    return resolve_xdg_app_dir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), "XDG_DATA_HOME", ".local/share",
                               config::identifier);
}

LinuxServices::LinuxServices(Platform& platform)
    : platform_(platform),
      notifications_({[this](std::uint32_t id, const std::string& /*action*/) { on_action(id); },
                      [this](std::uint32_t id) { forget(id); }}) {}

// The flag is set false and then released, which expires every weak_ptr the pending server
// callbacks hold, so none of them touches posted_ afterwards. Each kept web notification then
// loses its "closed" handler, which was connected with this object as data.
LinuxServices::~LinuxServices() {
    *alive_ = false;
    alive_.reset();
    for (auto& [id, posted] : posted_) {
        if (posted.web) {
            g_signal_handlers_disconnect_by_data(posted.web.get(), this);
        }
    }
    posted_.clear();
}

// The steps are path, executable, entry text, folder, then an atomic write; any failure returns
// before the file is touched, so a half-written entry is never left behind.
result<void> LinuxServices::autostart_enable() {
    auto path = autostart_entry_path();
    if (!path) {
        return fail(path.error());
    }
    auto exe = own_executable();
    if (!exe) {
        return fail("enable autostart failed: " + exe.error());
    }
    auto entry = autostart_desktop_entry(*exe);
    if (!entry) {
        return fail("enable autostart failed: " + entry.error());
    }
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) {
        return fail("enable autostart failed: " + path->parent_path().string() + ": " + ec.message());
    }
    if (auto written = write_file_atomically(*path, *entry); !written) {
        return fail("enable autostart failed: " + written.error());
    }
    return success();
}

result<void> LinuxServices::autostart_disable() {
    auto path = autostart_entry_path();
    if (!path) {
        return fail(path.error());
    }
    // A missing entry already means disabled, so ENOENT counts as success; disabling twice
    // therefore succeeds both times.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
        return fail("disable autostart failed: " + path->string() + ": " + errno_text(errno));
    }
    return success();
}

result<bool> LinuxServices::autostart_is_enabled() {
    auto path = autostart_entry_path();
    if (!path) {
        return fail(path.error());
    }
    // Only a missing entry means "not enabled"; one that is there but
    // cannot be read may well be starting the shell at log-in.
    std::error_code ec;
    // The not_found check comes before the error check, so a missing entry answers false whatever
    // ec holds.
    const auto status = std::filesystem::status(*path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        return false;
    }
    if (ec) {
        return fail("read autostart entry " + path->string() + " failed: " + ec.message());
    }
    if (status.type() != std::filesystem::file_type::regular) {
        return fail("read autostart entry " + path->string() + " failed: not a regular file");
    }
    std::ifstream in(*path);
    if (!in) {
        // An ifstream failure need not set errno, so a zero errno is reported as EIO.
        return fail("read autostart entry " + path->string() + " failed: " + errno_text(errno != 0 ? errno : EIO));
    }
    // A session skips an entry marked hidden or disabled.
    std::string line;
    while (std::getline(in, line)) {
        // Only whole lines that match exactly are compared; reaching the end without a match means
        // enabled.
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") {
            return false;
        }
    }
    // Reaching end of file ends getline with failbit only; badbit alone marks a real read error.
    if (in.bad()) {
        return fail("read autostart entry " + path->string() + " failed: read error");
    }
    return true;
}

result<void> LinuxServices::open_url(const std::string& url) {
    g_autoptr(GError) error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error) == FALSE) {
        return fail("open " + url + " failed: " + (error != nullptr ? error->message : "unknown error"));
    }
    return success();
}

result<void> LinuxServices::set_theme(std::optional<WindowTheme> theme) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) {
        return fail(std::string("set theme failed: no display settings"));
    }
    // The desktop's own preference is captured once, before the shell first changes it. For
    // example, the desktop prefers dark (TRUE), set_theme(light) writes FALSE, and a later
    // set_theme(nullopt) writes TRUE back.
    if (!initial_prefer_dark_) {
        gboolean initial = FALSE;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &initial, nullptr);
        initial_prefer_dark_ = initial;
    }
    const gboolean dark = theme ? static_cast<gboolean>(*theme == WindowTheme::dark) : *initial_prefer_dark_;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
    return success();
}

// context_ is declared last, so services_, stores_ and workers_ already exist when it takes
// references to them. The stores get app_data_dir()'s result as is, even a failure. Web
// notifications are wired only when the shell has both a view and a web context.
CommandRuntime::CommandRuntime(LinuxShell& shell, NotificationServerProbe startup_probe)
    : shell_(shell),
      services_(shell),
      stores_(app_data_dir(), kv_store_file_names(), store_write_delay),
      context_{shell, shell.state(), services_, stores_, app_origins(), workers_} {
    // The config folder is resolved each time the operation runs, not once here.
    shell.state().read_or_create_device_id = [] { return read_or_create_device_id(app_config_dir()); };
    if (shell.web_view() != nullptr && shell.web_context() != nullptr) {
        services_.attach_web_notifications(shell.web_view(), shell.web_context(), app_start_url(), startup_probe);
    }
    // The dispatcher captures this, which is why the destructor clears it.
    shell.set_command_dispatcher([this](std::string_view name, std::string_view args_json, const CallerInfo& caller,
                                        std::function<void(result<std::string>)> reply) {
        invoke_command(context_, name, args_json, caller, std::move(reply));
    });
}

CommandRuntime::~CommandRuntime() {
    shutdown();
    // Cleared after shutdown, so no page call can reach a context whose members are being
    // destroyed.
    shell_.set_command_dispatcher(nullptr);
}

void CommandRuntime::shutdown() {
    // The clipboard is handed over first, while the process still owns it; drain comes before
    // flush_all so that store changes made by queued tasks are written too.
    services_.store_clipboard();
    // Tasks still queued finish (their answers go nowhere) before the
    // process ends; then what they and the page changed reaches the disk.
    workers_.drain();
    stores_.flush_all();
}

std::unique_ptr<CommandRuntime> install_commands(LinuxShell& shell, NotificationServerProbe startup_probe) {
    return std::make_unique<CommandRuntime>(shell, startup_probe);
}

}  // namespace norvale
