#include "store/store_writer.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every fsync of this test executable passes through here, so that a test
// can see what reached the disk and in which order, and can make the disk
// refuse one (a failing device answers EIO only at fsync time, which no
// real file system of a test machine can be made to do on demand).
struct FsyncRecord {
    std::mutex mutex;
    std::vector<std::string> synced;  // the paths, in order
    int fail_file_with = 0;           // errno for the next fsync of a file
    int fail_folder_with = 0;         // errno for the next fsync of a folder
    bool hold_files = false;          // a stalled disk: file syncs wait while set
    bool file_held = false;           // one is waiting now
    std::condition_variable changed;
};

FsyncRecord& fsyncs() {
    static FsyncRecord record;
    return record;
}

std::string path_of(int fd) {
    std::vector<char> target(4096, '\0');
#if defined(F_GETPATH)
    // Darwin has no /proc; the descriptor's path is asked of the kernel.
    return ::fcntl(fd, F_GETPATH, target.data()) < 0 ? std::string() : std::string(target.data());
#else
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size() - 1);
    return n < 0 ? std::string() : std::string(target.data(), static_cast<std::size_t>(n));
#endif
}

// The C library's own fsync, behind the one defined below: found by the
// dynamic linker rather than by a Linux system-call number, so that the
// same test runs on every system with a dynamic linker.
int system_fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));  // NOLINT
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd);
}

}  // namespace

extern "C" int fsync(int fd) {
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    int fail_with = 0;
    {
        auto& record = fsyncs();
        std::unique_lock lock(record.mutex);
        if (!folder && record.hold_files) {
            record.file_held = true;
            record.changed.notify_all();
            record.changed.wait(lock, [&record] { return !record.hold_files; });
            record.file_held = false;
        }
        record.synced.push_back(path_of(fd));
        int& armed = folder ? record.fail_folder_with : record.fail_file_with;
        fail_with = armed;
        armed = 0;
    }
    if (fail_with != 0) {
        errno = fail_with;
        return -1;
    }
    return system_fsync(fd);
}

namespace norvale {
namespace {

namespace fs = std::filesystem;

class StoreWriterDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "norvale-writer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = fs::canonical(tmpl);
        file_ = dir_ / "norvale-desktop.dat";
        auto& record = fsyncs();
        const std::lock_guard lock(record.mutex);
        record.synced.clear();
        record.fail_file_with = 0;
        record.fail_folder_with = 0;
        record.hold_files = false;
    }
    void TearDown() override { fs::remove_all(dir_); }

    [[nodiscard]] std::string contents() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::vector<std::string> synced() {
        auto& record = fsyncs();
        const std::lock_guard lock(record.mutex);
        return record.synced;
    }
    static result<void> flushed(StoreWriter& writer, const fs::path& path) {
        std::promise<result<void>> done;
        writer.flush(path, [&done](result<void> outcome) { done.set_value(std::move(outcome)); });
        return done.get_future().get();
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(StoreWriterDisk, SaveAnswersOnceTheDataAndTheRenameAreOnTheDisk) {
    StoreWriter writer(std::chrono::milliseconds(50));
    writer.schedule(file_, R"({"a":1})");
    writer.schedule(file_, R"({"a":2})");
    ASSERT_TRUE(flushed(writer, file_).ok());
    EXPECT_EQ(contents(), R"({"a":2})");
    // One burst, one write: the data synced under its temporary name (so
    // before the rename), then the folder that holds the rename.
    const auto seen = synced();
    ASSERT_EQ(seen.size(), 2U) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0].rfind((dir_ / ".norvale-desktop.dat.tmp-").string(), 0), 0U) << seen[0];
    EXPECT_EQ(seen[1], dir_.string());
}

TEST_F(StoreWriterDisk, AFailedSyncIsReportedToTheSaveNotSwallowed) {
    enum class Names { nothing, file, folder };
    struct Case {
        const char* what;
        int file_errno;
        int folder_errno;
        Names names;        // whose path the failure names
        const char* cause;  // the system's text in it
        const char* left;   // the file's contents afterwards
    };
    const Case cases[] = {
        {"the data's sync fails", EIO, 0, Names::file, "Input/output error (os error 5)", "old"},
        {"the disk is full at sync time", ENOSPC, 0, Names::file, "No space left on device (os error 28)", "old"},
        {"the folder's sync fails", 0, EIO, Names::folder, "Input/output error (os error 5)", "new"},
        // Some file systems cannot sync a folder at all: no failure of the write.
        {"the folder cannot be synced", 0, EINVAL, Names::nothing, "", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreWriter writer(std::chrono::milliseconds(1));
        writer.schedule(file_, "old");
        ASSERT_TRUE(flushed(writer, file_).ok());
        {
            auto& record = fsyncs();
            const std::lock_guard lock(record.mutex);
            record.fail_file_with = c.file_errno;
            record.fail_folder_with = c.folder_errno;
        }
        writer.schedule(file_, "new");
        const auto outcome = flushed(writer, file_);
        if (c.names == Names::nothing) {
            EXPECT_TRUE(outcome.ok()) << outcome.error();
        } else {
            const fs::path named = c.names == Names::file ? file_ : dir_;
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error(), "save store failed: " + named.string() + ": " + c.cause);
        }
        EXPECT_EQ(contents(), c.left);
        // No temporary file is left beside the store, whatever happened.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
}

TEST_F(StoreWriterDisk, AFailedWriteBehindReachesTheNextSaveAndALaterWriteMendsIt) {
    StoreWriter writer(std::chrono::milliseconds(1));
    {
        auto& record = fsyncs();
        const std::lock_guard lock(record.mutex);
        record.fail_file_with = EIO;
    }
    // Written behind with nobody waiting; the failure is kept for the save.
    writer.schedule(file_, "lost");
    writer.flush_all_and_wait();
    EXPECT_EQ(writer.writes_done(), 1U);
    const auto reported = flushed(writer, file_);
    ASSERT_FALSE(reported.ok());
    EXPECT_NE(reported.error().find("Input/output error"), std::string::npos) << reported.error();
    // Told once; a whole new file written since then mends it.
    writer.schedule(file_, "kept");
    EXPECT_TRUE(flushed(writer, file_).ok());
    EXPECT_EQ(contents(), "kept");
}

TEST_F(StoreWriterDisk, AStalledWriteHoldsOnlyItsOwnFile) {
    StoreWriter writer(std::chrono::milliseconds(1));
    auto& record = fsyncs();
    {
        const std::lock_guard lock(record.mutex);
        record.hold_files = true;
    }
    writer.schedule(file_, "slow");
    std::promise<result<void>> slow;
    writer.flush(file_, [&slow](result<void> outcome) { slow.set_value(std::move(outcome)); });
    {
        std::unique_lock lock(record.mutex);
        record.changed.wait(lock, [&record] { return record.file_held; });
    }
    // Opening another store reads it back after its own pending writes:
    // there are none, so the answer comes at once, while the disk still
    // holds the first file (a wait here would block the caller for good).
    bool answered = false;
    writer.flush(dir_ / "norvale-auth.dat", [&answered](const result<void>& outcome) { answered = outcome.ok(); });
    EXPECT_TRUE(answered);
    auto slow_outcome = slow.get_future();
    EXPECT_EQ(slow_outcome.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    {
        const std::lock_guard lock(record.mutex);
        record.hold_files = false;
    }
    record.changed.notify_all();
    EXPECT_TRUE(slow_outcome.get().ok());
    EXPECT_EQ(contents(), "slow");
}

}  // namespace
}  // namespace norvale
