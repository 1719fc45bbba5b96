#pragma once
// The shell's one managed state, shared by the main thread and the tasks of
// the asynchronous commands. The two flags are the only state shared between
// threads; they need no lock.

#include <atomic>
#include <functional>
#include <string>

#include "support/result.hpp"

namespace norvale {

struct DesktopState {
    // A tray flash loop is running.
    std::atomic<bool> flash_running{false};
    // A request to end the running flash loop: written with release order,
    // read with acquire order.
    std::atomic<bool> flash_stop{false};

    // The device-id operation (read the persistent id, creating it on first
    // use). Installed at start-up by the device-id service; the id itself is
    // never cached here.
    std::function<result<std::string>()> read_or_create_device_id;

    DesktopState() = default;
    DesktopState(const DesktopState&) = delete;
    DesktopState& operator=(const DesktopState&) = delete;
};

}  // namespace norvale
