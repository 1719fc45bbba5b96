#include "run.hpp"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "linux_commands.hpp"
#include "linux_shell.hpp"
#include "norvale_config.hpp"
#include "process_relaunch.hpp"
#include "shell/assets.hpp"
#include "shell/command_line.hpp"
#include "shell/desktop_state.hpp"
#include "shell/shell.hpp"
#include "tray/tray_icon.hpp"

namespace norvale {

namespace {

constexpr std::size_t context_stack_size = 8U * 1024U * 1024U;
constexpr int panic_status = 101;
// How long the web engine's processes get to end before a relaunch.
constexpr std::chrono::milliseconds child_grace{3000};

// What start-up builds before the toolkit runs: the compiled-in
// configuration's checks, the asset table and the tray's base image.
struct AppContext {
    std::span<const AssetEntry> assets;
    std::string error;
};

void* build_context(void* raw) {
    auto* context = static_cast<AppContext*>(raw);
    context->assets = embedded_asset_table();
    if (find_asset(context->assets, "/index.html") == nullptr) {
        context->error = "embedded UI has no /index.html";
        return nullptr;
    }
    if (auto index = decompress_asset(*find_asset(context->assets, "/index.html")); !index) {
        context->error = index.error();
        return nullptr;
    }
    // Decoded and rounded once per process; a mark that does not decode
    // stops the process here with "tray icon decode".
    (void)base_tray_rgba();
    return nullptr;
}

AppContext build_context_on_large_stack() {
    AppContext context;
    pthread_attr_t attr;
    pthread_t thread{};
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, context_stack_size) != 0 ||
        pthread_create(&thread, &attr, build_context, &context) != 0) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        std::abort();
    }
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    if (!context.error.empty()) {
        std::fprintf(stderr, "Norvale desktop: building the application context failed: %s\n", context.error.c_str());
        std::exit(panic_status);
    }
    return context;
}

[[noreturn]] void stop_with(const char* message, const std::string& detail) {
    if (detail.empty()) {
        std::fprintf(stderr, "%s\n", message);
    } else {
        std::fprintf(stderr, "%s: %s\n", message, detail.c_str());
    }
    std::exit(panic_status);
}

// Without a session bus GApplication quietly becomes a second primary; the
// lock in the runtime folder keeps the instance single anyway.
int take_instance_lock() {
    g_autofree gchar* path =
        g_build_filename(g_get_user_runtime_dir(), (std::string(config::identifier) + ".lock").c_str(), nullptr);
    const std::string lock_path(path);
    const int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        stop_with("error while running Norvale desktop",
                  "open instance lock " + lock_path + " failed: " + std::strerror(errno));
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            std::fprintf(stderr, "Norvale desktop is already running (lock %s held) and cannot be reached over D-Bus\n",
                         lock_path.c_str());
            std::exit(1);
        }
        stop_with("error while running Norvale desktop", "lock " + lock_path + " failed: " + std::strerror(errno));
    }
    return fd;
}

struct Launch {
    LinuxShell* shell = nullptr;
    // The command table and the services behind it (notifications,
    // autostart, store, URL opener, ...), registered in that order.
    std::unique_ptr<CommandRuntime> commands;
    std::vector<std::string> argv;
    bool set_up = false;
};

// The setup hook: the window (left unmapped for --autostart), the commands,
// the UI and the tray.
void set_up(Launch& launch) {
    LinuxShell& shell = *launch.shell;
    std::vector<const char*> args;
    args.reserve(launch.argv.size());
    for (const auto& arg : launch.argv) {
        args.push_back(arg.c_str());
    }
    const bool autostart = has_autostart_argument(args);
    // The page's web process learns its notification permission when it
    // starts, so the view is made once the server has answered (or its short
    // limit passed); the main loop runs meanwhile.
    probe_notification_server_async(startup_notification_probe_ms, [&launch, autostart](NotificationServerProbe probe) {
        LinuxShell& ready_shell = *launch.shell;
        if (auto created = ready_shell.create_main_window(autostart); !created) {
            stop_with("error while running Norvale desktop", created.error());
        }
        launch.commands = install_commands(ready_shell, probe);
        ready_shell.load_ui();
    });
    auto icon = tray_icon_image(false);
    if (!icon) {
        stop_with("tray icon", icon.error());
    }
    if (auto tray = shell.create_tray(icon.value()); !tray) {
        stop_with("error while running Norvale desktop", tray.error());
    }
}

