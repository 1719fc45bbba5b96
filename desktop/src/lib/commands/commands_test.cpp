/*
 * Drives invoke_command end to end against a fake platform and fake services, with real key-value
 * stores and a real device id under a fresh temporary folder. The fake platform keeps posted
 * main-thread tasks in a queue that only the test drains, so asynchronous commands advance only
 * when the test pumps. The fake services answer each callback at once from fields the test sets
 * beforehand, and they record what they were asked. Most tests go through call(), which pumps
 * until the one reply arrives and checks that it came only once.
 */
#include "commands/commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "store/device_id.hpp"

namespace norvale {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A platform whose main thread is the test's own: posted tasks wait in a
// queue that the test pumps.
class FakePlatform final : public Platform {
public:
    // Whether a window exists; a test clears it to check a command that needs one.
    bool window = true;
    bool tray = true;
    // Names of the window and attention operations, in call order, as note() records them.
    std::vector<std::string> calls;
    // The tooltip most recently set on the tray.
    std::string tooltip;
    // Counts tray icon changes, which shows that the flash loop ran.
    int icons_set = 0;
    // Each emitted event as a pair of name and payload text.
    std::vector<std::pair<std::string, std::string>> events;
    // Set by quit; empty means the process was never asked to quit.
    std::optional<int> quit_code;

    bool window_exists_impl() override { return window; }
    result<void> window_show_impl() override { return note("show"); }
    result<void> window_hide_impl() override { return note("hide"); }
    result<void> window_unminimize_impl() override { return note("unminimize"); }
    result<void> window_focus_impl() override { return note("focus"); }
    bool window_visible_impl() override { return true; }
    bool window_focused_impl() override { return false; }
    WindowTheme window_theme_impl() override { return WindowTheme::dark; }
    // Fails with attention_error when one is set, so a test can see a platform error reach the
    // page.
    result<void> request_user_attention_impl() override {
        if (attention_error) {
            return fail(*attention_error);
        }
        return note("attention");
    }
    result<void> clear_user_attention_impl() override { return note("clear-attention"); }
    result<void> clear_dock_badge_impl() override { return note("clear-dock"); }
    bool tray_exists_impl() override { return tray; }
    result<void> tray_set_icon_impl(const RgbaImage& /*image*/) override {
        ++icons_set;
        return success();
    }
    result<void> tray_set_tooltip_impl(std::string_view text) override {
        tooltip = text;
        return success();
    }
    // Queues for the test's thread. The lock and the notify let worker threads post while the test
    // waits in pump_until.
    void run_on_main_thread_impl(std::function<void()> task) override {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
        cv_.notify_all();
    }
    // The delay is dropped: delayed tasks queue at once, so timed loops advance as fast as the
    // test pumps.
    void run_on_main_thread_after_impl(std::chrono::milliseconds /*delay*/, std::function<void()> task) override {
        run_on_main_thread_impl(std::move(task));
    }
    void emit_event_impl(std::string_view event, std::string_view payload) override {
        events.emplace_back(event, payload);
    }
    void quit_impl(int code) override { quit_code = code; }
    void relaunch_impl() override { calls.emplace_back("relaunch"); }

