#pragma once
// The embedded UI over the app's own scheme (norvale://): every response
// comes from the asset table in memory; nothing is read from disk at run
// time.

#include <webkit2/webkit2.h>

#include <span>

#include "glib_ownership.hpp"
#include "shell/assets.hpp"

namespace norvale {

class AppScheme {
public:
    // Serves `assets` for the app's scheme in `context`, registered as secure
    // and CORS-enabled. WebKit cannot unregister a scheme: the context calls
    // back into this object for as long as it lives, so the owner keeps it
    // longer than the context and every view made with it.
    AppScheme(WebKitWebContext* context, std::span<const AssetEntry> assets);
    AppScheme(const AppScheme&) = delete;
    AppScheme& operator=(const AppScheme&) = delete;
    ~AppScheme() = default;

    [[nodiscard]] WebKitWebContext* context() const { return context_.get(); }

private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    void serve(WebKitURISchemeRequest* request) const;

    std::span<const AssetEntry> assets_;
    gobject_ptr<WebKitWebContext> context_;
};

}  // namespace norvale
