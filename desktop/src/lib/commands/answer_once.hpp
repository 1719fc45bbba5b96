#pragma once
// The bridge's promise may settle only once: a handler that answers, then
// throws, or a platform callback that fires twice, must not reach the page
// a second time. Every reply path goes through this one guard.

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace norvale {

// Wraps `reply` so that only its first call goes through; later calls are
// dropped. The wrapper may be copied and called from any thread.
template <typename Answer>
std::function<void(Answer)> answer_once(std::function<void(Answer)> reply) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    return [answered, reply = std::move(reply)](Answer answer) {
        if (!answered->exchange(true)) {
            reply(std::move(answer));
        }
    };
}

}  // namespace norvale
