#pragma once
// Write-behind for the key-value store files: a change is handed over as the
// file's whole new text and written on a worker thread after a short delay,
// so that a burst of changes (a splitter dragged, a list of settings saved
// one by one) costs one atomic replacement and one fsync, and the main loop
// never waits on the disk. `flush` writes what is pending at once and says
// how it went; destroying the writer flushes everything first.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/result.hpp"

namespace norvale {

class StoreWriter {
public:
    using Done = std::function<void(result<void>)>;

    explicit StoreWriter(std::chrono::milliseconds delay);
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;
    ~StoreWriter();

    // Replaces what is pending for `path` with `text`; written after the
    // delay (counted from the first change of a burst).
    void schedule(const std::filesystem::path& path, std::string text);
    // Writes what is pending for `path` now; `done` (called on the worker
    // thread) gets the outcome of that write, or of the last failed write of
    // `path` that nobody was told about yet, or success.
    void flush(const std::filesystem::path& path, Done done);
    // Writes everything pending and waits for it. For the end of the process.
    void flush_all_and_wait();
    // The number of completed writes, for tests and benchmarks.
    [[nodiscard]] std::size_t writes_done() const;

private:
    struct Pending {
        std::optional<std::string> text;
        std::chrono::steady_clock::time_point due;
        bool urgent = false;
        std::vector<Done> waiters;
    };

    void run();

    const std::chrono::milliseconds delay_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::filesystem::path, Pending> pending_;
    std::map<std::filesystem::path, std::string> unreported_errors_;
    std::size_t writes_done_ = 0;
    std::set<std::filesystem::path> writing_;  // taken off pending_, not yet answered
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace norvale
