/*
 * Checks that only the configured origins match, with the dev server origin accepted just in a
 * development build.
 */
#include "shell/app_origin.hpp"

#include <gtest/gtest.h>

#include "norvale_config.hpp"

namespace norvale {
namespace {

TEST(AppOrigin, OnlyTheConfiguredOriginsAreTheApplication) {
    EXPECT_TRUE(is_app_origin("norvale://localhost"));
    EXPECT_EQ(is_app_origin("http://localhost:5173"), config::dev_build);
    // Near misses of the app's origin are foreign pages.
    for (const char* origin : {"norvale://localhost.evil.example", "norvale://localhost:1", "norvale://localhost/",
                               "https://localhost", "norvale://127.0.0.1", ""}) {
        EXPECT_FALSE(is_app_origin(origin)) << origin;
    }
    EXPECT_EQ(app_origins().front(), config::app_origin);
}

}  // namespace
}  // namespace norvale
