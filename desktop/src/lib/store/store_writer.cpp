/*
 * One worker thread, started in the constructor, writes what schedule queues: each path keeps its
 * newest text and a due time, and run takes every due or urgent entry out of pending_, writes it
 * outside the lock and answers its waiters. mutex_ guards all fields. A failed write nobody waited
 * for stays in unreported_errors_ until the next flush of that path or a successful write.
 */
#include "store/store_writer.hpp"

#include <utility>

#include "support/atomic_file.hpp"

namespace norvale {

// worker_ is the last field, so the others exist before run starts.
StoreWriter::StoreWriter(std::chrono::milliseconds delay) : delay_(delay), worker_([this] { run(); }) {}

StoreWriter::~StoreWriter() {
    {
        const std::lock_guard lock(mutex_);
        // Once stopping_ is set, run treats every entry as due, so the join returns only after all
        // pending text is written.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void StoreWriter::schedule(const std::filesystem::path& path, std::string text) {
    {
        const std::lock_guard lock(mutex_);
        auto [it, inserted] = pending_.try_emplace(path);
        // Only an entry without text gets a new due time, so a burst keeps its first deadline: 50
        // changes within 200 ms are written once, 200 ms after the first.
        if (inserted || !it->second.text) {
            it->second.due = std::chrono::steady_clock::now() + delay_;
        }
        it->second.text = std::move(text);
    }
    wake_.notify_all();
}

void StoreWriter::flush(const std::filesystem::path& path, Done done) {
    std::unique_lock lock(mutex_);
    if (!pending_.contains(path) && !writing_.contains(path)) {
        // Nothing of this file is queued or on its way to the disk, so there
        // is nothing to wait for: a reader of one store must not queue behind
        // another store's write that a slow disk holds.
        result<void> outcome = success();
        if (const auto failed = unreported_errors_.find(path); failed != unreported_errors_.end()) {
            outcome = fail("save store failed: " + failed->second);
            unreported_errors_.erase(failed);
        }
        // Here done runs on the caller's thread, after the lock is released.
        lock.unlock();
        done(outcome);
        return;
    }
    // If the path is only in writing_, this entry has no text; run answers it after the write
    // under way has recorded its outcome.
    auto& entry = pending_[path];
    entry.urgent = true;
    entry.waiters.push_back(std::move(done));
    lock.unlock();
    wake_.notify_all();
}

void StoreWriter::flush_all_and_wait() {
    std::unique_lock lock(mutex_);
    for (auto& [path, entry] : pending_) {
        entry.urgent = true;
    }
    wake_.notify_all();
    // run notifies idle_ each time it finds nothing due.
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

std::size_t StoreWriter::writes_done() const {
    const std::lock_guard lock(mutex_);
    return writes_done_;
}

void StoreWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> next;
        std::vector<std::pair<std::filesystem::path, Pending>> due;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (stopping_ || it->second.urgent || it->second.due <= now) {
                due.emplace_back(it->first, std::move(it->second));
                it = pending_.erase(it);
            } else {
                // next is the earliest remaining deadline, so the worker sleeps exactly until it.
                next = next ? std::min(*next, it->second.due) : it->second.due;
                ++it;
            }
        }
        if (due.empty()) {
            idle_.notify_all();
            if (stopping_) {
                return;
            }
            if (next) {
                wake_.wait_until(lock, *next);
            } else {
                wake_.wait(lock);
            }
            continue;
        }
        busy_ = true;
        for (const auto& item : due) {
            writing_.insert(item.first);
        }
        lock.unlock();
        for (auto& [path, entry] : due) {
            std::optional<result<void>> written;
            if (entry.text) {
                written = write_file_atomically(path, *entry.text);
            }
            lock.lock();
            writing_.erase(path);
            if (written) {
                ++writes_done_;
                if (written->ok()) {
                    // The whole file was replaced: an earlier failure is mended.
                    unreported_errors_.erase(path);
                } else {
                    unreported_errors_[path] = written->error();
                }
            }
            result<void> outcome = success();
            // An error is consumed only when someone waits to hear it; otherwise it stays for the
            // next flush.
            if (const auto failed = unreported_errors_.find(path);
                failed != unreported_errors_.end() && !entry.waiters.empty()) {
                outcome = fail("save store failed: " + failed->second);
                unreported_errors_.erase(failed);
            }
            lock.unlock();
            for (auto& waiter : entry.waiters) {
                waiter(outcome);
            }
        }
        lock.lock();
        busy_ = false;
    }
}

}  // namespace norvale
