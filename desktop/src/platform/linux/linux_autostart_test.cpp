// The login item's state as the page asks for it: only a missing entry is
// "not enabled"; an entry that is there but cannot be read is a failure.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "linux_commands.hpp"
#include "shell/fake_platform.hpp"

namespace norvale {
namespace {

namespace fs = std::filesystem;

class AutostartState : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "norvale-autostart-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        old_config_ = old == nullptr ? std::string() : std::string(old);
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        entry_ = root_ / "autostart" / "com.norvale.desktop.desktop";
        fs::create_directories(entry_.parent_path());
    }
    void TearDown() override {
        if (old_config_.empty()) {
            ::unsetenv("XDG_CONFIG_HOME");
        } else {
            ::setenv("XDG_CONFIG_HOME", old_config_.c_str(), 1);
        }
        fs::remove_all(root_);
    }
    fs::path root_;
    fs::path entry_;
    std::string old_config_;
    testing::FakePlatform platform_;
};

TEST_F(AutostartState, MissingIsOffHiddenIsOffPresentIsOnAndUnreadableFails) {
    LinuxServices services(platform_);
    auto state = services.autostart_is_enabled();
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_FALSE(*state);

    std::ofstream(entry_) << "[Desktop Entry]\nExec=/x --autostart\n";
    state = services.autostart_is_enabled();
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_TRUE(*state);

    std::ofstream(entry_) << "[Desktop Entry]\nHidden=true\n";
    state = services.autostart_is_enabled();
    ASSERT_TRUE(state.ok());
    EXPECT_FALSE(*state);

    // Something is there that no session could read as an entry.
    fs::remove(entry_);
    fs::create_directories(entry_ / "x");
    state = services.autostart_is_enabled();
    ASSERT_FALSE(state.ok());
    EXPECT_EQ(state.error(), "read autostart entry " + entry_.string() + " failed: not a regular file");
}

}  // namespace
}  // namespace norvale
