/*
 * Tests check_openable_url on accepted URLs and on refusals whose full message text is compared
 * exactly.
 */
#include "shell/launch_policy.hpp"

#include <gtest/gtest.h>

namespace norvale {
namespace {

// Scheme case is ignored on acceptance. A leading space is refused by the byte check before the
// scheme is examined, and refused schemes are named in lower case with the fixed list of allowed
// ones.
TEST(OpenableUrl, OnlyHttpHttpsMailtoAndTel) {
    for (const char* ok :
         {"https://example.com/r/a?b=1#c", "HTTP://example.com", "mailto:someone@example.com", "tel:+861012345678"}) {
        EXPECT_TRUE(check_openable_url(ok).ok()) << ok;
    }
    struct Case {
        const char* url;
        const char* error;
    };
    for (const auto& c : {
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
