/* The floor for the shell's start-up and memory benchmark: a bare GTK window
 * with one WebKitWebView showing the same UI build, served from disk over a
 * custom scheme (the shell serves it from its compiled-in table). Nothing
 * else: no tray, no bridge, no single-instance machinery.
 *
 *   bare_webview <dist-dir>
 *
 * Allows WebDriver automation so the benchmark reads both pages alike. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* Set once in main from argv before the page loads; serve resolves every requested path beneath
   it. */
static const char *dist_dir;
/* Kept global so automation_view can give an automation session this one existing view instead of
   a new one. */
static WebKitWebView *view;

/* Matches the text after the last dot in the whole path, case-sensitively. So "app.JS", a name
   with no dot, or "/v1.2/file" (whose last dot is in the folder name) all get
   application/octet-stream. */
static const char *mime_for(const char *path) {
    const char *dot = strrchr(path, '.');
    if (!dot) return "application/octet-stream";
    if (!strcmp(dot, ".html")) return "text/html";
    if (!strcmp(dot, ".js")) return "text/javascript";
    if (!strcmp(dot, ".css")) return "text/css";
    if (!strcmp(dot, ".png")) return "image/png";
    if (!strcmp(dot, ".webp")) return "image/webp";
    if (!strcmp(dot, ".svg")) return "image/svg+xml";
    if (!strcmp(dot, ".json")) return "application/json";
    if (!strcmp(dot, ".webmanifest")) return "application/manifest+json";
    return "application/octet-stream";
}

static void serve(WebKitURISchemeRequest *request, gpointer unused) {
    const char *path = webkit_uri_scheme_request_get_path(request);
    /* An empty path or "/" is served as the index page. */
    if (!path || !*path || !strcmp(path, "/")) path = "/index.html";
    char *file = g_build_filename(dist_dir, path, NULL);
    /* Anything that is not a regular file, a folder included, is answered with index.html, so an
       unknown route still loads the page. */
    if (!g_file_test(file, G_FILE_TEST_IS_REGULAR)) {
        g_free(file);
        file = g_build_filename(dist_dir, "index.html", NULL);
    }
    gchar *contents = NULL;
    gsize length = 0;
    GError *error = NULL;
    /* When the read fails, the request is finished with GLib's error and no stream is created. */
    if (!g_file_get_contents(file, &contents, &length, &error)) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        g_free(file);
        return;
    }
    /* The stream takes over contents and frees it with g_free, so this function does not free it. */
    GInputStream *stream = g_memory_input_stream_new_from_data(contents, (gssize)length, g_free);
    /* The type comes from file after any fallback, so a missing "/a.js" is answered as text/html
       with the index page. */
    webkit_uri_scheme_request_finish(request, stream, (gint64)length, mime_for(file));
    g_object_unref(stream);
    g_free(file);
}

/* Every create-web-view request from a session receives the same view. */
static WebKitWebView *automation_view(WebKitAutomationSession *session, gpointer unused) { return view; }

static void automation_started(WebKitWebContext *context, WebKitAutomationSession *session, gpointer unused) {
    WebKitApplicationInfo *info = webkit_application_info_new();
    webkit_application_info_set_name(info, "bare");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    /* The session asks for a view through this signal; without a handler it would have no page to
       drive. */
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), NULL);
}

int main(int argc, char **argv) {
    if (argc < 2) {
        g_printerr("usage: %s <dist-dir>\n", argv[0]);
        /* Exit status 2 means the argument was missing, as distinct from a normal run's 0. */
        return 2;
    }
    dist_dir = argv[1];
    gtk_init(&argc, &argv);
    /* An ephemeral context keeps no cookies or storage on disk, so every run starts from empty
       website data. */
    WebKitWebContext *context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
    WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), NULL);

    /* The view is marked as controlled by automation, which WebKit expects of a view handed to a
       WebDriver session. */
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation",
                                        TRUE, NULL));
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    /* When the page or a session closes the view, the window is destroyed, which fires destroy
       above and ends gtk_main. */
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    gtk_widget_show_all(window);
    /* The host part is ignored, because serve looks only at the request's path. */
    webkit_web_view_load_uri(view, "bare://localhost/index.html");
    gtk_main();
    return 0;
}
