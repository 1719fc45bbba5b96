/*
 * Tests the shell's window operations and input handlers against testing::FakePlatform, which
 * records each platform call by name in `calls` and exposes visibility, attention and quit state.
 * Each test builds a fresh fake and DesktopState, drives one handler, and then checks the exact
 * call sequence and the flash_stop flag. The missing-window cases set has_window to false and
 * check that `calls` stays empty while the show-when-created choice follows the last request.
 */
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <array>

#include "shell/fake_platform.hpp"

namespace norvale {
namespace {

using Calls = std::vector<std::string>;

TEST(SharedWindowOperations, FocusClearsAttentionThenUnminimisesShowsAndFocusesInThatOrder) {
    testing::FakePlatform platform;
    DesktopState state;
    // Starting hidden lets the final visible check prove that focusing really showed the window.
    platform.visible = false;
    focus_main_window(platform, state);
    EXPECT_TRUE(state.flash_stop.load()) << "focusing ends a tray flash";
    EXPECT_EQ(platform.calls, (Calls{"clear_attention", "unminimize", "show", "focus"}));
    EXPECT_TRUE(platform.visible);
}

TEST(SharedWindowOperations, FocusGoesOnWhenClearingAttentionFails) {
    testing::FakePlatform platform;
    DesktopState state;
    // Clearing attention is made to fail once; the other three steps must still run, in order.
    platform.fail_next_clear_attention = "no display";
    focus_main_window(platform, state);
    EXPECT_EQ(platform.calls, (Calls{"clear_attention", "unminimize", "show", "focus"}));
}

TEST(SharedWindowOperations, ClearAttentionSetsStopAndReportsTheWindowingError) {
    testing::FakePlatform platform;
    DesktopState state;
    platform.fail_next_clear_attention = "urgency refused";
    auto answer = clear_desktop_user_attention(platform, state);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "urgency refused");
    EXPECT_TRUE(state.flash_stop.load());
}

TEST(SharedWindowOperations, MissingWindowMakesEveryOperationANoOp) {
    testing::FakePlatform platform;
    platform.has_window = false;
    DesktopState state;
    // Without a window, clearing attention is still success, and the stop flag is set because it
    // is stored before the platform call.
    EXPECT_TRUE(clear_desktop_user_attention(platform, state).ok());
    EXPECT_TRUE(state.flash_stop.load());
    hide_main_window(platform);
    focus_main_window(platform, state);
    on_tray_menu_item(platform, state, "show");
    on_tray_input(platform, state, TrayInput::left_click);
    // show_window_when_created is not among the recorded calls, so an empty list means no window
    // call was attempted.
    EXPECT_TRUE(platform.calls.empty());
}

TEST(SharedWindowOperations, WithoutAWindowTheLastShowOrHideIsKeptForTheWindowToCome) {
    testing::FakePlatform platform;
    platform.has_window = false;
    DesktopState state;
    // By default the fake does not show a window when it is created.
    EXPECT_FALSE(platform.window_shown_when_created());
    on_tray_menu_item(platform, state, "show");
    EXPECT_TRUE(platform.window_shown_when_created());
    on_tray_menu_item(platform, state, "hide");
    EXPECT_FALSE(platform.window_shown_when_created());
    on_tray_input(platform, state, TrayInput::left_click);
    EXPECT_TRUE(platform.window_shown_when_created());
    EXPECT_TRUE(platform.calls.empty());
}

TEST(TrayAndMenuInput, MenuItems) {
    struct Case {
        const char* id;
        Calls calls;
        std::optional<int> quit;
    };
    // Each case pairs an id with its expected calls and quit code; "other" and "" check that
    // unknown ids do nothing at all.
    for (const Case& c :
         {Case{"show", {"clear_attention", "unminimize", "show", "focus"}, {}}, Case{"hide", {"hide"}, {}},
          Case{"quit", {"quit"}, 0}, Case{"other", {}, {}}, Case{"", {}, {}}}) {
        testing::FakePlatform platform;
        DesktopState state;
        on_tray_menu_item(platform, state, c.id);
        EXPECT_EQ(platform.calls, c.calls) << "item " << c.id;
        EXPECT_EQ(platform.quit_code, c.quit) << "item " << c.id;
    }
}

TEST(TrayAndMenuInput, OnlyTheLeftClickActs) {
    for (TrayInput input : {TrayInput::right_click, TrayInput::middle_click, TrayInput::double_click,
                            TrayInput::pointer_enter, TrayInput::pointer_move, TrayInput::pointer_leave}) {
        testing::FakePlatform platform;
        DesktopState state;
        on_tray_input(platform, state, input);
        EXPECT_TRUE(platform.calls.empty());
        // Ignored inputs must also leave a running tray flash alone.
        EXPECT_FALSE(state.flash_stop.load());
    }
    testing::FakePlatform platform;
    DesktopState state;
    platform.visible = false;
    on_tray_input(platform, state, TrayInput::left_click);
    EXPECT_EQ(platform.calls, (Calls{"clear_attention", "unminimize", "show", "focus"}));
}

TEST(WindowEvents, CloseHidesAndFocusClearsAttention) {
    testing::FakePlatform platform;
    DesktopState state;
    on_main_window_close_requested(platform);
    EXPECT_EQ(platform.calls, (Calls{"hide"}));
    EXPECT_FALSE(platform.quit_code.has_value());
    // The list is cleared so the next check sees only the focus handler's calls.
    platform.calls.clear();
    platform.attention_requested = true;
    on_main_window_focus_gained(platform, state);
    EXPECT_EQ(platform.calls, (Calls{"clear_attention"}));
    EXPECT_FALSE(platform.attention_requested);
    EXPECT_TRUE(state.flash_stop.load());
}

TEST(Arguments, AutostartAnywhereIncludingTheProgramPathButOnlyExactly) {
    const std::array<const char*, 2> plain{"/usr/bin/norvale_desktop", "--verbose"};
    const std::array<const char*, 2> autostart{"/usr/bin/norvale_desktop", "--autostart"};
    const std::array<const char*, 1> as_program{"--autostart"};
    // Near misses and a value form must not count as the flag.
    const std::array<const char*, 3> lookalikes{"x", "--autostart=1", "-autostart"};
    EXPECT_FALSE(has_autostart_argument(plain));
    EXPECT_TRUE(has_autostart_argument(autostart));
    EXPECT_TRUE(has_autostart_argument(as_program));
    EXPECT_FALSE(has_autostart_argument(lookalikes));
}

}  // namespace
}  // namespace norvale
