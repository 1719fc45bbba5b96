// The generator's own check: the shell's table is the contract
// (desktop/commands.json), argument for argument and limit for limit, its
// checks refuse what lies outside a limit, every command has one handler,
// and the UI reaches the shell through the calls made from the same
// contract. A command the UI calls that the shell lacks, or a hand-written
// call beside the generated ones, is found here at build time rather than
// in the shell at run time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "commands/command_handlers.hpp"
#include "commands/commands.hpp"

namespace norvale {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const json& contract() {
    static const json parsed = json::parse(read_text(NORVALE_COMMAND_CONTRACT));
    return parsed;
}

// The commands the UI calls (a typed call is made for each) and those kept
// without a caller, with the reason each stays.
std::set<std::string> called_by_ui() {
    std::set<std::string> names;
    for (const auto& command : contract()["commands"]) {
        if (command.contains("ui")) {
            names.insert(command["name"].get<std::string>());
        }
    }
    return names;
}

std::map<std::string, std::string> required_without_ui_caller() {
    std::map<std::string, std::string> required;
    for (const auto& command : contract()["commands"]) {
        if (command.contains("unused")) {
            required.emplace(command["name"].get<std::string>(), command["unused"].get<std::string>());
        }
    }
    return required;
}

std::set<std::string> table_names() {
    std::set<std::string> names;
    for (const auto& spec : command_specs()) {
        names.emplace(spec.name);
    }
    return names;
}

// Every `invoke('name'` and `invoke<T>('name'` written by hand in the UI's
// desktop folder (tests and the generated folder left out), with its file.
std::map<std::string, std::string> hand_written_invokes() {
    const std::regex call(R"(invoke\s*(?:<[^(]*?>)?\(\s*['"]([^'"]+)['"])");
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(NORVALE_UI_DESKTOP_DIR)) {
        const std::string name = entry.path().filename().string();
        const bool script = name.ends_with(".ts") || name.ends_with(".tsx");
        const bool generated = entry.path().parent_path().filename() == "generated";
        if (!entry.is_regular_file() || !script || generated || name.find(".test.") != std::string::npos) {
            continue;
        }
        const std::string source = read_text(entry.path());
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
            found.emplace((*it)[1].str(), entry.path().string());
        }
    }
    return found;
}

TEST(CommandContract, EveryCommandTheUiInvokesIsInTheTable) {
    const auto invoked = called_by_ui();
    // The contract must name the UI's calls, or this proves nothing.
    ASSERT_TRUE(invoked.contains("plugin:store|set"));
    ASSERT_TRUE(invoked.contains("get_desktop_device_info"));
    const auto table = table_names();
    for (const auto& name : invoked) {
        EXPECT_TRUE(table.contains(name)) << "the UI invokes " << name << ", which the shell does not have";
    }
    // The UI sends commands through the generated calls only.
    for (const auto& [name, file] : hand_written_invokes()) {
        ADD_FAILURE() << file << " invokes " << name << " by hand; call the function made from commands.json";
    }
}

TEST(CommandContract, EveryCommandInTheTableIsInvokedOrRequired) {
    const auto invoked = called_by_ui();
    const auto required = required_without_ui_caller();
    for (const auto& name : table_names()) {
        EXPECT_TRUE(invoked.contains(name) || required.contains(name))
            << name << " is neither invoked by the UI nor listed as required with its reason";
    }
    const auto table = table_names();
    for (const auto& [name, reason] : required) {
        EXPECT_FALSE(reason.empty()) << name;
        EXPECT_TRUE(table.contains(name))
            << name << " is listed as required (" << reason << ") but is not in the table";
    }
}

ArgType arg_type(const std::string& type) {
    static const std::map<std::string, ArgType> types = {{"i32", ArgType::i32},
                                                         {"string", ArgType::string},
                                                         {"boolean", ArgType::boolean},
                                                         {"object", ArgType::object},
                                                         {"any", ArgType::any}};
    return types.at(type);
}

