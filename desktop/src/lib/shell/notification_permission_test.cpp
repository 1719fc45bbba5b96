/*
 * Pins the probe-to-state mapping and both request stages for each of the three probe outcomes.
 */
#include "shell/notification_permission.hpp"

#include <gtest/gtest.h>

namespace norvale {
namespace {

using P = NotificationServerProbe;

TEST(NotificationPermission, ServerAnswerMapsToThePagesVocabulary) {
    EXPECT_EQ(permission_state_for_probe(P::answered), "granted");
    EXPECT_EQ(permission_state_for_probe(P::absent), "default");
    EXPECT_EQ(permission_state_for_probe(P::timed_out), "unsupported");
    // Everything else is derived: only a server that answered permits.
    EXPECT_TRUE(notifications_permitted(P::answered));
    EXPECT_FALSE(notifications_permitted(P::absent));
    EXPECT_FALSE(notifications_permitted(P::timed_out));
}

// The same probe value leads to different results at each stage. An absent server fails at once on
// the first probe, while a time-out there leads to waiting, and a time-out on the second probe is
// final.
TEST(NotificationPermission, RequestAsksOnlyWhenTheStateIsUndecided) {
    EXPECT_EQ(permission_request_step(P::answered), PermissionRequestStep::granted);
    EXPECT_EQ(permission_request_step(P::absent), PermissionRequestStep::fail_unavailable);
    EXPECT_EQ(permission_request_step(P::timed_out), PermissionRequestStep::wait_for_server);
    EXPECT_EQ(permission_request_outcome(P::answered), PermissionRequestOutcome::granted);
    EXPECT_EQ(permission_request_outcome(P::timed_out), PermissionRequestOutcome::timed_out);
    EXPECT_EQ(permission_request_outcome(P::absent), PermissionRequestOutcome::unavailable);
}

}  // namespace
}  // namespace norvale
