#include "support/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace norvale {

std::string errno_text(int error_number) {
    std::vector<char> buffer(256, '\0');
    // GNU strerror_r may return a static string instead of filling the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char* text = strerror_r(error_number, buffer.data(), buffer.size());
    return text;
#else
    if (strerror_r(error_number, buffer.data(), buffer.size()) != 0) {
        return "error " + std::to_string(error_number);
    }
    return buffer.data();
#endif
}

namespace {

std::string describe(const std::filesystem::path& path, int error_number) {
    return path.string() + ": " + errno_text(error_number) + " (os error " + std::to_string(error_number) + ")";
}

bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

unsigned file_creation_mask() {
    // umask() can only be read by setting it, which races with other
    // threads creating files; the kernel reports it in the status file.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8)) & 0777U;
            } catch (const std::exception&) {
                break;
            }
        }
    }
    return 022U;
}

result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string tmpl = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');

    // Close-on-exec: a process started meanwhile (the URL opener's, a
    // relaunch) must not inherit the half-written file.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(describe(path, errno));
    }
    const std::string tmp_path(name.data());
    auto abandon = [&](int error_number) {
        ::close(fd);
        ::unlink(tmp_path.c_str());
        return fail(describe(path, error_number));
    };
    // mkstemp makes the file private (0600), right for the application's own
    // files; a document the user saves gets the mode any new file would get.
    if (access == FileAccess::shared && ::fchmod(fd, static_cast<mode_t>(0666U & ~file_creation_mask())) != 0) {
        return abandon(errno);
    }
    if (!write_all(fd, bytes)) {
        return abandon(errno);
    }
    if (::fsync(fd) != 0) {
        return abandon(errno);
    }
    if (::close(fd) != 0) {
        const int error_number = errno;
        ::unlink(tmp_path.c_str());
        return fail(describe(path, error_number));
    }
    if (::rename(tmp_path.c_str(), path.c_str()) != 0) {
        const int error_number = errno;
        ::unlink(tmp_path.c_str());
        return fail(describe(path, error_number));
    }
    // The rename itself must reach the disk too, or a crash could bring back
    // the old file (or none) after we answered success.
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        return fail(describe(dir, errno));
    }
    const int synced = ::fsync(dir_fd);
    const int sync_error = errno;
    ::close(dir_fd);
    // Some file systems cannot sync a folder at all; that is no failure of
    // this write.
    if (synced != 0 && sync_error != EINVAL && sync_error != ENOTSUP) {
        return fail(describe(dir, sync_error));
    }
    return success();
}

}  // namespace norvale
