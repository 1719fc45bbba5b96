/*
 * Table-driven tests of argument parsing and of the two printed texts. Each case pairs a full
 * argv, program path included, with one expected outcome string.
 */
#include "shell/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "norvale_config.hpp"

namespace norvale {
namespace {

struct Case {
    std::vector<const char*> argv;
    std::string expected;  // "run", "help", "version" or the failure text
};

// Folds success and failure into one string, so each case compares against a single expected text.
// "?" is reached only for an enum value the switch does not list.
std::string outcome(const result<LaunchRequest>& parsed) {
    if (!parsed) {
        return parsed.error();
    }
    switch (*parsed) {
        case LaunchRequest::run:
            return "run";
        case LaunchRequest::help:
            return "help";
        case LaunchRequest::version:
            return "version";
    }
    return "?";
}

// The first element is skipped whatever it contains, so {"--help"} alone runs. Options match
// exactly, so "--autostart=1" is unknown. With two bad options, only the first is reported.
TEST(CommandLine, ReadsOptionsAfterTheProgramPath) {
    const std::vector<Case> cases{
        {{"norvale_desktop"}, "run"},
        {{"norvale_desktop", "--autostart"}, "run"},
        // The program path is not an argument, whatever it looks like.
        {{"--help"}, "run"},
        {{"norvale_desktop", "--version"}, "version"},
        {{"norvale_desktop", "--autostart", "--help"}, "help"},
        {{"norvale_desktop", "--version", "--help"}, "help"},
        {{"norvale_desktop", "--bogus", "--help"}, "help"},
        {{"norvale_desktop", "--bogus"}, "unknown option '--bogus'"},
        {{"norvale_desktop", "--autostart=1"}, "unknown option '--autostart=1'"},
        {{"norvale_desktop", "-h"}, "unknown option '-h'"},
        {{"norvale_desktop", "-"}, "unknown option '-'"},
        {{"norvale_desktop", "--bogus", "--other"}, "unknown option '--bogus'"},
        {{"norvale_desktop", "norvale://localhost/app"}, "unexpected argument 'norvale://localhost/app'"},
        {{"norvale_desktop", ""}, "unexpected argument ''"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(parse_command_line(c.argv)), c.expected) << c.argv.size() << " arguments";
    }
}

// The usage text must begin with the package name, and the version text must be exactly the name,
// a space, the configured version and a newline.
TEST(CommandLine, TextsNameEveryOptionAndTheVersion) {
    const std::string usage = usage_text();
    EXPECT_TRUE(usage.starts_with("Usage: norvale-desktop "));
    for (const char* option : {"--autostart", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(version_text(), std::string("norvale-desktop ") + config::version + "\n");
}

}  // namespace
}  // namespace norvale
