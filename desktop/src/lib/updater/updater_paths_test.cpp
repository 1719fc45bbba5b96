/*
 * Tests checked_entry_path on single entries, one table row each. It also tests EntryChecker on
 * sequences in which every link is acceptable alone, but the last one, resolved through those
 * before it, leaves the folder or loops.
 */
#include "updater/updater_paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvale::updater {
namespace {

TEST(UpdaterArchive, EntryPaths) {
    // A case is the entry's name, its kind and its link target, together with the path expected
    // back.
    struct Case {
        const char* name;
        EntryKind kind;
        const char* target;
        const char* path;  // nullptr: refused
    };
    const std::vector<Case> cases = {
        {"bin/norvale_desktop", EntryKind::file, "", "bin/norvale_desktop"},
        {"./share/icons/", EntryKind::directory, "", "share/icons"},
        {"./", EntryKind::directory, "", ""},
        {"lib/current", EntryKind::symlink, "libx.so.1", "lib/current"},
        {"lib/up", EntryKind::symlink, "../bin/norvale_desktop", "lib/up"},
        {"bin/same", EntryKind::hardlink, "bin/norvale_desktop", "bin/same"},
        {"/etc/passwd", EntryKind::file, "", nullptr},
        {"../outside", EntryKind::file, "", nullptr},
        {"bin/../../outside", EntryKind::file, "", nullptr},
        {"lib/escape", EntryKind::symlink, "../../etc", nullptr},
        {"lib/absolute", EntryKind::symlink, "/etc/passwd", nullptr},
        {"bin/hard", EntryKind::hardlink, "../x", nullptr},
        {"dev/null", EntryKind::other, "", nullptr},
        {"", EntryKind::file, "", nullptr},
    };
    // A case with a nullptr path must be refused; any other must be accepted and give exactly that
    // path.
    for (const auto& c : cases) {
        const auto path = checked_entry_path(c.name, c.kind, c.target);
        if (c.path == nullptr) {
            EXPECT_FALSE(path.ok()) << c.name;
        } else {
            // ASSERT ends the test here, so `*path` is never read from a failure.
            ASSERT_TRUE(path.ok()) << c.name << ": " << path.error();
            EXPECT_EQ(*path, c.path);
        }
    }
}

// Each link of a chain may stay inside on its own while the chain leaves:
// links are resolved through the links unpacked before them.
TEST(UpdaterArchive, LinkChainsStayInside) {
    struct Step {
        const char* name;
        EntryKind kind;
        const char* target;
    };
    // Every step before the last must be accepted. The last one is accepted only when
    // `last_accepted` is set.
    struct Case {
        const char* title;
        std::vector<Step> steps;
        bool last_accepted;
    };
    // "deeper": d/e walks d, then a, which is d/a -> .. and leads back to the root; the final ".."
    // then leaves. "links that stay": e reaches lib/a, which is share, and its ".." returns to the
    // root; f ends at share/icons.
    const std::vector<Case> cases = {
        {"a -> ., e -> a/..", {{"a", EntryKind::symlink, "."}, {"e", EntryKind::symlink, "a/.."}}, false},
        {"deeper", {{"d/a", EntryKind::symlink, ".."}, {"d/e", EntryKind::symlink, "a/.."}}, false},
        {"a chain of two",
         {{"a", EntryKind::symlink, "."}, {"b", EntryKind::symlink, "a/a/a"}, {"c", EntryKind::symlink, "b/.."}},
         false},
        {"through a link's folder", {{"lib", EntryKind::symlink, "."}, {"lib/up", EntryKind::symlink, ".."}}, false},
        {"a hard link through a link", {{"a", EntryKind::symlink, "."}, {"h", EntryKind::hardlink, "a/../x"}}, false},
        {"a loop",
         {{"x", EntryKind::symlink, "y"}, {"y", EntryKind::symlink, "x"}, {"z", EntryKind::symlink, "x"}},
         false},
        {"links that stay",
         {{"lib/a", EntryKind::symlink, "../share"},
          {"e", EntryKind::symlink, "lib/a/.."},
          {"f", EntryKind::symlink, "lib/a/icons"}},
         true},
    };
    for (const auto& c : cases) {
        // Each case gets its own checker, so no link carries over from one case to the next.
        EntryChecker checker;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto& step = c.steps[i];
            const auto checked = checker.check(step.name, step.kind, step.target);
            const bool last = i + 1 == c.steps.size();
            if (!last || c.last_accepted) {
                EXPECT_TRUE(checked.ok()) << c.title << ": " << step.name << ": " << checked.error();
            } else {
                ASSERT_FALSE(checked.ok()) << c.title;
                // The refusal must name the last step's link in its message, whichever check
                // refused it.
                EXPECT_TRUE(checked.error().starts_with("archive link \"" + std::string(step.name) + "\" "))
                    << checked.error();
            }
        }
    }
}

}  // namespace
}  // namespace norvale::updater
