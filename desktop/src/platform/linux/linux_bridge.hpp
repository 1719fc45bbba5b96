#pragma once
// The command bridge's native side: the page's scripts go in at document
// start (top frame, app origin only), each message is checked against the
// page now in the view and handed to the command table, and shell events go
// back to the page through the isolated world.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "commands/commands.hpp"
#include "glib_ownership.hpp"
#include "support/result.hpp"

namespace norvale {

// Hands one page call to the command table; `reply` gets the JSON result or
// the failure text, exactly once, on the main thread.
using CommandDispatcher = std::function<void(std::string_view name, std::string_view args_json,
                                             const CallerInfo& caller, std::function<void(result<std::string>)> reply)>;

class LinuxBridge {
public:
    // `current_view` answers the window's web view, or nullptr once the
    // window is gone: the page in it is the caller of every message.
    explicit LinuxBridge(std::function<WebKitWebView*()> current_view);
    LinuxBridge(const LinuxBridge&) = delete;
    LinuxBridge& operator=(const LinuxBridge&) = delete;
    ~LinuxBridge();

    // The user content the view is made with (the page's scripts and the
    // message handler), made on the first call; the bridge keeps it.
    result<WebKitUserContentManager*> content();

    void set_dispatcher(CommandDispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }

    // The origin of the page now in the view ("norvale://localhost"), or an
    // empty string when none is loaded.
    [[nodiscard]] std::string current_origin() const;

    // A bridge message from the page (the JSON text the relay posted).
    void on_message(std::string_view message_json, std::function<void(std::string reply_json)> reply);

    // A shell event to the page, when the page is the application's.
    void emit(std::string_view event, std::string_view payload_json) const;

private:
    static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self);

    std::function<WebKitWebView*()> current_view_;
    CommandDispatcher dispatcher_;
    gobject_ptr<WebKitUserContentManager> content_;
};

// "scheme://host[:port]" of a URI, or "" when it has none (about:blank).
std::string origin_of(std::string_view uri);

}  // namespace norvale
