#include "linux_navigation.hpp"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "linux_bridge.hpp"
#include "shell/app_origin.hpp"

namespace norvale {

namespace {

// Stored filters are named by this prefix and a hash of their rules: a build
// with other rules (or other origins) compiles its own instead of trusting
// whatever an older build left in the store (which had the bare prefix).
constexpr std::string_view filter_prefix = "main-frame-guard";

std::string uri_of(WebKitURIRequest* request) {
    const char* uri = request == nullptr ? nullptr : webkit_uri_request_get_uri(request);
    return uri == nullptr ? std::string() : std::string(uri);
}

bool is_foreign(std::string_view uri) {
    return !is_inert_uri(uri) && !is_app_origin(origin_of(uri));
}

struct FilterCall {
    WebKitWebView* view;
    std::function<void()> ready;
    std::string identifier;
    std::string rules;
};

// The shell has one window; new views are never made (target=_blank and
// window.open are handed out by the navigation decision instead).
GtkWidget* refuse_new_view(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/, gpointer /*unused*/) {
    return nullptr;
}

}  // namespace

bool is_external_scheme(std::string_view uri) {
    for (std::string_view scheme : {"http:", "https:", "mailto:", "tel:"}) {
        if (uri.size() >= scheme.size() && g_ascii_strncasecmp(uri.data(), scheme.data(), scheme.size()) == 0) {
            return true;
        }
    }
    return false;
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

bool is_inert_uri(std::string_view uri) {
    return uri.empty() || uri.starts_with("about:") || uri.starts_with("data:") || uri.starts_with("blob:");
}

NavigationGuard::NavigationGuard(std::function<void(std::string_view)> open_externally)
    : open_externally_(std::move(open_externally)) {}

NavigationGuard::~NavigationGuard() {
    if (view_) {
        g_signal_handlers_disconnect_by_data(view_.get(), this);
    }
}

std::string NavigationGuard::rules_json() {
    using json = nlohmann::json;
    auto allow = [](const std::string& origin) {
        std::string pattern = "^";
        for (char c : origin + "/") {
            // The origins are plain ASCII; only the dot is special among them.
            if (c == '.') {
                pattern += "\\";
            }
            pattern += c;
        }
        return json{{"trigger", {{"url-filter", pattern}}}, {"action", {{"type", "ignore-previous-rules"}}}};
    };
    json rules = json::array();
    rules.push_back(
        {{"trigger", {{"url-filter", ".*"}, {"resource-type", {"document"}}, {"load-context", {"top-frame"}}}},
         {"action", {{"type", "block"}}}});
    for (const auto& origin : app_origins()) {
        rules.push_back(allow(origin));
    }
    rules.push_back(
        json{{"trigger", {{"url-filter", "^about:blank"}}}, {"action", {{"type", "ignore-previous-rules"}}}});
    return rules.dump();
}

void NavigationGuard::attach(WebKitWebView* view, const std::string& filter_dir, std::function<void()> ready) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), nullptr);
    view_ = take_ref(view);

    store_ = adopt_ref(webkit_user_content_filter_store_new(filter_dir.c_str()));
    // Compiling the rules costs start-up a noticeable share of its CPU, so
    // it is done once and kept in WebKit's store; the first load still waits
    // for the filter, loaded or compiled, so no foreign request ever
    // precedes it.
    std::string rules = rules_json();
    g_autofree gchar* hash =
        g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(rules.data()), rules.size());
    std::string identifier = std::string(filter_prefix) + "-" + hash;
    auto* call = new FilterCall{WEBKIT_WEB_VIEW(g_object_ref(view)), std::move(ready), identifier, std::move(rules)};
    webkit_user_content_filter_store_load(store_.get(), identifier.c_str(), nullptr, on_filter_loaded, call);
}

void NavigationGuard::on_filter_loaded(GObject* source, GAsyncResult* result, gpointer data) {
    auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(source);
    g_autoptr(GError) error = nullptr;
    g_autoptr(WebKitUserContentFilter) filter = webkit_user_content_filter_store_load_finish(store, result, &error);
    if (filter != nullptr) {
        finish_filter(static_cast<FilterCall*>(data), filter, nullptr);
        return;
    }
    // Missing (first start, new rules) or unreadable (a damaged file, another
    // WebKit's format): compiled from the source and stored in its place.
    auto* call = static_cast<FilterCall*>(data);
    g_autoptr(GBytes) rules = g_bytes_new(call->rules.data(), call->rules.size());
    webkit_user_content_filter_store_save(store, call->identifier.c_str(), rules, nullptr, on_filter_saved, call);
}

