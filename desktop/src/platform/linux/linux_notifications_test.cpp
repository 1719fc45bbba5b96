// The page's web Notification API inside a real web view: without a
// notification server on the session bus the page's request is refused.
// Needs the headless session (display and private bus).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "linux_commands.hpp"

namespace norvale {
namespace {

// Checks that a real WebKit view, wired up by LinuxServices::attach_web_notifications with the
// result of a notification-server probe, answers the page's Notification API. The fixture builds
// an ephemeral web context, a view and a shown top-level window. Every wait goes through
// spin_until, which pumps the default GLib main context until a predicate holds or a deadline
// passes. EventPlatform reports no window and no tray, answers success to every window and tray
// call, runs posted tasks at once and records emitted events. The test probes first, attaches,
// loads a page at page_uri, then evaluates script inside it.
constexpr const char* page_uri = "https://norvale.test/";

// Scheduling hooks run the task inside the call, ignoring any delay, so a scheduled task finishes
// before the scheduling call returns, and tasks posted from a task run nested rather than queued.
class EventPlatform final : public Platform {
public:
    // One (event name, payload) pair per emit_event call, in call order.
    std::vector<std::pair<std::string, std::string>> events;

    bool window_exists_impl() override { return false; }
    result<void> window_show_impl() override { return success(); }
    result<void> window_hide_impl() override { return success(); }
    result<void> window_unminimize_impl() override { return success(); }
    result<void> window_focus_impl() override { return success(); }
    bool window_visible_impl() override { return false; }
    bool window_focused_impl() override { return false; }
    WindowTheme window_theme_impl() override { return WindowTheme::light; }
    result<void> request_user_attention_impl() override { return success(); }
    result<void> clear_user_attention_impl() override { return success(); }
    result<void> clear_dock_badge_impl() override { return success(); }
    bool tray_exists_impl() override { return false; }
    result<void> tray_set_icon_impl(const RgbaImage& /*image*/) override { return success(); }
    result<void> tray_set_tooltip_impl(std::string_view /*text*/) override { return success(); }
    void run_on_main_thread_impl(std::function<void()> task) override { task(); }
    void run_on_main_thread_after_impl(std::chrono::milliseconds /*delay*/, std::function<void()> task) override {
        task();
    }
    void emit_event_impl(std::string_view event, std::string_view payload) override {
        events.emplace_back(event, payload);
    }
    void quit_impl(int /*code*/) override {}
    void relaunch_impl() override {}
};

// Returns true as soon as done() holds and false once limit (15 s by default) has passed. Each
// round runs at most one non-blocking iteration of the default main context and then sleeps 1 ms,
// so WebKit callbacks and signal handlers fire on this thread between checks.
bool spin_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // done() is checked before the clock, so a predicate that already holds returns true even
        // with a zero limit.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // FALSE means no blocking; without this iteration no async callback would ever be
        // dispatched, and every wait would run to the limit.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

class WebNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        // gtk_init_check fails without a display, and the ASSERT ends SetUp before any WebKit
        // object exists, so TearDown's null checks skip everything.
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display: run inside scripts/headless-session.sh";
        // An ephemeral context keeps website data in memory only, so each test starts with nothing
        // stored.
        context_ = webkit_web_context_new_ephemeral();
        // Sinking the floating reference makes view_ an owned reference that outlives the window's
        // destruction; TearDown releases it.
        view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(context_)));
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        gtk_widget_show_all(window_);
    }
    void TearDown() override {
        // The window is destroyed first, which drops the container's hold on the view; the view
        // goes next and the context it was made with goes last.
        if (window_ != nullptr) {
            gtk_widget_destroy(window_);
        }
        if (view_ != nullptr) {
            g_object_unref(view_);
        }
        if (context_ != nullptr) {
            g_object_unref(context_);
        }
    }

    void load_page() {
        bool loaded = false;
        // The handler writes through a pointer to the stack flag, so it is disconnected before
        // load_page returns and the flag goes out of scope.
        const gulong id = g_signal_connect(view_, "load-changed",
                                           G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                                               if (event == WEBKIT_LOAD_FINISHED) {
                                                   *static_cast<bool*>(flag) = true;
                                               }
                                           }),
                                           &loaded);
        // Loading with page_uri as the base URI gives the page the same origin that was passed to
        // attach_web_notifications.
        webkit_web_view_load_html(view_, "<!doctype html><title>t</title>", page_uri);
        ASSERT_TRUE(spin_until([&] { return loaded; }));
        g_signal_handler_disconnect(view_, id);
    }

    // Returns JavaScriptCore's string form of the script's value, "error: " plus the message if
    // evaluation failed, or "no answer" if nothing came back within the limit; for example,
    // "Notification.permission" yields "default".
    std::string eval(const char* script) {
        struct Slot {
            std::optional<std::string> text;
        } slot;
        // A length of -1 means the script is NUL-terminated; no world name, source URI or
        // cancellable is given.
        webkit_web_view_evaluate_javascript(
            view_, script, -1, nullptr, nullptr, nullptr,
            +[](GObject* source, GAsyncResult* res, gpointer data) {
                auto* s = static_cast<Slot*>(data);
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
                if (value == nullptr) {
                    s->text = std::string("error: ") + (error != nullptr ? error->message : "?");
                    g_clear_error(&error);
                    return;
                }
                gchar* text = jsc_value_to_string(value);
                s->text = text;
                g_free(text);
                g_object_unref(value);
            },
            &slot);
        EXPECT_TRUE(spin_until([&] { return slot.text.has_value(); })) << script;
        return slot.text.value_or("no answer");
    }

    // Runs `script` with a `done` callback and answers what it was called with.
    std::string eval_async(const std::string& script) {
        // Clearing __answer first drops any earlier answer, and the trailing "; 1" makes the
        // evaluated value a plain number, so a returned promise is never what eval converts.
        eval(("window.__answer = undefined; const done = (v) => { window.__answer = String(v); };" + script + "; 1")
                 .c_str());
        std::string answer;
        // Each poll is itself an eval with its own spin, so the page runs between polls; an answer
        // whose string form is empty reads as no answer until the limit.
        EXPECT_TRUE(spin_until([&] {
            answer = eval("window.__answer === undefined ? '' : window.__answer");
            return !answer.empty();
        })) << script;
        return answer;
    }

    // Passed to the LinuxServices built in the test.
    EventPlatform platform_;
    WebKitWebContext* context_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWidget* window_ = nullptr;
};

TEST_F(WebNotifications, WithoutAServerThePageIsRefused) {
    LinuxServices services(platform_);
    std::optional<NotificationServerProbe> probe;
    // The probe completes asynchronously through the main context, so its answer only arrives
    // while spin_until pumps the loop.
    probe_notification_server_async(startup_notification_probe_ms, [&](NotificationServerProbe p) { probe = p; });
    ASSERT_TRUE(spin_until([&] { return probe.has_value(); }));
    // Attached before the page loads, so the page's scripts already see the handling.
    services.attach_web_notifications(view_, context_, page_uri, *probe);
    load_page();
    // Nobody to ask: undecided until the page asks, then refused.
    EXPECT_EQ(eval("Notification.permission"), "default");
    // The request's promise must resolve with "denied"; done turns that into the answer eval_async
    // returns.
    EXPECT_EQ(eval_async("Notification.requestPermission().then(done)"), "denied");
}

}  // namespace
}  // namespace norvale
