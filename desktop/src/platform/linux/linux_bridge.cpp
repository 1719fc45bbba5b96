// The command bridge's native side (linux_bridge.hpp).

#include "linux_bridge.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "page_scripts.hpp"
#include "shell/app_origin.hpp"

namespace norvale {

namespace {

// URL patterns carry no port: the dev server's pattern admits any localhost
// port, and the bridge's origin check narrows it to the dev server's.
std::vector<std::string> script_patterns() {
    std::vector<std::string> patterns;
    patterns.reserve(app_origins().size());
    for (const auto& origin : app_origins()) {
        // Starting after :// keeps the scheme's own colon out of the port search.
        const auto host_start = origin.find("://") + 3;
        const auto port = origin.find(':', host_start);
        patterns.push_back(origin.substr(0, port) + "/*");
    }
    return patterns;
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

// The getter is asked on each use, so the bridge follows whichever view is current at that moment.
LinuxBridge::LinuxBridge(std::function<WebKitWebView*()> current_view) : current_view_(std::move(current_view)) {}

LinuxBridge::~LinuxBridge() {
    // The view keeps the content manager; its messages stop coming here.
    if (content_) {
        // Matching on this pointer removes only the handler that content() connected with this
        // bridge as its data.
        g_signal_handlers_disconnect_by_data(content_.get(), this);
    }
}

// self is the bridge passed to g_signal_connect. A message that is not a string becomes an empty
// message, which on_message answers as malformed. Returning TRUE tells WebKit the reply is given
// later, through the callback.
gboolean LinuxBridge::on_script_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                                        WebKitScriptMessageReply* reply, gpointer self) {
    g_autofree gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    const std::string message = text == nullptr ? std::string() : std::string(text);

    // Both live until the answer, which may come long after this returns.
    auto* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    webkit_script_message_reply_ref(reply);
    // The callback takes over the context and reply references taken above, and releases both
    // after answering. g_autoptr drops the context when the callback ends, so each callback may
    // run only once.
    static_cast<LinuxBridge*>(self)->on_message(message, [js, reply](const std::string& reply_json) {
        g_autoptr(JSCContext) context = js;
        g_autoptr(JSCValue) answer = jsc_value_new_from_json(context, reply_json.c_str());
        webkit_script_message_reply_return_value(reply, answer);
        webkit_script_message_reply_unref(reply);
    });
    return TRUE;
}

// Builds the content manager on the first call and returns the same one afterwards. If
// registration fails, nothing is kept, so a later call builds a fresh manager.
result<WebKitUserContentManager*> LinuxBridge::content() {
    if (content_) {
        return content_.get();
    }
    auto content = adopt_ref(webkit_user_content_manager_new());
    const auto patterns = script_patterns();
    // WebKit takes a NULL-terminated array of C strings. These pointers borrow from patterns,
    // which lives until both scripts are made.
    std::vector<const char*> allow_list;
    allow_list.reserve(patterns.size() + 1);
    for (const auto& pattern : patterns) {
        allow_list.push_back(pattern.c_str());
    }
    allow_list.push_back(nullptr);
    // The relay is injected into the isolated bridge world and the page API into the page's own
    // world. Both go only into the top frame, at document start, and only on pages matching the
    // app patterns.
    g_autoptr(WebKitUserScript) relay = webkit_user_script_new_for_world(
        page_scripts::isolated_relay, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        page_scripts::bridge_world, allow_list.data(), nullptr);
    g_autoptr(WebKitUserScript) api =
        webkit_user_script_new(page_scripts::page_api, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list.data(), nullptr);
    webkit_user_content_manager_add_script(content.get(), relay);
    webkit_user_content_manager_add_script(content.get(), api);
    // The ::norvale detail limits the signal to messages sent to the norvale handler.
    g_signal_connect(content.get(), "script-message-with-reply-received::norvale", G_CALLBACK(on_script_message), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content.get(), page_scripts::handler_name, page_scripts::bridge_world)) {
        return fail("register script message handler " + std::string(page_scripts::handler_name) + " failed");
    }
    content_ = std::move(content);
    return content_.get();
}

// Returns the origin of the page now in the view, or an empty string when there is no getter, no
// view or no URI.
std::string LinuxBridge::current_origin() const {
    WebKitWebView* view = current_view_ ? current_view_() : nullptr;
    if (view == nullptr) {
        return {};
    }
    const char* uri = webkit_web_view_get_uri(view);
    return uri == nullptr ? std::string() : origin_of(uri);
}

void LinuxBridge::on_message(std::string_view message_json, std::function<void(std::string)> reply) {
    // No guard of its own: each refusal below answers once and returns, and
    // the command table's `invoke_command` answers every call it takes
    // exactly once (the one guard of this path).
    auto answer = [reply = std::move(reply)](const result<std::string>& outcome) {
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

    // The origin is read once, so the command receives the same origin that the check below
    // accepted.
    const CallerInfo caller{"main", current_origin()};
    // With exceptions turned off, bad JSON gives a discarded value instead of a throw.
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
    // Missing args become an empty object; present args are passed on as JSON text, whatever their
    // type.
    const std::string args = message.contains("args") ? message["args"].dump() : std::string("{}");
    // The dispatcher takes over answer and with it the duty to reply.
    dispatcher_(name, args, caller, std::move(answer));
}

// Events reach the page only while it shows the app's origin. A payload that is not JSON is
// dropped without notice.
void LinuxBridge::emit(std::string_view event, std::string_view payload_json) const {
    WebKitWebView* view = current_view_ ? current_view_() : nullptr;
    if (view == nullptr || !is_app_origin(current_origin())) {
        return;
    }
    auto payload = nlohmann::json::parse(payload_json, nullptr, false);
    if (payload.is_discarded()) {
        return;
    }
    // The payload goes over as a JSON string holding its JSON text: {"a":1} arrives as the string
    // "{\"a\":1}". The guard skips the call while the page has not defined __norvaleEmit.
    const std::string script = "window.__norvaleEmit && window.__norvaleEmit(" +
                               nlohmann::json(std::string(event)).dump() + ", " +
                               nlohmann::json(payload.dump()).dump() + ");";
    // Runs in the bridge world with no completion callback, so the outcome is never read.
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        page_scripts::bridge_world, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace norvale
