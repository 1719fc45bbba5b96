#include "linux_shell.hpp"

#include <gio/gio.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "assets.hpp"
#include "navigation_guard.hpp"
#include "norvale_config.hpp"
#include "page_scripts.hpp"
#include "shell.hpp"
#include "sni_tray.hpp"

namespace norvale {

namespace {

constexpr int window_width = 1280;
constexpr int window_height = 800;
constexpr int window_min_width = 960;
constexpr int window_min_height = 640;

struct Task {
    std::function<void()> fn;
};

gboolean run_task(gpointer data) {
    static_cast<Task*>(data)->fn();
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data) {
    delete static_cast<Task*>(data);
}

std::string env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool automation_requested() {
    return env_or_empty("NORVALE_ALLOW_AUTOMATION") == "1";
}

void open_externally(std::string_view uri) {
    if (!is_external_scheme(uri)) {
        return;
    }
    const std::string target(uri);
    // The desktop's URL handler may be missing (as in a bare test session);
    // there is nowhere to report it to.
    (void)g_app_info_launch_default_for_uri(target.c_str(), nullptr, nullptr);
}

// --- the custom scheme: the embedded UI, from memory ---

void serve_app_request(WebKitURISchemeRequest* request, gpointer /*unused*/) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = serve_asset(embedded_asset_table(), path == nullptr ? "" : path);
    if (!served) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", served.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto* body = new std::vector<std::uint8_t>(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    g_object_unref(stream);
    const std::string full_type(served->content_type);
    const std::string mime = full_type.substr(0, full_type.find(';'));
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", full_type.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

GtkWidget* refuse_new_view(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/, gpointer /*unused*/) {
    return nullptr;
}

// --- the bridge ---

gboolean on_script_message(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer self) {
    auto* shell = static_cast<LinuxShell*>(self);
    gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    const std::string message = text == nullptr ? std::string() : std::string(text);
    g_free(text);

    JSCContext* js = jsc_value_get_context(value);
    g_object_ref(js);
    webkit_script_message_reply_ref(reply);
    shell->on_bridge_message(message, [js, reply](const std::string& reply_json) {
        JSCValue* answer = jsc_value_new_from_json(js, reply_json.c_str());
        webkit_script_message_reply_return_value(reply, answer);
        g_object_unref(answer);
        webkit_script_message_reply_unref(reply);
        g_object_unref(js);
    });
    return TRUE;
}

gboolean on_delete_event(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    auto* shell = static_cast<LinuxShell*>(self);
    on_main_window_close_requested(*shell);
    return TRUE;
}

// Ctrl+W and Ctrl+Q are this platform's close and quit; the window takes
// them before the page, which never sees them as ordinary keys.
gboolean on_key_press(GtkWidget* /*widget*/, GdkEventKey* event, gpointer self) {
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != GDK_CONTROL_MASK) {
        return FALSE;
    }
    auto* shell = static_cast<LinuxShell*>(self);
    switch (gdk_keyval_to_lower(event->keyval)) {
        case GDK_KEY_w:
            on_main_window_close_requested(*shell);
            return TRUE;
        case GDK_KEY_q:
            on_tray_menu_item(*shell, shell->state(), "quit");
            return TRUE;
        default:
            return FALSE;
    }
}

gboolean on_focus_in(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
    auto* shell = static_cast<LinuxShell*>(self);
    on_main_window_focus_gained(*shell, shell->state());
    return FALSE;
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession* /*session*/, gpointer self) {
    return static_cast<LinuxShell*>(self)->web_view();
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, config::product_name);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

std::string app_dir(const char* base) {
    gchar* path = g_build_filename(base, config::identifier, nullptr);
    std::string out(path);
    g_free(path);
    return out;
}

}  // namespace

std::string origin_of(std::string_view uri) {
    const auto scheme_end = uri.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) {
        return {};
    }
    const auto authority_start = scheme_end + 3;
    const auto authority_end = uri.find_first_of("/?#", authority_start);
    std::string_view authority =
        uri.substr(authority_start,
                   authority_end == std::string_view::npos ? std::string_view::npos : authority_end - authority_start);
    // user:password@host is never an app origin; keep it visible as such.
    std::string origin(uri.substr(0, authority_start));
    origin += authority;
    for (char& c : origin) {
        c = g_ascii_tolower(c);
    }
    return origin;
}

bool LinuxShell::is_app_origin(std::string_view origin) {
    if (origin == config::app_origin) {
        return true;
    }
    return config::dev_build && origin == config::dev_server_origin;
}

LinuxShell::LinuxShell(GtkApplication* app, DesktopState& state) : app_(app), state_(state) {}

LinuxShell::~LinuxShell() = default;

// --- start-up ---

