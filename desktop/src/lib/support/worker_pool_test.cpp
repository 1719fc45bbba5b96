/*
 * Checks three things: 200 tasks run on at most the pool's two threads and never on the caller,
 * drain returns only after all of them finish, and a submit after drain runs synchronously.
 */
#include "support/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace norvale {
namespace {

TEST(WorkerPool, ABurstOfTasksRunsOnTheFewWorkersAndDrainFinishesThemAll) {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> done{0};
    WorkerPool pool(2);
    for (int i = 0; i < 200; ++i) {
        pool.submit([&] {
            {
                const std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            done.fetch_add(1);
        });
    }
    pool.drain();
    EXPECT_EQ(done.load(), 200);
    EXPECT_LE(threads.size(), 2U);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0U);

    // After the drain nothing is left to run it: it runs on the caller.
    std::thread::id ran_on;
    pool.submit([&] { ran_on = std::this_thread::get_id(); });
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    // stopping_ is already set, so this second drain returns at once.
    pool.drain();
}

}  // namespace
}  // namespace norvale