int on_command_line(GApplication* /*app*/, GApplicationCommandLine* command_line, gpointer data) {
    auto& launch = *static_cast<Launch*>(data);
    if (!launch.set_up) {
        launch.set_up = true;
        g_application_hold(G_APPLICATION(launch.shell->application()));
        set_up(launch);
        return 0;
    }
    // A second launch: its arguments and folder are handed over but not used.
    (void)command_line;
    focus_main_window(*launch.shell, launch.shell->state());
    return 0;
}

}  // namespace

void run(int argc, char** argv) {
    // Answered before anything starts: no window, no bus name, no lock, and
    // a mistyped option never reaches (or starts) a running instance.
    const auto request = parse_command_line(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
    if (!request) {
        std::fprintf(stderr, "%s: %s\n%s", config::package_name, request.error().c_str(), usage_text().c_str());
        std::exit(usage_error_status);
    }
    if (*request != LaunchRequest::run) {
        const std::string text = *request == LaunchRequest::help ? usage_text() : version_text();
        std::fputs(text.c_str(), stdout);
        std::exit(std::fflush(stdout) == 0 ? 0 : 1);
    }
    // Before anything can replace it: a relaunch runs what is at this path.
    const std::string executable = resolve_own_executable();
    // 1. The application context, on a thread with a large stack.
    const AppContext context = build_context_on_large_stack();
    (void)context;

    // 2. The application and its managed state. Exactly one DesktopState
    // exists: it is the process's, reachable from every handler through
    // the shell.
    static DesktopState state;
    GtkApplication* app = gtk_application_new(config::identifier, G_APPLICATION_HANDLES_COMMAND_LINE);
    g_set_application_name(config::product_name);
    g_set_prgname(config::identifier);

    // Single instance: a second process hands its command line to the first
    // and ends with the first one's answer, before any window exists.
    g_autoptr(GError) error = nullptr;
    if (g_application_register(G_APPLICATION(app), nullptr, &error) == FALSE) {
        const std::string detail = error != nullptr ? error->message : "";
        stop_with("error while running Norvale desktop", "register " + std::string(config::identifier) + ": " + detail);
    }
    if (g_application_get_is_remote(G_APPLICATION(app)) != FALSE) {
        const int status = g_application_run(G_APPLICATION(app), argc, argv);
        g_object_unref(app);
        std::exit(status);
    }
    const int lock_fd = take_instance_lock();

    // Lives as long as the process: handlers and timers may still refer to
    // it while the process exits.
    auto* shell = new LinuxShell(app, state);
    Launch launch;
    launch.shell = shell;
    launch.argv.assign(argv, argv + argc);
    g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), &launch);

    // 3.-5. Build the window and tray on the main thread, then loop.
    (void)g_application_run(G_APPLICATION(app), argc, argv);

    if (launch.commands) {
        launch.commands->shutdown();
    }
    const int exit_code = shell->exit_code();
    const bool relaunch = shell->relaunch_requested();
    g_object_unref(app);
    close(lock_fd);
    if (relaunch) {
        // The lock and the bus name are gone with this image; the new one
        // starts as the primary instance. --autostart is not passed on.
        std::vector<std::string> args;
        for (int i = 0; i < argc; ++i) {
            if (std::strcmp(argv[i], "--autostart") != 0) {
                args.emplace_back(argv[i]);
            }
        }
        end_child_processes(child_grace);
        stop_with("relaunch failed", exec_executable(executable, args));
    }
    std::exit(exit_code);
}

}  // namespace norvale
