#pragma once
// Keeps the main frame on the application's own pages. A document of another
// origin must never load there: not its request, not its scripts. WebKitGTK's
// navigation decision does not say which frame navigates, so the main frame
// is guarded by a content rule that blocks every top-frame document except
// the application's before its request is made; the engine reports the
// blocked load as a failed provisional load, which hands http(s) addresses to
// the default browser once and leaves the page where it was. Subframes (a
// sign-in provider's button) may still show foreign pages: they never reach
// the bridge. The navigation and response decisions stay as a second line.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace norvale {

class NavigationGuard {
public:
    // `open_externally` hands an address to the desktop's default handler.
    explicit NavigationGuard(std::function<void(std::string_view uri)> open_externally);
    NavigationGuard(const NavigationGuard&) = delete;
    NavigationGuard& operator=(const NavigationGuard&) = delete;
    ~NavigationGuard();

    // Connects to `view` and loads the content rule from the store in
    // `filter_dir`, compiling it there first when it is missing or stale;
    // `ready` runs on the main thread once the rule is in force (or could
    // not be made, which is reported on standard error), before which the
    // view must load nothing.
    void attach(WebKitWebView* view, const std::string& filter_dir, std::function<void()> ready);

    // The content rule list (WebKit's content-blocker JSON) for this build.
    [[nodiscard]] static std::string rules_json();

private:
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error,
                                   gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_filter_loaded(GObject* source, GAsyncResult* result, gpointer data);
    static void on_filter_saved(GObject* source, GAsyncResult* result, gpointer data);
    static void on_identifiers(GObject* source, GAsyncResult* result, gpointer data);
    static void on_removed(GObject* source, GAsyncResult* result, gpointer unused);
    static void finish_filter(void* data, WebKitUserContentFilter* filter, const GError* error);

    std::function<void(std::string_view)> open_externally_;
    WebKitUserContentFilterStore* store_ = nullptr;
};

// True for addresses that the default browser or mail client takes.
bool is_external_scheme(std::string_view uri);
// Pages without an origin of their own (about:blank, data:, blob:).
bool is_inert_uri(std::string_view uri);

}  // namespace norvale
