// The embedded UI over the app's own scheme (linux_scheme.hpp).

#include "linux_scheme.hpp"

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "norvale_config.hpp"

namespace norvale {

// Registers the app's URI scheme on a WebKit context and answers each request from the in-memory
// asset table. The constructor registers on_request with this object as user data and marks the
// scheme secure and CORS-enabled. WebKit then calls on_request, which forwards to serve. Serve
// looks the path up with serve_asset and finishes the request either with a not-found error or
// with a 200 response whose body stream keeps the asset bytes alive.
AppScheme::AppScheme(WebKitWebContext* context, std::span<const AssetEntry> assets)
    : assets_(assets), context_(take_ref(context)) {
    webkit_web_context_register_uri_scheme(context, config::app_scheme, on_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, config::app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config::app_scheme);
}

void AppScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<const AppScheme*>(self)->serve(request);
}

void AppScheme::serve(WebKitURISchemeRequest* request) const {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A null path becomes "" so serve_asset always gets a string.
    auto served = serve_asset(assets_, path == nullptr ? "" : path);
    if (!served) {
        // Passing the text through "%s" stops any % in the error message from being read as a
        // format directive.
        g_autoptr(GError) error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", served.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        return;
    }
    // The body moves to the heap so it outlives serve; the GBytes free function deletes the vector
    // once the stream and the response have dropped their references.
    auto* body = new std::vector<std::uint8_t>(std::move(served->body));
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);

    g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, length);
    const std::string full_type(served->content_type);
    // WebKit's content type gets only the media type, for example "text/html; charset=utf-8"
    // becomes "text/html"; with no ';', find returns npos and substr keeps the whole string. The
    // full value, parameters included, goes into the Content-Type header.
    const std::string mime = full_type.substr(0, full_type.find(';'));
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", full_type.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace norvale
