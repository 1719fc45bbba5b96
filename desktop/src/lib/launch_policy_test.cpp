/*
 * Tests the autostart entry and the URL policy by their exact output: each row feeds a path or URL
 * and compares the Exec line or the error text word for word, so any change to the quoting or to a
 * message must update these strings.
 */
#include "launch_policy.hpp"

#include <gtest/gtest.h>

namespace norvale {
namespace {

TEST(AutostartEntry, QuotesTheExecutableAsTheDesktopEntrySpecAsks) {
    struct Case {
        const char* path;
        const char* exec;
    };
    // The raw strings show the text as written to the file: an escaped character carries two
    // backslashes because both escape levels apply, while "%" is only doubled.
    for (const auto& c : {
             Case{"/usr/bin/norvale_desktop", R"(Exec="/usr/bin/norvale_desktop" --autostart)"},
             Case{"/opt/My Apps/norvale", R"(Exec="/opt/My Apps/norvale" --autostart)"},
             Case{"/o/a\"b", R"(Exec="/o/a\\"b" --autostart)"},
             Case{"/o/$HOME`x`", R"(Exec="/o/\\$HOME\\`x\\`" --autostart)"},
             Case{"/o/back\\slash", R"(Exec="/o/back\\\\slash" --autostart)"},
             Case{"/o/100%", R"(Exec="/o/100%%" --autostart)"},
         }) {
        auto entry = autostart_desktop_entry(c.path);
        ASSERT_TRUE(entry.ok()) << entry.error();
        // The Exec line must be followed directly by a newline, so any extra text after
        // "--autostart" would fail the match.
        EXPECT_NE(entry->find(std::string(c.exec) + "\n"), std::string::npos) << *entry;
        // rfind from position 0 only matches at the start, so this checks that the entry begins
        // with the header and the Type line.
        EXPECT_EQ(entry->rfind("[Desktop Entry]\nType=Application\n", 0), 0U);
    }
}

TEST(AutostartEntry, RefusesPathsItCannotRepresent) {
    EXPECT_FALSE(autostart_desktop_entry("norvale_desktop").ok());
    // A path holding a newline and a second "Exec=" is refused outright, so no second Exec line
    // can reach the entry.
    EXPECT_FALSE(autostart_desktop_entry("/tmp/a\nExec=/bin/evil").ok());
}

TEST(OpenableUrl, OnlyHttpHttpsMailtoAndTel) {
    // The accepted URLs include an upper-case scheme and a query and fragment, which are not
    // inspected past the host.
    for (const char* ok :
         {"https://example.com/r/a?b=1#c", "HTTP://example.com", "mailto:someone@example.com", "tel:+861012345678"}) {
        EXPECT_TRUE(check_openable_url(ok).ok()) << ok;
    }
    struct Case {
        const char* url;
        const char* error;
    };
    for (const auto& c : {
             // Each row reaches a different failure branch of check_openable_url in order: scheme,
             // syntax, host, characters and empty address.
             Case{"file:///etc/passwd",
                  "refused to open \"file:///etc/passwd\": scheme file is not one of http, "
                  "https, mailto, tel"},
             Case{"javascript:alert(1)",
                  "refused to open \"javascript:alert(1)\": scheme javascript is not one of "
                  "http, https, mailto, tel"},
             Case{"/r/topic", "refused to open \"/r/topic\": not an absolute URL"},
             Case{"https:/x", "refused to open \"https:/x\": no host"},
             Case{"https:///x", "refused to open \"https:///x\": no host"},
             Case{" https://example.com",
                  "refused to open \" https://example.com\": white space or control "
                  "characters"},
             Case{"mailto:", "refused to open \"mailto:\": empty mailto address"},
             Case{"-x:y", "refused to open \"-x:y\": not an absolute URL"},
         }) {
        auto r = check_openable_url(c.url);
        ASSERT_FALSE(r.ok()) << c.url;
        EXPECT_EQ(r.error(), c.error);
    }
}

}  // namespace
}  // namespace norvale