void NavigationGuard::on_filter_saved(GObject* source, GAsyncResult* result, gpointer data) {
    auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(source);
    g_autoptr(GError) error = nullptr;
    g_autoptr(WebKitUserContentFilter) filter = webkit_user_content_filter_store_save_finish(store, result, &error);
    if (filter != nullptr) {
        // Filters of earlier rules are of no further use.
        webkit_user_content_filter_store_fetch_identifiers(
            store, nullptr, on_identifiers, g_strdup(static_cast<FilterCall*>(data)->identifier.c_str()));
    }
    finish_filter(static_cast<FilterCall*>(data), filter, error);
}

void NavigationGuard::on_identifiers(GObject* source, GAsyncResult* result, gpointer data) {
    g_autofree gchar* current = static_cast<gchar*>(data);
    auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(source);
    g_auto(GStrv) identifiers = webkit_user_content_filter_store_fetch_identifiers_finish(store, result);
    for (gchar** id = identifiers; id != nullptr && *id != nullptr; ++id) {
        if (std::string_view(*id).starts_with(filter_prefix) && g_strcmp0(*id, current) != 0) {
            // WebKit wants a callback here, even with nothing to do after.
            webkit_user_content_filter_store_remove(store, *id, nullptr, on_removed, nullptr);
        }
    }
}

void NavigationGuard::on_removed(GObject* source, GAsyncResult* result, gpointer /*unused*/) {
    g_autoptr(GError) error = nullptr;
    if (webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error) ==
        FALSE) {
        // Harmless: a stale filter is never loaded again, only kept on disk.
        std::fprintf(stderr, "Norvale desktop: a stale main-frame content rule could not be removed: %s\n",
                     error != nullptr ? error->message : "unknown error");
    }
}

void NavigationGuard::finish_filter(void* data, WebKitUserContentFilter* filter, const GError* error) {
    std::unique_ptr<FilterCall> call(static_cast<FilterCall*>(data));
    g_autoptr(WebKitWebView) view = call->view;
    if (filter == nullptr) {
        // The decisions below still refuse clicked links and foreign
        // responses; only a script's request would get out.
        std::fprintf(stderr, "Norvale desktop: the main-frame content rule %s could not be compiled: %s\n",
                     call->identifier.c_str(), error != nullptr ? error->message : "unknown error");
    } else {
        webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view), filter);
    }
    call->ready();
}

gboolean NavigationGuard::on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self) {
    auto* guard = static_cast<NavigationGuard*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const std::string uri = uri_of(webkit_response_policy_decision_get_request(response));
        if (webkit_response_policy_decision_is_main_frame_main_resource(response) != FALSE && is_foreign(uri)) {
            // Never commits: the failed load that follows hands it out.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string uri = uri_of(webkit_navigation_action_get_request(action));

    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The shell has one window: target=_blank, Ctrl/Shift-click and
        // window.open go to the default browser.
        webkit_policy_decision_ignore(decision);
        guard->open_externally_(uri);
        return TRUE;
    }
    if (!is_foreign(uri)) {
        return FALSE;
    }
    // A clicked link to another origin leaves for the default browser, from
    // whichever frame; other navigations of the main frame are stopped by
    // the content rule, those of subframes may go on.
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        webkit_policy_decision_ignore(decision);
        guard->open_externally_(uri);
        return TRUE;
    }
    return FALSE;
}

gboolean NavigationGuard::on_load_failed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/, const char* uri,
                                         GError* error, gpointer self) {
    const std::string failing = uri == nullptr ? std::string() : std::string(uri);
    if (!is_foreign(failing)) {
        return FALSE;
    }
    // Stopped by the rule or the response decision: handed out once. The
    // page stays as it was, with no error page in its place.
    if (error != nullptr && error->domain == WEBKIT_POLICY_ERROR) {
        static_cast<NavigationGuard*>(self)->open_externally_(failing);
    }
    return TRUE;
}

// The last line: should a foreign document ever commit in the main frame,
// the page before it comes back.
void NavigationGuard::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer /*self*/) {
    if (event != WEBKIT_LOAD_COMMITTED) {
        return;
    }
    const char* raw_uri = webkit_web_view_get_uri(view);
    if (!is_foreign(raw_uri == nullptr ? "" : raw_uri)) {
        return;
    }
    webkit_web_view_stop_loading(view);
    if (webkit_web_view_can_go_back(view) != FALSE) {
        webkit_web_view_go_back(view);
    } else {
        webkit_web_view_load_uri(view, app_start_url());
    }
}

}  // namespace norvale
