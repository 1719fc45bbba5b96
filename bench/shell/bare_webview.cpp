// The floor for the shell's start-up and memory benchmark: a bare GTK window
// with one WebKitWebView showing the same UI the same way the shell does: on
// the app's own origin (norvale://localhost, so the service's CORS admits it
// and the floor could sign in), from the same compiled-in asset table served
// from memory, with persistent website data under the XDG folders. Nothing
// else: no bridge, no tray, no navigation guard, no notification probe, no
// keyring, no single-instance machinery.
//
//   bare_webview        (built by bench/shell-startup.sh against desktop/build)
//
// With BARE_SESSION_FILE set, the page starts signed in: the stored session
// (the UI's local-storage record, as a browser keeps it) is put in place
// before the UI's first script, where the shell would have it from its keyring.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets.hpp"

namespace {

void serve(WebKitURISchemeRequest* request, gpointer /*unused*/) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = norvale::serve_asset(norvale::embedded_asset_table(), path == nullptr ? "" : path);
    if (!served) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", served.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto* body = new std::vector<std::uint8_t>(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    const std::string type(served->content_type);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                     type.substr(0, type.find(';')).c_str());
    g_bytes_unref(bytes);
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const std::string data_dir = std::string(g_get_user_data_dir()) + "/norvale-bare/webview";
    const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/norvale-bare/webview";
    g_mkdir_with_parents(data_dir.c_str(), 0700);
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data_manager),
                                                 (data_dir + "/cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    g_object_unref(data_manager);
    webkit_web_context_register_uri_scheme(context, "norvale", serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "norvale");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "norvale");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    if (const char* session_file = g_getenv("BARE_SESSION_FILE"); session_file != nullptr) {
        std::ifstream in(session_file);
        const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The record is JSON, hence a JavaScript expression as it stands.
        const std::string source =
            "if (location.origin === 'norvale://localhost' && !localStorage.getItem('norvale_auth')) {"
            " localStorage.setItem('norvale_auth', JSON.stringify(" +
            record +
            "));"
            " localStorage.setItem('norvale_web_locale', 'en'); }";
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(view, "norvale://localhost/index.html");
    gtk_main();
    return 0;
}