result<void> LinuxShell::create_main_window(bool start_hidden) {
    const std::string data_dir = app_dir(g_get_user_data_dir());
    const std::string cache_dir = app_dir(g_get_user_cache_dir());
    const std::string webview_data = data_dir + "/webview";
    if (g_mkdir_with_parents(webview_data.c_str(), 0700) != 0) {
        return fail("create data folder " + webview_data + " failed: " + std::strerror(errno));
    }
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", webview_data.c_str(), "base-cache-directory", (cache_dir + "/webview").c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data_manager);
    const std::string cookies = webview_data + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data_manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    g_object_unref(data_manager);

    webkit_web_context_register_uri_scheme(context_, config::app_scheme, serve_app_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, config::app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config::app_scheme);

    const bool automation = automation_requested();
    if (automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // URL patterns carry no port: the dev pattern admits any localhost port,
    // and the bridge's origin check narrows it to the dev server's.
    const char* allow_list[] = {config::dev_build ? "http://localhost/*" : "norvale://localhost/*", nullptr};
    WebKitUserScript* relay = webkit_user_script_new_for_world(
        page_scripts::isolated_relay, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        page_scripts::bridge_world, allow_list, nullptr);
    WebKitUserScript* api = webkit_user_script_new(page_scripts::page_api, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, relay);
    webkit_user_content_manager_add_script(content, api);
    webkit_user_script_unref(relay);
    webkit_user_script_unref(api);
    g_signal_connect(content, "script-message-with-reply-received::norvale", G_CALLBACK(on_script_message), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, page_scripts::handler_name,
                                                                                page_scripts::bridge_world)) {
        g_object_unref(content);
        return fail("register script message handler " + std::string(page_scripts::handler_name) + " failed");
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, config::dev_build ? TRUE : FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                                         "settings", settings, "is-controlled-by-automation", automation ? TRUE : FALSE,
                                         nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    navigation_guard_ = std::make_unique<NavigationGuard>(open_externally);
    navigation_guard_->attach(view_, cache_dir + "/content-filters", [this] {
        guard_ready_ = true;
        if (load_wanted_) {
            load_ui();
        }
    });
    g_signal_connect(view_, "create", G_CALLBACK(refuse_new_view), this);
    if (automation) {
        // WebDriver ends its session by closing the browsing context; the
        // shell it launched ends with it.
        g_signal_connect_swapped(
            view_, "close", G_CALLBACK(+[](gpointer self) { static_cast<LinuxShell*>(self)->quit_impl(0); }), this);
    }

    GtkWidget* window = gtk_application_window_new(app_);
    window_ = GTK_WINDOW(window);
    gtk_window_set_title(window_, config::product_name);
    gtk_window_set_default_size(window_, window_width, window_height);
    GdkGeometry hints{};
    hints.min_width = window_min_width;
    hints.min_height = window_min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view_));
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect_swapped(window, "destroy",
                             G_CALLBACK(+[](gpointer self) { static_cast<LinuxShell*>(self)->on_window_destroyed(); }),
                             this);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), this);
    gtk_widget_show_all(GTK_WIDGET(view_));
    // Started at log-in, the window is never mapped: decided before the
    // first show, so that nothing flashes on the user's screen.
    if (!start_hidden) {
        gtk_widget_show(window);
        gtk_window_present(window_);
    }
    return success();
}

void LinuxShell::load_ui() {
    load_wanted_ = true;
    // Nothing loads before the main frame's guard is in force.
    if (view_ != nullptr && guard_ready_) {
        webkit_web_view_load_uri(view_, config::dev_build ? config::dev_server_url : config::app_start_url);
    }
}

result<void> LinuxShell::create_tray(const RgbaImage& icon) {
    SniTray::Handlers handlers;
    handlers.activate = [this] { on_tray_input(*this, state_, TrayInput::left_click); };
    handlers.secondary_activate = [this] { on_tray_input(*this, state_, TrayInput::middle_click); };
    handlers.menu_item = [this](std::string_view id) { on_tray_menu_item(*this, state_, id); };
    auto tray = SniTray::create(icon, std::move(handlers));
    if (!tray) {
        return fail(tray.error());
    }
    tray_ = std::move(tray.value());
    return success();
}

void LinuxShell::on_window_destroyed() {
    window_ = nullptr;
    view_ = nullptr;
}

std::string LinuxShell::current_origin() const {
    if (view_ == nullptr) {
        return {};
    }
    const char* uri = webkit_web_view_get_uri(view_);
    return uri == nullptr ? std::string() : origin_of(uri);
}

