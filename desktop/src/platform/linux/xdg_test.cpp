/*
 * Checks the XDG helpers with literal inputs, so the outcome never depends on the test machine's
 * environment: directory resolution with and without a usable variable, and Exec-key quoting of
 * the autostart entry.
 */
#include "xdg.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace norvale {
namespace {

namespace fs = std::filesystem;

TEST(XdgAppDir, UsesTheVariableOrFallsBackToHome) {
    EXPECT_EQ(*resolve_xdg_app_dir("/x/cfg", "/home/u", "XDG_CONFIG_HOME", ".config", "com.norvale.desktop"),
              fs::path("/x/cfg/com.norvale.desktop"));
    // Unset (nullptr), empty and relative values are each ignored, so all three fall back to
    // $HOME/.config.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
        EXPECT_EQ(*resolve_xdg_app_dir(ignored, "/home/u", "XDG_CONFIG_HOME", ".config", "com.norvale.desktop"),
                  fs::path("/home/u/.config/com.norvale.desktop"));
    }
    auto none = resolve_xdg_app_dir(nullptr, nullptr, "XDG_DATA_HOME", ".local/share", "com.norvale.desktop");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "neither $XDG_DATA_HOME nor $HOME names an absolute directory");
}

TEST(AutostartEntry, QuotesTheExecutableAsTheDesktopEntrySpecAsks) {
    struct Case {
        const char* path;
        const char* exec;
    };
    for (const auto& c : {
             // Raw strings show the expected bytes; for example a `"` is first escaped to `\"`,
             // then that backslash is doubled to `\\"`, while `%` becomes `%%`.
             Case{"/usr/bin/norvale_desktop", R"(Exec="/usr/bin/norvale_desktop" --autostart)"},
             Case{"/opt/My Apps/norvale", R"(Exec="/opt/My Apps/norvale" --autostart)"},
             Case{"/o/a\"b", R"(Exec="/o/a\\"b" --autostart)"},
             Case{"/o/$HOME`x`", R"(Exec="/o/\\$HOME\\`x\\`" --autostart)"},
             Case{"/o/back\\slash", R"(Exec="/o/back\\\\slash" --autostart)"},
             Case{"/o/100%", R"(Exec="/o/100%%" --autostart)"},
         }) {
        auto entry = autostart_desktop_entry(c.path);
        ASSERT_TRUE(entry.ok()) << entry.error();
        // The appended newline makes the match end right after "--autostart", so nothing may
        // follow on the Exec line.
        EXPECT_NE(entry->find(std::string(c.exec) + "\n"), std::string::npos) << *entry;
        // rfind at position 0 acts as a starts-with test for the group header and Type key.
        EXPECT_EQ(entry->rfind("[Desktop Entry]\nType=Application\n", 0), 0U);
    }
}

TEST(AutostartEntry, RefusesPathsItCannotRepresent) {
    EXPECT_FALSE(autostart_desktop_entry("norvale_desktop").ok());
    // The first path is relative; the second holds a newline, a control character the entry cannot
    // represent.
    EXPECT_FALSE(autostart_desktop_entry("/tmp/a\nExec=/bin/evil").ok());
}

}  // namespace
}  // namespace norvale