TEST(CommandContract, TheTableIsTheContractWithOneHandlerEach) {
    const auto& commands = contract()["commands"];
    const auto& table = command_handlers::command_table();
    ASSERT_EQ(table.size(), commands.size());
    std::set<const void*> handlers;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& spec = table[i].spec;
        const auto& declared = commands[i];
        SCOPED_TRACE(declared["name"].get<std::string>());
        EXPECT_EQ(spec.name, declared["name"].get<std::string>());
        EXPECT_EQ(spec.permission, declared["permission"].get<std::string>());
        ASSERT_EQ(spec.args.size(), declared["args"].size());
        for (std::size_t a = 0; a < spec.args.size(); ++a) {
            const auto& arg = declared["args"][a];
            EXPECT_EQ(spec.args[a].key, arg["name"].get<std::string>());
            EXPECT_EQ(spec.args[a].type, arg_type(arg["type"].get<std::string>()));
            EXPECT_EQ(spec.args[a].optional, arg.value("optional", false));
        }
        ASSERT_NE(table[i].handler, nullptr);
        EXPECT_TRUE(handlers.insert(reinterpret_cast<const void*>(table[i].handler)).second)
            << "a second command runs the same handler";
    }
}

// A call whose other arguments are valid, with `value` for `key` (none to
// leave it out).
json args_with(const CommandSpec& spec, const std::string& key, const json* value) {
    json args = json::object();
    for (const auto& arg : spec.args) {
        if (arg.key == key) {
            if (value != nullptr) {
                args[std::string(arg.key)] = *value;
            }
            continue;
        }
        switch (arg.type) {
            case ArgType::i32:
                args[std::string(arg.key)] = arg.min;
                break;
            case ArgType::string:
                args[std::string(arg.key)] =
                    arg.one_of.empty() ? std::string(arg.min_length, 'k') : std::string(arg.one_of.front());
                break;
            case ArgType::boolean:
                args[std::string(arg.key)] = true;
                break;
            case ArgType::object:
            case ArgType::any:
                args[std::string(arg.key)] = json::object();
                break;
        }
    }
    return args;
}

TEST(CommandContract, TheChecksTakeEachLimitAndRefuseJustBeyondIt) {
    int limits_seen = 0;
    for (const auto& spec : command_specs()) {
        for (const auto& arg : spec.args) {
            const std::string key(arg.key);
            SCOPED_TRACE(std::string(spec.name) + " " + key);
            std::vector<json> inside;
            std::vector<json> outside;
            if (arg.type == ArgType::i32) {
                inside = {arg.min, arg.max};
                if (arg.min > std::numeric_limits<std::int32_t>::min()) {
                    outside.emplace_back(arg.min - 1);
                    ++limits_seen;
                }
                if (arg.max < std::numeric_limits<std::int32_t>::max()) {
                    outside.emplace_back(arg.max + 1);
                    ++limits_seen;
                }
            } else if (arg.type == ArgType::string && !arg.one_of.empty()) {
                for (const auto& allowed : arg.one_of) {
                    inside.emplace_back(std::string(allowed));
                }
                outside = {std::string(arg.one_of.front()) + "x", 1};
                ++limits_seen;
            } else if (arg.type == ArgType::string) {
                inside.emplace_back(std::string(arg.min_length, 'k'));
                if (arg.min_length > 0) {
                    outside.emplace_back(std::string(arg.min_length - 1, 'k'));
                    ++limits_seen;
                }
                if (arg.max_length < max_args_json_length) {
                    inside.emplace_back(std::string(arg.max_length, 'k'));
                    outside.emplace_back(std::string(arg.max_length + 1, 'k'));
                    ++limits_seen;
                }
            }
            for (const auto& value : inside) {
                EXPECT_TRUE(decode_args(spec, args_with(spec, key, &value).dump()).ok()) << value.dump().substr(0, 40);
            }
            for (const auto& value : outside) {
                auto refused = decode_args(spec, args_with(spec, key, &value).dump());
                ASSERT_FALSE(refused.ok()) << value.dump().substr(0, 40);
                EXPECT_EQ(
                    refused.error().rfind("invalid args for command " + std::string(spec.name) + ": key " + key, 0), 0U)
                    << refused.error();
            }
            auto missing = decode_args(spec, args_with(spec, key, nullptr).dump());
            EXPECT_EQ(missing.ok(), arg.optional) << (missing.ok() ? "" : missing.error());
        }
    }
    // The contract declares limits (badge counts, key lengths, the theme, the
    // update timeout); a table without any would make this test empty.
    EXPECT_GE(limits_seen, 6);
}

}  // namespace
}  // namespace norvale
