/*
 * Helpers for relaunching the process. They read the executable's own path from /proc/self/exe,
 * end child processes found by scanning /proc for entries whose parent is this process, and
 * replace the image with execv. end_child_processes sends SIGTERM, polls waitpid every 20 ms until
 * the grace deadline, then sends SIGKILL to what is left and waits for each.
 */
#include "process_relaunch.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "support/atomic_file.hpp"

namespace norvale {

namespace {

std::set<pid_t> child_pids() {
    std::set<pid_t> children;
    const pid_t self = ::getpid();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names under /proc are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // pid (comm) state ppid ...: comm may hold spaces and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == self) {
            children.insert(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

}  // namespace

std::string resolve_own_executable() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The link reads with a " (deleted)" suffix once the file it points to is replaced; in that
    // case, or on error, the fixed path is returned.
    if (ec || path.string().ends_with(" (deleted)")) {
        return "/proc/self/exe";
    }
    return path.string();
}

int end_child_processes(std::chrono::milliseconds grace) {
    std::set<pid_t> children = child_pids();
    for (const pid_t pid : children) {
        ::kill(pid, SIGTERM);
    }
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int reaped = 0;
    while (!children.empty()) {
        for (auto it = children.begin(); it != children.end();) {
            const pid_t done = ::waitpid(*it, nullptr, WNOHANG);
            // ECHILD means the pid is no longer a child to wait for; it is dropped without being
            // counted.
            if (done == *it || (done < 0 && errno == ECHILD)) {
                reaped += done == *it ? 1 : 0;
                it = children.erase(it);
            } else {
                ++it;
            }
        }
        if (children.empty()) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            for (const pid_t pid : children) {
                ::kill(pid, SIGKILL);
                // A blocking wait, since SIGKILL cannot be caught.
                if (::waitpid(pid, nullptr, 0) == pid) {
                    ++reaped;
                }
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return reaped;
}

// argv points into `args`, which outlives the execv call, and needs a null terminator. The errno
// text is returned only if execv returns.
std::string exec_executable(const std::string& executable, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(executable.c_str(), argv.data());
    return executable + ": " + errno_text(errno);
}

}  // namespace norvale
