/*
 * Runs queued tasks on a fixed set of threads. submit appends to the deque under the mutex and
 * wakes one worker. Each worker in run pops one task at a time and runs it outside the lock. drain
 * sets stopping_, wakes every worker and joins them all. Workers keep taking tasks after stopping_
 * is set until the queue is empty, so drain finishes every task queued before it.
 */
#include "support/worker_pool.hpp"

#include <utility>

namespace norvale {

WorkerPool::WorkerPool(std::size_t threads) {
    workers_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        workers_.emplace_back([this] { run(); });
    }
}

WorkerPool::~WorkerPool() {
    drain();
}

void WorkerPool::submit(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(std::move(task));
            wake_.notify_one();
            return;
        }
    }
    // Once stopping_ is set no worker will take the task, so it runs here, on the caller and
    // outside the lock.
    task();
}

void WorkerPool::drain() {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // An empty queue can only be seen here when stopping_ is set, which is the worker's
            // cue to end.
            if (queue_.empty()) {
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

}  // namespace norvale