    // Runs queued main-thread tasks until `done` holds or 10 s pass.
    bool pump_until(const std::function<bool()>& done) {
        // The deadline bounds the whole pump, not each wait, so a command that never answers fails
        // the test after 10 s instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // done is checked before each task, so an answer that has already arrived returns true
        // without running anything.
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                if (!cv_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) {
                    return false;
                }
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            // Tasks run outside the lock, so they may post further tasks.
            task();
        }
        return true;
    }
    // Runs at most `n` queued tasks (for loops that re-queue themselves).
    void pump_some(int n) {
        // Stops early on an empty queue. Unlike pump_until it never waits, and the count bounds
        // loops that re-queue forever.
        for (int i = 0; i < n; ++i) {
            std::function<void()> task;
            {
                const std::lock_guard lock(mutex_);
                if (queue_.empty()) {
                    return;
                }
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    // The error text that request_user_attention_impl fails with; none means the call succeeds.
    std::optional<std::string> attention_error;

private:
    result<void> note(const char* what) {
        calls.emplace_back(what);
        return success();
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
};

class FakeServices final : public DesktopServices {
public:
    // The answer to every probe, unless second_probes overrides it.
    NotificationServerProbe probe = NotificationServerProbe::answered;
    // Only its front is used, for every probe after the first one recorded since probe_timeouts
    // was last cleared.
    std::vector<NotificationServerProbe> second_probes;
    // Each probe's timeout, in call order, kept across calls until a test clears it.
    std::vector<int> probe_timeouts;
    std::optional<std::string> save_path;  // none: the user cancels
    int dialogs = 0;
    std::string dialog_title;
    std::string dialog_name;
    std::vector<std::vector<std::uint8_t>> clipboard_images;
    std::vector<NotificationPost> posted;
    std::map<std::string, std::string> secrets;
    bool autostart = false;
    std::vector<std::string> opened;
    // Outer empty means set_theme was never called; inner empty means the theme was set to follow
    // the system.
    std::optional<std::optional<WindowTheme>> theme;

    void probe_notification_server(int timeout_ms, std::function<void(NotificationServerProbe)> done) override {
        probe_timeouts.push_back(timeout_ms);
        // Because the count spans calls, a test clears probe_timeouts before a call that should
        // meet second_probes only on its own second probe.
        if (probe_timeouts.size() > 1 && !second_probes.empty()) {
            done(second_probes.front());
            return;
        }
        done(probe);
    }
    void post_notification(const NotificationPost& n, std::function<void(result<void>)> done) override {
        posted.push_back(n);
        done(success());
    }
    void choose_save_path(const std::string& title, const std::string& name,
                          std::function<void(std::optional<std::string>)> done) override {
        ++dialogs;
        dialog_title = title;
        dialog_name = name;
        // Answers at once with the configured path, so the save goes on in the same main-thread
        // task.
        done(save_path);
    }
    result<void> set_clipboard_image(const std::vector<std::uint8_t>& bytes) override {
        clipboard_images.push_back(bytes);
        return success();
    }
    void secret_get(const std::string& key, std::function<void(result<std::optional<std::string>>)> done) override {
        const auto it = secrets.find(key);
        // A missing key answers an empty optional, not a failure.
        done(it == secrets.end() ? std::optional<std::string>() : std::optional<std::string>(it->second));
    }
    void secret_set(const std::string& key, const std::string& value, std::function<void(result<void>)> done) override {
        secrets[key] = value;
        done(success());
    }
    void secret_remove(const std::string& key, std::function<void(result<void>)> done) override {
        secrets.erase(key);
        done(success());
    }
    result<void> autostart_enable() override {
        autostart = true;
        return success();
    }
    result<void> autostart_disable() override {
        autostart = false;
        return success();
    }
    result<bool> autostart_is_enabled() override { return autostart; }
    result<void> open_url(const std::string& url) override {
        opened.push_back(url);
        return success();
    }
    result<void> set_theme(std::optional<WindowTheme> t) override {
        theme = t;
        return success();
    }
};

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX and creates the folder, so every test gets a root of its
        // own.
        std::string tmpl = (fs::temp_directory_path() / "norvale-commands-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        // The stores accept only the names in kv_store_file_names(), kept under root/data.
        stores_ = std::make_unique<KvStoreSet>(root_ / "data", kv_store_file_names());
        // The device id lives under root/config, so it is created per test and stays the same
        // within one test.
        state_.read_or_create_device_id = [this] { return read_or_create_device_id(root_ / "config"); };
        // The trusted origin list holds only the app's origin, which call() sends by default.
        ctx_ = std::make_unique<CommandContext>(
            CommandContext{platform_, state_, services_, *stores_, {"norvale://localhost"}, workers_});
    }
    void TearDown() override { fs::remove_all(root_); }

    // Calls a command from the app's page and waits for its one answer.
    result<std::string> call(std::string_view name, const json& args = json::object(),
                             const CallerInfo& caller = {"main", "norvale://localhost"}) {
        std::optional<result<std::string>> answer;
        int replies = 0;
        // The reply may come synchronously or from a pumped task; either way it is counted.
        invoke_command(*ctx_, name, args.dump(), caller, [&](result<std::string> r) {
            ++replies;
            answer = std::move(r);
        });
        // If the answer is still missing at the pump's deadline, the failure names the command
        // that never answered.
        EXPECT_TRUE(platform_.pump_until([&] { return answer.has_value(); })) << name << " never answered";
        // Checks the one-reply rule within this call only; a second reply arriving later would not
        // be seen here.
        EXPECT_EQ(replies, 1);
        if (!answer) {
            return fail(std::string("no answer"));
        }
        return *answer;
    }
    // Wraps the given base64 text in a PNG data URL.
    static std::string png_data_url(std::string_view base64) { return "data:image/png;base64," + std::string(base64); }

    fs::path root_;
    FakePlatform platform_;
    FakeServices services_;
    DesktopState state_;
    std::unique_ptr<KvStoreSet> stores_;
    // Two workers, so two background commands can run at the same time.
    WorkerPool workers_{2};
    std::unique_ptr<CommandContext> ctx_;
};

TEST_F(Commands, InvalidArgumentsAreRefusedBeforeTheCommandRuns) {
    struct Case {
        const char* command;
        json args;
        const char* error;
    };
    // Each case expects the rejected key and the JSON type found. For example, 2147483648 is one
    // above the 32-bit maximum of 2147483647, and 1.5 is not integral. An unknown name is refused
    // before any argument is looked at.
    const std::vector<Case> cases = {
        {"set_desktop_unread_badge", json::object(),
         "invalid args for command set_desktop_unread_badge: key count is missing"},
        {"set_desktop_unread_badge",
         {{"count", "5"}},
         "invalid args for command set_desktop_unread_badge: key count must be a 32-bit integer, got string"},
        {"set_desktop_unread_badge",
         {{"count", 1.5}},
         "invalid args for command set_desktop_unread_badge: key count must be a 32-bit integer, got number 1.5"},
        {"set_desktop_unread_badge",
         {{"count", 2147483648LL}},
         "invalid args for command set_desktop_unread_badge: key count must be a 32-bit integer, got integer "
         "2147483648"},
        {"set_desktop_unread_badge",
         {{"count", nullptr}},
         "invalid args for command set_desktop_unread_badge: key count must be a 32-bit integer, got null"},
        {"flash_desktop_tray",
         {{"count", 3}},
         "invalid args for command flash_desktop_tray: key unreadCount is missing"},
        {"show_desktop_toast",
         {{"title", "t"}, {"notificationId", "n"}},
         "invalid args for command show_desktop_toast: key body is missing"},
        {"save_share_png",
         {{"dataUrl", "x"}, {"defaultName", 7}, {"title", "t"}},
         "invalid args for command save_share_png: key defaultName must be a string, got integer 7"},
        {"copy_share_png_to_clipboard",
         {{"dataUrl", json::array()}},
         "invalid args for command copy_share_png_to_clipboard: key dataUrl must be a string, got array"},
        {"plugin:window|set_theme",
         {{"theme", "blue"}},
         "invalid args for command plugin:window|set_theme: key theme must be \"light\", \"dark\" or null, got "
         "\"blue\""},
        {"plugin:notification|notify",
         {{"id", 1}, {"title", "t"}, {"extra", "x"}},
         "invalid args for command plugin:notification|notify: key extra must be an object or null, got string"},
        {"no_such_command", json::object(), "unknown command \"no_such_command\""},
    };
    // call() pumps as well, yet every case is refused before any command code runs.
    for (const auto& c : cases) {
        auto r = call(c.command, c.args);
        ASSERT_FALSE(r.ok()) << c.command << " " << c.args.dump();
        EXPECT_EQ(r.error(), c.error);
    }
    // A badge call that ran would have set the tooltip, and a save that ran would have opened a
    // dialog; neither happened.
    EXPECT_EQ(platform_.tooltip, "") << "a refused badge call must change nothing";
    EXPECT_EQ(services_.dialogs, 0);

    // Not an object at all, and text that is not JSON.
    std::optional<result<std::string>> answer;
    // These answers are read right after invoke_command, without pumping, so the refusals and the
    // show command below answer synchronously.
    invoke_command(*ctx_, "set_desktop_unread_badge", "[1]", {"main", "norvale://localhost"},
                   [&](result<std::string> r) { answer = std::move(r); });
    EXPECT_EQ(answer->error(), "invalid args for command set_desktop_unread_badge: expected a JSON object, got array");
    invoke_command(*ctx_, "set_desktop_unread_badge", "{\"count\":", {"main", "norvale://localhost"},
                   [&](result<std::string> r) { answer = std::move(r); });
    EXPECT_EQ(answer->error(), "invalid args for command set_desktop_unread_badge: not valid JSON");
    // Integral numbers written as fractions are still integers; no arguments may be null.
    EXPECT_TRUE(call("set_desktop_unread_badge", {{"count", 3.0}}).ok());
    // The text null counts as no arguments, so a command that takes none accepts it.
    invoke_command(*ctx_, "show_desktop_main_window", "null", {"main", "norvale://localhost"},
                   [&](result<std::string> r) { answer = std::move(r); });
    EXPECT_EQ(**answer, "null");
}

// The native path has one guard (in invoke_command): every command, whatever
// refuses it, answers once; a reply that throws is not answered again, and
// nothing escapes to the bridge.
TEST_F(Commands, EveryCallGetsExactlyOneAnswerEvenWhenItsReplyThrows) {
    // Three ways to be refused, tried on every command: arguments that are not an object, a window
    // other than main, and an origin outside the trusted list. Each attempt must give exactly one
    // failure.
    for (const auto& spec : command_specs()) {
        for (const auto& [args, caller] : {std::pair<std::string, CallerInfo>{"[1]", {"main", "norvale://localhost"}},
                                           {"{}", {"settings", "norvale://localhost"}},
                                           {"{}", {"main", "https://evil.example"}}}) {
            int replies = 0;
            invoke_command(*ctx_, spec.name, args, caller, [&](const result<std::string>& r) {
                ++replies;
                EXPECT_FALSE(r.ok()) << spec.name;
            });
            EXPECT_EQ(replies, 1) << spec.name << " " << args << " from " << caller.window_label;
        }
    }
    int replies = 0;
    // When the reply throws, invoke_command keeps the exception from escaping and does not call
    // the reply a second time.
    EXPECT_NO_THROW(invoke_command(*ctx_, "plugin:window|is_visible", "{}", {"main", "norvale://localhost"},
                                   [&](const result<std::string>& /*r*/) {
                                       ++replies;
                                       throw std::runtime_error("the page went away");
                                   }));
    EXPECT_EQ(replies, 1);
}

TEST_F(Commands, CallsFromAnotherWindowOrOriginNeverRun) {
    // A window other than main holds no permission sets, so even a command that takes no arguments
    // is refused.
    auto other_window = call("show_desktop_main_window", json::object(), {"settings", "norvale://localhost"});
    ASSERT_FALSE(other_window.ok());
    EXPECT_EQ(other_window.error(), "command show_desktop_main_window not allowed from window \"settings\"");
    auto other_origin = call("plugin:secure_storage|get", {{"key", "norvale_auth"}}, {"main", "https://evil.example"});
    ASSERT_FALSE(other_origin.ok());
    EXPECT_EQ(other_origin.error(),
              "command plugin:secure_storage|get not allowed from origin \"https://evil.example\"");
    // Neither refused call reached a window operation.
    EXPECT_TRUE(platform_.calls.empty());
    EXPECT_TRUE(granted_permissions("settings").empty());
}

// Every command's permission set must be in main's grant. The map then fixes the set of a few
// named commands, so a table change cannot move them without failing here.
TEST_F(Commands, EveryCommandHasAPermissionSetGrantedToMainOnly) {
    const auto& grant = granted_permissions("main");
    for (const auto& spec : command_specs()) {
        EXPECT_NE(std::find(grant.begin(), grant.end(), spec.permission), grant.end()) << spec.name;
    }
    const std::map<std::string_view, std::string_view> own = {
        {"set_desktop_unread_badge", "allow-desktop-badge-attention"},
        {"flash_desktop_tray", "allow-desktop-badge-attention"},
        {"show_desktop_main_window", "allow-desktop-badge-attention"},
        {"show_desktop_toast", "allow-desktop-notification-permission"},
        {"request_desktop_notification_permission", "allow-desktop-notification-permission"},
        {"save_share_png", "allow-desktop-share-image"},
        {"copy_share_png_to_clipboard", "allow-desktop-share-image"},
        {"get_desktop_device_info", "allow-get-desktop-device-info"},
    };
    for (const auto& spec : command_specs()) {
        if (const auto it = own.find(spec.name); it != own.end()) {
            EXPECT_EQ(spec.permission, it->second) << spec.name;
        }
    }
}

// A count of 0 or a negative count shows the bare name, 1 shows the count, and 100 shows the
// capped form. Each call also clears the dock badge, four times in all.
TEST_F(Commands, BadgeFollowsTheCount) {
    struct Case {
        int count;
        const char* tooltip;
    };
    for (const auto& c :
         {Case{0, "Norvale"}, Case{1, "Norvale (1 条未读)"}, Case{100, "Norvale (99+ 条未读)"}, Case{-4, "Norvale"}}) {
        auto r = call("set_desktop_unread_badge", {{"count", c.count}});
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(*r, "null");
        EXPECT_EQ(platform_.tooltip, c.tooltip);
    }
    EXPECT_EQ(std::count(platform_.calls.begin(), platform_.calls.end(), "clear-dock"), 4);
}

// The first call succeeds, and then the platform's error text reaches the page unchanged. With no
// window the call answers null even though the error is still set, so the platform was not asked.
TEST_F(Commands, AttentionIsRequestedOnlyForAnExistingWindowAndErrorsReachThePage) {
    EXPECT_EQ(*call("request_desktop_user_attention"), "null");
    platform_.attention_error = "urgency hint refused";
    auto failed = call("request_desktop_user_attention");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "urgency hint refused");
    platform_.window = false;
    EXPECT_EQ(*call("request_desktop_user_attention"), "null");
}

// The first flash keeps running through pumped ticks and stays unanswered. A second flash while it
// runs answers null at once. Only the clear ends the first, which then answers null and leaves
// flash_running false.
TEST_F(Commands, SecondFlashAnswersAtOnceAndTheFirstOnlyAfterClear) {
    std::optional<result<std::string>> first;
    invoke_command(*ctx_, "flash_desktop_tray", R"({"unreadCount":2})", {"main", "norvale://localhost"},
                   [&](result<std::string> r) { first = std::move(r); });
    // The flash loop re-queues itself, so pump_some bounds the ticks where pump_until would keep
    // running tasks.
    platform_.pump_some(6);
    EXPECT_FALSE(first.has_value());
    EXPECT_EQ(*call("flash_desktop_tray", {{"unreadCount", 2}}), "null");
    EXPECT_FALSE(first.has_value());
    // At least three icon changes show that the loop really ticked.
    EXPECT_GE(platform_.icons_set, 3);
    EXPECT_EQ(*call("clear_desktop_user_attention"), "null");
    ASSERT_TRUE(platform_.pump_until([&] { return first.has_value(); }));
    EXPECT_EQ(**first, "null");
    EXPECT_FALSE(state_.flash_running.load());
}

TEST_F(Commands, ToastNeverSucceedsHere) {
    auto r = call("show_desktop_toast", {{"title", "t"}, {"body", "b"}, {"notificationId", "n1"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "show_desktop_toast is only supported on Windows");
}

// With an answering server all three commands succeed, each from one probe at 5000 ms.
TEST_F(Commands, NotificationPermissionFollowsTheServer) {
    EXPECT_EQ(*call("is_desktop_native_notification_available"), "true");
    EXPECT_EQ(*call("get_desktop_notification_permission_state"), "\"granted\"");
    EXPECT_EQ(*call("request_desktop_notification_permission"), "true");
    EXPECT_EQ(services_.probe_timeouts, (std::vector<int>{5000, 5000, 5000}));

    // With an absent server, availability is false, the state is default, and the request fails
    // with the unavailable text.
    services_.probe = NotificationServerProbe::absent;
    EXPECT_EQ(*call("is_desktop_native_notification_available"), "false");
    EXPECT_EQ(*call("get_desktop_notification_permission_state"), "\"default\"");
    auto unavailable = call("request_desktop_notification_permission");
    ASSERT_FALSE(unavailable.ok());
    EXPECT_EQ(unavailable.error(), "UNUserNotificationCenter unavailable in dev build; use WebView fallback");

    // With a server that does not answer in time, the state reads unsupported.
    services_.probe = NotificationServerProbe::timed_out;
    EXPECT_EQ(*call("get_desktop_notification_permission_state"), "\"unsupported\"");
    services_.probe_timeouts.clear();
    // The request's first probe times out, so a second probe at 120000 ms runs, and its timed-out
    // answer becomes the failure.
    services_.second_probes = {NotificationServerProbe::timed_out};
    auto timed_out = call("request_desktop_notification_permission");
    ASSERT_FALSE(timed_out.ok());
    EXPECT_EQ(timed_out.error(), "notification permission request timed out");
    EXPECT_EQ(services_.probe_timeouts, (std::vector<int>{5000, 120000}));
    services_.probe_timeouts.clear();
    // The same waiting path, this time with a second probe that answers, ends in true.
    services_.second_probes = {NotificationServerProbe::answered};
    EXPECT_EQ(*call("request_desktop_notification_permission"), "true");
}

TEST_F(Commands, SaveWritesTheDecodedBytesOrNothing) {
    const fs::path target = root_ / "out" / "card.png";
    fs::create_directories(target.parent_path());
    const json args = {{"dataUrl", png_data_url("aGVsbG8=")}, {"defaultName", "norvale-share.png"}, {"title", "Save"}};

    // Cancelled: false, nothing written.
    EXPECT_EQ(*call("save_share_png", args), "false");
    // The dialog received the title and default name from the arguments even though the user
    // cancelled.
    EXPECT_EQ(services_.dialogs, 1);
    EXPECT_EQ(services_.dialog_title, "Save");
    EXPECT_EQ(services_.dialog_name, "norvale-share.png");
    EXPECT_FALSE(fs::exists(target));

    services_.save_path = target.string();
    // The mask 027 is set only for this save and restored right after it. The expected mode 0640
    // shows that the mask applied to the new file.
    const mode_t old_mask = ::umask(027);
    EXPECT_EQ(*call("save_share_png", args), "true");
    ::umask(old_mask);
    // A document of the user's, not a private file: the mask decides.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::ifstream in(target, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // The file holds the bytes decoded from the data URL, not the URL text.
    EXPECT_EQ(ss.str(), "hello");

    // A bad data URL fails before any dialog.
    auto bad = call("save_share_png", {{"dataUrl", png_data_url("aGVsbG8")}, {"defaultName", "x"}, {"title", "t"}});
    ASSERT_FALSE(bad.ok());
    // The decoder's message is a prefix of the failure. The dialog count stays at 2, so no dialog
    // opened for the bad URL.
    EXPECT_EQ(bad.error().rfind("decode png failed: invalid length 7", 0), 0U) << bad.error();
    EXPECT_EQ(services_.dialogs, 2);

    // A folder that cannot take the file: the write error, and the old file stays.
    services_.save_path = (root_ / "missing-folder" / "card.png").string();
    // The dialog returns a path in a folder that does not exist; the failure carries the path and
    // the system's error text.
    auto unwritable = call("save_share_png", args);
    ASSERT_FALSE(unwritable.ok());
    EXPECT_EQ(unwritable.error().rfind("write png failed: " + *services_.save_path + ": No such file or directory", 0),
              0U)
        << unwritable.error();
}

// Four device-info calls and four save calls are issued before any pumping, with two workers. All
// eight answer, and every answer carries the same device id even though the reads may overlap.
TEST_F(Commands, ManySavesAndDeviceInfosMayBeInProgressAtOnce) {
    services_.save_path = (root_ / "a.png").string();
    int answered = 0;
    std::set<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        invoke_command(*ctx_, "get_desktop_device_info", "{}", {"main", "norvale://localhost"},
                       [&](result<std::string> r) {
                           ++answered;
                           ids.insert(json::parse(*r)["deviceId"].get<std::string>());
                       });
        invoke_command(*ctx_, "save_share_png",
                       json{{"dataUrl", png_data_url("aGk=")}, {"defaultName", "a"}, {"title", "t"}}.dump(),
                       {"main", "norvale://localhost"}, [&](result<std::string> r) {
                           ++answered;
                           EXPECT_EQ(*r, "true");
                       });
    }
    ASSERT_TRUE(platform_.pump_until([&] { return answered == 8; }));
    EXPECT_EQ(ids.size(), 1U);
}

TEST_F(Commands, DeviceInfoIsStableAndOrdered) {
    auto first = call("get_desktop_device_info");
    ASSERT_TRUE(first.ok()) << first.error();
    const auto info = json::parse(*first);
    const std::string id = info["deviceId"];
    // The exact text fixes the key order and shows the platform name doubling as osVersion.
    EXPECT_EQ(*first, R"({"deviceId":")" + id + R"(","platform":"linux","appVersion":"0.1.59","osVersion":"linux"})");
    // A second call returns the same id and the same text.
    EXPECT_EQ(*call("get_desktop_device_info"), *first);

    // Swapping in a service that fails shows that its text passes through unchanged.
    state_.read_or_create_device_id = [] { return result<std::string>(fail("write device-id failed: disk full")); };
    auto failed = call("get_desktop_device_info");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "write device-id failed: disk full");
}

TEST_F(Commands, CopyDecodesTheDataUrlBeforeTouchingTheClipboard) {
    EXPECT_EQ(*call("copy_share_png_to_clipboard", {{"dataUrl", png_data_url("aGk=")}}), "null");
    ASSERT_EQ(services_.clipboard_images.size(), 1U);
    EXPECT_EQ(services_.clipboard_images[0], (std::vector<std::uint8_t>{'h', 'i'}));
    // A missing comma, an empty payload and a space inside the base64 are all refused, and the
    // clipboard still holds only the first image.
    for (const char* bad : {"no comma", "data:image/png;base64, ", "data:image/png;base64,a Gk="}) {
        EXPECT_FALSE(call("copy_share_png_to_clipboard", {{"dataUrl", bad}}).ok());
    }
    EXPECT_EQ(services_.clipboard_images.size(), 1U);
}

// One pass over each plug-in command family against the fakes, checking both the answer text and
// what the fakes recorded.
TEST_F(Commands, PluginOperationsReachTheirServices) {
    EXPECT_EQ(*call("plugin:window|is_visible"), "true");
    EXPECT_EQ(*call("plugin:window|is_focused"), "false");
    EXPECT_EQ(*call("plugin:window|theme"), "\"dark\"");
    // A null theme reaches the service as an engaged outer optional holding an empty inner one.
    EXPECT_EQ(*call("plugin:window|set_theme", {{"theme", nullptr}}), "null");
    ASSERT_TRUE(services_.theme.has_value());
    EXPECT_FALSE(services_.theme->has_value());
    EXPECT_EQ(*call("plugin:window|set_theme", {{"theme", "light"}}), "null");
    EXPECT_EQ(services_.theme, std::optional<std::optional<WindowTheme>>(WindowTheme::light));

    EXPECT_EQ(*call("plugin:secure_storage|get", {{"key", "norvale_auth"}}), "null");
    EXPECT_EQ(*call("plugin:secure_storage|set", {{"key", "norvale_auth"}, {"value", "{\"token\":\"t\"}"}}), "null");
    // The stored text comes back as a JSON string, with its quotes escaped.
    EXPECT_EQ(*call("plugin:secure_storage|get", {{"key", "norvale_auth"}}), R"("{\"token\":\"t\"}")");
    EXPECT_EQ(*call("plugin:secure_storage|remove", {{"key", "norvale_auth"}}), "null");
    // An empty key is refused by the contract's length limits.
    EXPECT_FALSE(call("plugin:secure_storage|get", {{"key", ""}}).ok());

    EXPECT_EQ(*call("plugin:autostart|enable"), "null");
    EXPECT_EQ(*call("plugin:autostart|is_enabled"), "true");
    EXPECT_EQ(*call("plugin:autostart|disable"), "null");
    EXPECT_EQ(*call("plugin:autostart|is_enabled"), "false");

    EXPECT_EQ(*call("plugin:opener|open_url", {{"url", "https://example.com/r/x"}}), "null");
    // The file URL is refused and never reaches the opener, so only the https link is recorded.
    auto refused = call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(services_.opened, std::vector<std::string>{"https://example.com/r/x"});

    EXPECT_EQ(
        *call(
            "plugin:notification|notify",
            {{"id", 7}, {"title", "New"}, {"body", "b"}, {"extra", {{"notificationId", "n7"}}}, {"autoCancel", true}}),
        "null");
    ASSERT_EQ(services_.posted.size(), 1U);
    EXPECT_EQ(services_.posted[0].id, 7);
    EXPECT_EQ(services_.posted[0].extra["notificationId"], "n7");

    EXPECT_EQ(
        *call("plugin:store|set", {{"file", "norvale-desktop.dat"}, {"key", "autostart.enabled"}, {"value", true}}),
        "null");
    EXPECT_EQ(*call("plugin:store|get", {{"file", "norvale-desktop.dat"}, {"key", "autostart.enabled"}}), "true");
    EXPECT_EQ(*call("plugin:store|entries", {{"file", "norvale-desktop.dat"}}), R"([["autostart.enabled",true]])");
    EXPECT_EQ(*call("plugin:store|delete", {{"file", "norvale-desktop.dat"}, {"key", "autostart.enabled"}}), "true");
    EXPECT_EQ(*call("plugin:store|length", {{"file", "norvale-desktop.dat"}}), "0");
    // A path outside the store list is refused as an unknown store file.
    auto escape = call("plugin:store|get", {{"file", "../../.bashrc"}, {"key", "k"}});
    ASSERT_FALSE(escape.ok());
    EXPECT_EQ(escape.error(), "unknown store file \"../../.bashrc\"");

    EXPECT_EQ(*call("plugin:event|emit", {{"event", "norvale-ping"}, {"payload", {{"a", 1}}}}), "null");
    ASSERT_EQ(platform_.events.size(), 1U);
    EXPECT_EQ(platform_.events[0], std::make_pair(std::string("norvale-ping"), std::string(R"({"a":1})")));
    // The keys come sorted because the app info is built as a plain json object.
    EXPECT_EQ(*call("plugin:app|info"), R"({"identifier":"com.norvale.desktop","name":"Norvale","version":"0.1.59"})");

    // The reply still arrives, and quit was asked with the same code.
    EXPECT_EQ(*call("plugin:process|exit", {{"code", 3}}), "null");
    EXPECT_EQ(platform_.quit_code, 3);
}

}  // namespace
}  // namespace norvale