void LinuxShell::on_bridge_message(std::string_view message_json, std::function<void(std::string)> reply) {
    auto answered = std::make_shared<bool>(false);
    auto answer = [reply = std::move(reply), answered](const result<std::string>& outcome) {
        if (*answered) {
            return;
        }
        *answered = true;
        nlohmann::json envelope;
        if (outcome.ok()) {
            auto value = nlohmann::json::parse(outcome.value(), nullptr, false);
            if (value.is_discarded()) {
                envelope = {{"ok", false}, {"error", "command answered invalid JSON"}};
            } else {
                envelope = {{"ok", true}, {"value", std::move(value)}};
            }
        } else {
            envelope = {{"ok", false}, {"error", outcome.error()}};
        }
        reply(envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    };

    const BridgeCaller caller{"main", current_origin()};
    auto message = nlohmann::json::parse(message_json, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        answer(fail("malformed bridge message"));
        return;
    }
    const std::string name = message["cmd"].get<std::string>();
    // WebKitGTK does not say which frame or origin posted a message: the page
    // now in the view stands for the caller, and only the app's own origin
    // may run commands at all.
    if (!is_app_origin(caller.origin)) {
        answer(fail("command " + name + " refused: origin " +
                    (caller.origin.empty() ? std::string("(none)") : caller.origin) + " is not the application"));
        return;
    }
    if (!dispatcher_) {
        answer(fail("command " + name + " refused: no command table"));
        return;
    }
    const std::string args = message.contains("args") ? message["args"].dump() : std::string("{}");
    try {
        dispatcher_(name, args, caller, [answer](const result<std::string>& outcome) { answer(outcome); });
    } catch (const std::exception& error) {
        answer(fail("command " + name + " failed: " + error.what()));
    }
}

// --- Platform: window ---

bool LinuxShell::window_exists_impl() {
    return window_ != nullptr;
}

result<void> LinuxShell::window_show_impl() {
    if (window_ != nullptr) {
        gtk_widget_show(GTK_WIDGET(window_));
    }
    return success();
}

result<void> LinuxShell::window_hide_impl() {
    if (window_ != nullptr) {
        gtk_widget_hide(GTK_WIDGET(window_));
    }
    return success();
}

result<void> LinuxShell::window_unminimize_impl() {
    if (window_ != nullptr) {
        gtk_window_deiconify(window_);
    }
    return success();
}

result<void> LinuxShell::window_focus_impl() {
    if (window_ != nullptr) {
        gtk_window_present(window_);
    }
    return success();
}

bool LinuxShell::window_visible_impl() {
    return window_ != nullptr && gtk_widget_is_visible(GTK_WIDGET(window_));
}

bool LinuxShell::window_focused_impl() {
    return window_ != nullptr && gtk_window_is_active(window_);
}

WindowTheme LinuxShell::window_theme_impl() {
    gboolean dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme_name,
                 nullptr);
    const bool dark_theme = dark || (theme_name != nullptr && g_str_has_suffix(theme_name, "-dark"));
    g_free(theme_name);
    return dark_theme ? WindowTheme::dark : WindowTheme::light;
}

result<void> LinuxShell::request_user_attention_impl() {
    if (window_ != nullptr) {
        gtk_window_set_urgency_hint(window_, TRUE);
    }
    return success();
}

result<void> LinuxShell::clear_user_attention_impl() {
    if (window_ != nullptr) {
        gtk_window_set_urgency_hint(window_, FALSE);
    }
    return success();
}

result<void> LinuxShell::clear_dock_badge_impl() {
    // Docks that show a count (Unity's launcher API) hear "no count".
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
    if (bus == nullptr) {
        return success();
    }
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(0));
    g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(FALSE));
    const std::string app_uri = std::string("application://") + config::identifier + ".desktop";
    GError* error = nullptr;
    g_dbus_connection_emit_signal(bus, nullptr, "/com/norvale/desktop/launcher", "com.canonical.Unity.LauncherEntry",
                                  "Update", g_variant_new("(sa{sv})", app_uri.c_str(), &props), &error);
    if (error != nullptr) {
        std::string message = std::string("clear launcher badge failed: ") + error->message;
        g_error_free(error);
        return fail(message);
    }
    return success();
}

// --- Platform: tray ---

bool LinuxShell::tray_exists_impl() {
    return tray_ != nullptr;
}

result<void> LinuxShell::tray_set_icon_impl(const RgbaImage& image) {
    if (!tray_) {
        return success();
    }
    return tray_->set_icon(image);
}

result<void> LinuxShell::tray_set_tooltip_impl(std::string_view text) {
    if (!tray_) {
        return success();
    }
    return tray_->set_tooltip(text);
}

// --- Platform: loop and process ---

void LinuxShell::run_on_main_thread_impl(std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task{std::move(task)}, free_task);
}

void LinuxShell::run_on_main_thread_after_impl(std::chrono::milliseconds delay, std::function<void()> task) {
    const auto ms = delay.count() < 0 ? 0U : static_cast<guint>(delay.count());
    g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run_task, new Task{std::move(task)}, free_task);
}

void LinuxShell::emit_event_impl(std::string_view event, std::string_view payload_json) {
    if (view_ == nullptr || !is_app_origin(current_origin())) {
        return;
    }
    auto payload = nlohmann::json::parse(payload_json, nullptr, false);
    if (payload.is_discarded()) {
        return;
    }
    const std::string script = "window.__norvaleEmit && window.__norvaleEmit(" +
                               nlohmann::json(std::string(event)).dump() + ", " +
                               nlohmann::json(payload.dump()).dump() + ");";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        page_scripts::bridge_world, nullptr, nullptr, nullptr, nullptr);
}

void LinuxShell::quit_impl(int code) {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    exit_code_ = code;
    if (window_ != nullptr) {
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
    tray_.reset();
    g_application_release(G_APPLICATION(app_));
    g_application_quit(G_APPLICATION(app_));
}

void LinuxShell::relaunch_impl() {
    relaunch_requested_ = true;
    quit_impl(0);
}

}  // namespace norvale
