#pragma once
// The shell's asynchronous task runtime: a few worker threads shared by every
// command that must not run on the main loop (decoding a share image, writing
// it, reading the device id). A burst of calls queues here instead of
// starting a thread each, and the pool is drained and joined before the
// process exits, so no task still runs while static objects are destroyed.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace norvale {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Drains the queue and joins the workers.
    ~WorkerPool();

    // Queues `task`; after `drain` it runs on the calling thread instead.
    void submit(std::function<void()> task);
    // Runs everything queued, then ends the workers. Idempotent.
    void drain();

    [[nodiscard]] std::size_t thread_count() const { return workers_.size(); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace norvale
