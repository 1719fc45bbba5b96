// The contract between the UI's desktop wrappers and the shell's command
// table: every command the UI invokes exists, and every command in the table
// is invoked by the UI or kept for a stated reason. A wrapper for a command
// the shell does not have fails only inside the shell, at run time; this
// finds it at build time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "commands.hpp"

namespace norvale {
namespace {

namespace fs = std::filesystem;

// Commands the UI does not call today that the grant of the window "main"
// admits all the same, with the reason each stays.
const std::map<std::string, std::string>& required_without_ui_caller() {
    static const std::map<std::string, std::string> required = {
        {"plugin:app|info", "application information: name, version and identifier are admitted"},
        {"plugin:event|emit", "events: the page may emit as well as listen"},
        {"plugin:window|hide", "window: hide is admitted beside show"},
        {"plugin:window|theme", "window: the theme is one of the read-only queries"},
        {"plugin:store|has", "key-value store: all operations are admitted"},
        {"plugin:store|clear", "key-value store: all operations are admitted"},
        {"plugin:store|reset", "key-value store: all operations are admitted"},
        {"plugin:store|keys", "key-value store: all operations are admitted"},
        {"plugin:store|values", "key-value store: all operations are admitted"},
        {"plugin:store|entries", "key-value store: all operations are admitted"},
        {"plugin:store|length", "key-value store: all operations are admitted"},
        {"plugin:store|reload", "key-value store: all operations are admitted"},
        {"plugin:notification|is_permission_granted", "notifications: the permission state is admitted"},
        {"plugin:notification|request_permission", "notifications: the permission request is admitted"},
        {"plugin:process|exit", "process: exit is admitted beside restart"},
    };
    return required;
}

// Every `invoke('name'` and `invoke<T>('name'` in the UI's desktop folder,
// tests left out, with the file it was found in.
std::map<std::string, std::string> commands_invoked_by_ui() {
    const std::regex call(R"(invoke\s*(?:<[^(]*?>)?\(\s*['"]([^'"]+)['"])");
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(NORVALE_UI_DESKTOP_DIR)) {
        const std::string name = entry.path().filename().string();
        const bool script = name.ends_with(".ts") || name.ends_with(".tsx");
        if (!entry.is_regular_file() || !script || name.find(".test.") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
            found.emplace((*it)[1].str(), entry.path().string());
        }
    }
    return found;
}

std::set<std::string> table_names() {
    std::set<std::string> names;
    for (const auto& spec : command_specs()) {
        names.emplace(spec.name);
    }
    return names;
}

TEST(CommandContract, EveryCommandTheUiInvokesIsInTheTable) {
    const auto invoked = commands_invoked_by_ui();
    // The scan itself must see the wrappers, or it proves nothing.
    ASSERT_TRUE(invoked.contains("plugin:store|set"));
    ASSERT_TRUE(invoked.contains("get_desktop_device_info"));
    const auto table = table_names();
    for (const auto& [name, file] : invoked) {
        EXPECT_TRUE(table.contains(name)) << file << " invokes " << name << ", which the shell does not have";
    }
}

TEST(CommandContract, EveryCommandInTheTableIsInvokedOrRequired) {
    const auto invoked = commands_invoked_by_ui();
    const auto& required = required_without_ui_caller();
    for (const auto& name : table_names()) {
        EXPECT_TRUE(invoked.contains(name) || required.contains(name))
            << name << " is neither invoked by the UI nor listed as required with its reason";
    }
    const auto table = table_names();
    for (const auto& [name, reason] : required) {
        EXPECT_TRUE(table.contains(name))
            << name << " is listed as required (" << reason << ") but is not in the table";
    }
}

}  // namespace
}  // namespace norvale
