/*
 * Downloads, checks and installs an update package beside the installed folder, then puts it in
 * place. check_update_url gates fetch_text and download_verified, and both build their libcurl
 * handles through new_request. download_verified streams the body through write_download into a
 * file it creates itself, feeding the Verifier as it goes, and removes the file on any failure.
 * unpack_package unpacks into a fresh staging folder, passing each entry through EntryChecker
 * before libarchive's disk writer. swap_in then exchanges that folder with the installed one in a
 * single rename. sibling_path and remove_leftovers share one naming scheme, a dot, the installed
 * folder's name, a kind and a random suffix, which is how leftovers are found later.
 */
#include "updater_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>

namespace norvale::updater {

namespace fs = std::filesystem;

namespace {

// The cap on fetch_text bodies. Once write_text would pass it, the transfer stops with
// CURLE_WRITE_ERROR, which fetch_text turns into its "more than 1 MiB" message.
constexpr std::size_t max_manifest_bytes = std::size_t{1024} * 1024;

std::string errno_text(int error) {
    return std::strerror(error);
}

// Rounds up to whole MiB by adding 2^20 - 1 before the shift. For example, 1 byte shows as "1
// MiB", 0 as "0 MiB" and 1048577 bytes as "2 MiB", so a limit is never shown smaller than it is.
std::string mebibytes(std::uint64_t bytes) {
    return std::to_string((bytes + (std::uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

// curl_global_init must run before the first curl_easy_init. call_once makes it run exactly once
// even when requests start on several threads at the same time.
void curl_ready() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// Compared as exact strings against libcurl's host part. Both the bracketed and the bare form of
// the IPv6 loopback are listed.
bool is_loopback_host(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// The scheme and host of an absolute URL, through libcurl's own parser so
// that what is checked is what libcurl will contact.
result<std::pair<std::string, std::string>> scheme_and_host(const std::string& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) {
        return fail("parse url failed: out of memory");
    }
    // Frees the parsed URL on every return path below.
    std::unique_ptr<CURLU, void (*)(CURLU*)> guard(parsed, curl_url_cleanup);
    // With no flags, libcurl guesses no default scheme, so a string without one, such as "not a
    // url", fails here.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return fail("not an absolute url: \"" + url + "\"");
    }
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        // Only the scheme can have been allocated when the failure comes from the host lookup;
        // curl_free accepts a null pointer when the scheme lookup itself failed.
        curl_free(scheme);
        return fail("not an absolute url: \"" + url + "\"");
    }
    // Copies both parts into std::string before libcurl's buffers are freed.
    std::pair<std::string, std::string> parts{scheme, host};
    curl_free(scheme);
    curl_free(host);
    return parts;
}

// Returns an empty handle when curl_easy_init fails, and callers check for it. error_buffer must
// stay valid while the handle is used; both callers keep a zeroed CURL_ERROR_SIZE array on their
// stack. FAILONERROR turns HTTP statuses of 400 and above into errors. NOSIGNAL keeps libcurl from
// using signals, since requests run off the main thread.
CurlHandle new_request(const std::string& url, const HttpOptions& options, char* error_buffer) {
    curl_ready();
    CurlHandle handle(curl_easy_init());
    if (!handle) {
        return handle;
    }
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // A redirect may not step down from https, nor leave for another scheme.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, options.allow_loopback_http ? "http,https" : "https");
    // The first URL is limited to the same schemes as redirects: https only, or also http when
    // loopback http is allowed.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, options.allow_loopback_http ? "http,https" : "https");
    // Only the connect phase is capped here, at 30 s. For example, a timeout_ms of 120000 gives
    // 30000 and 5000 stays 5000. The overall timeout is left to each caller.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::min(options.timeout_ms, 30000L));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "norvale-desktop-updater");
    return handle;
}

// Prefers libcurl's detailed text in the buffer and falls back to the generic text for the code.
// This relies on callers zeroing the buffer, so an empty first byte means libcurl wrote nothing.
std::string curl_failure(CURLcode code, const char* buffer) {
    return buffer[0] != '\0' ? std::string(buffer) : std::string(curl_easy_strerror(code));
}

// State shared between download_verified and the write_download callback through
// CURLOPT_WRITEDATA. Its pointers borrow objects from download_verified's frame and are only used
// during curl_easy_perform. refused and write_errno let the caller tell why the callback returned
// 0, because libcurl reports every such stop as a bare write error.
struct DownloadSink {
    int fd = -1;
    Verifier* verifier = nullptr;
    const DownloadObserver* observer = nullptr;
    CURL* handle = nullptr;
    const HttpOptions* options = nullptr;
    std::filesystem::path folder;
    std::string url;
    bool started = false;
    std::uint64_t received = 0;
    int write_errno = 0;
    std::string refused;  // why the transfer was stopped, when it was
};

// Returning anything other than length makes libcurl abort the transfer. Cancellation is checked
// on each chunk, so a cancel takes effect at the next chunk that arrives.
size_t write_download(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<DownloadSink*>(user);
    const size_t length = size * count;
    if (sink->observer->cancelled != nullptr && sink->observer->cancelled->load()) {
        return 0;
    }
    // The length is only known once headers are in, so the size and space checks that depend on it
    // run on the first chunk. total stays -1 when no length was announced, which skips them.
    if (!sink->started) {
        sink->started = true;
        curl_off_t total = -1;
        curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        if (total > 0) {
            const auto announced = static_cast<std::uint64_t>(total);
            if (announced > sink->options->max_download_bytes) {
                sink->refused = "download failed: " + sink->url + " is " + mebibytes(announced) + ", more than the " +
                                mebibytes(sink->options->max_download_bytes) + " an update may be";
                return 0;
            }
            // The space needed is the announced body plus the reserve kept for unpacking. For
            // example, a 100 MiB body with a 60 MiB reserve needs 160 MiB free.
            if (auto room = check_free_space(sink->folder, announced + sink->options->reserve_bytes); !room) {
                sink->refused = "download failed: " + room.error();
                return 0;
            }
        }
        // started is called once per download, with the length, or nullopt when none was
        // announced.
        if (sink->observer->started) {
            sink->observer->started(total > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(total))
                                              : std::nullopt);
        }
    }
    // A length that was not announced, or a host that sends more than it announced.
    if (length > sink->options->max_download_bytes - sink->received) {
        // Written as a subtraction so the sum cannot overflow. received never passes the maximum,
        // so the difference cannot underflow. For example, with 16 bytes of room left, a 17-byte
        // chunk is refused.
        sink->refused = "download failed: " + sink->url + " sent more than the " +
                        mebibytes(sink->options->max_download_bytes) + " an update may be";
        return 0;
    }
    sink->received += length;
    size_t written = 0;
    // write may store fewer bytes than asked, or be interrupted by a signal. The loop retries
    // until the whole chunk is on disk.
    while (written < length) {
        const ssize_t n = ::write(sink->fd, data + written, length - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            sink->write_errno = errno;
            return 0;
        }
        written += static_cast<size_t>(n);
    }
    // The verifier is fed after the write succeeds, so it sees exactly the bytes in the file, in
    // order.
    sink->verifier->update(reinterpret_cast<const std::uint8_t*>(data), length);
    if (sink->observer->progress) {
        sink->observer->progress(length);
    }
    return length;
}

// Appends into the std::string passed as WRITEDATA and refuses the chunk that would take the total
// past max_manifest_bytes.
size_t write_text(char* data, size_t size, size_t count, void* user) {
    auto* text = static_cast<std::string*>(user);
    const size_t length = size * count;
    if (text->size() + length > max_manifest_bytes) {
        return 0;
    }
    text->append(data, length);
    return length;
}

// Two 32-bit draws printed as 8 hex digits each give 16 characters. The 17th array slot holds the
// terminator.
std::string random_suffix() {
    std::random_device device;
    std::array<char, 17> hex{};
    std::snprintf(hex.data(), hex.size(), "%08x%08x", device(), device());
    return hex.data();
}

}  // namespace

// The folder is the executable's parent; if checking for the marker fails, the marker counts as
// absent. Both the parent and the folder need write and search permission. Downloads and staging
// folders are created in the parent, and the swap renames entries within it.
result<fs::path> installable_folder(const fs::path& executable) {
    const fs::path folder = executable.parent_path();
    std::error_code ec;
    if (!fs::exists(folder / install_marker, ec)) {
        return fail("cannot install updates: " + folder.string() + " is not an installed build");
    }
    const fs::path parent = folder.parent_path();
    if (::access(parent.c_str(), W_OK | X_OK) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        return fail("cannot install updates: " + parent.string() + " is not writable");
    }
    return folder;
}

result<void> check_free_space(const fs::path& folder, std::uint64_t needed) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) {
        return fail("cannot read the free space of " + folder.string() + ": " + errno_text(errno));
    }
    // f_bavail counts the blocks free to an unprivileged user, and f_frsize is their size. For
    // example, 1000 blocks of 4096 bytes give 4096000 bytes.
    const std::uint64_t available = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    if (available < needed) {
        return fail("not enough free space in " + folder.string() + ": " + mebibytes(needed) + " needed, " +
                    mebibytes(available) + " free");
    }
    return success();
}

// A directory error ends the walk and returns the sum so far, and a file whose size cannot be read
// counts as 0. is_regular_file follows symlinks, so links to files are excluded explicitly and
// their targets are not counted twice.
std::uint64_t tree_size(const fs::path& folder) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code size_ec;
        if (it->is_regular_file(size_ec) && !it->is_symlink(size_ec)) {
            const auto size = it->file_size(size_ec);
            total += size_ec ? 0 : size;
        }
    }
    return total;
}

// https always passes. http passes only for a loopback host when the flag is set. Any other
// scheme, such as file, fails, as do strings libcurl cannot parse.
result<void> check_update_url(const std::string& url, bool allow_loopback_http) {
    auto parts = scheme_and_host(url);
    if (!parts) {
        return fail("update url refused: " + parts.error());
    }
    const auto& [scheme, host] = *parts;
    if (scheme == "https") {
        return success();
    }
    if (scheme == "http" && allow_loopback_http && is_loopback_host(host)) {
        return success();
    }
    return fail("update url refused: \"" + url + "\" is not https");
}

result<std::string> fetch_text(const std::string& url, const HttpOptions& options) {
    if (auto allowed = check_update_url(url, options.allow_loopback_http); !allowed) {
        return fail(allowed.error());
    }
    std::array<char, CURL_ERROR_SIZE> error{};
    auto handle = new_request(url, options, error.data());
    if (!handle) {
        return fail("update check failed: cannot start a request");
    }
    std::string text;
    // The total transfer timeout; new_request only capped the connect phase.
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, options.timeout_ms);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, write_text);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &text);
    const CURLcode code = curl_easy_perform(handle.get());
    if (code != CURLE_OK) {
        // In this request, a write error can only come from write_text's cap, so it is reported as
        // the size limit.
        if (code == CURLE_WRITE_ERROR) {
            return fail("update check failed: " + url + " answered more than 1 MiB");
        }
        return fail("update check failed: " + url + ": " + curl_failure(code, error.data()));
    }
    return text;
}

// Checks run in this order: URL, free space, exclusive create, transfer, fsync, close, then
// verifier.finish. The file exists from the open until a failure removes it, so a failed call
// leaves nothing behind.
result<void> download_verified(const std::string& url, const fs::path& file, Verifier& verifier,
                               const DownloadObserver& observer, const HttpOptions& options) {
    if (auto allowed = check_update_url(url, options.allow_loopback_http); !allowed) {
        return fail(allowed.error());
    }
    // Only the reserve can be checked before the length is known; write_download checks again once
    // it is announced.
    if (auto room = check_free_space(file.parent_path(), options.reserve_bytes); !room) {
        return fail("download failed: " + room.error());
    }
    // O_EXCL makes the open fail when the file already exists, so an existing file is never
    // replaced. Mode 0600 keeps the package readable only by this user.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail("download failed: " + file.string() + ": " + errno_text(errno));
    }
    // Closes the descriptor and removes the partial file, for the failures that happen while the
    // descriptor is still open.
    auto discard = [&](std::string message) -> result<void> {
        ::close(fd);
        std::error_code ec;
        fs::remove(file, ec);
        return fail(std::move(message));
    };
    std::array<char, CURL_ERROR_SIZE> error{};
    auto handle = new_request(url, options, error.data());
    if (!handle) {
        return discard("download failed: cannot start a request");
    }
    DownloadSink sink;
    sink.fd = fd;
    sink.verifier = &verifier;
    sink.observer = &observer;
    sink.handle = handle.get();
    sink.options = &options;
    sink.folder = file.parent_path();
    sink.url = url;
    // curl_off_t is a signed 64-bit type, so the limit is clamped to INT64_MAX before the cast.
    // libcurl can then refuse an announced length that is too large before any data arrives.
    curl_easy_setopt(handle.get(), CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::uint64_t>(options.max_download_bytes, INT64_MAX)));
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, write_download);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
    // A stalled transfer ends after a minute below 1 byte/s instead of hanging the dialog.
    curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    const CURLcode code = curl_easy_perform(handle.get());
    if (code != CURLE_OK) {
        // The checks run from the most specific cause to the least. Cancellation and the sink's
        // own reasons come before libcurl's generic write error, which they would otherwise show
        // up as.
        if (observer.cancelled != nullptr && observer.cancelled->load()) {
            return discard("download cancelled");
        }
        if (!sink.refused.empty()) {
            return discard(sink.refused);
        }
        if (sink.write_errno != 0) {
            return discard("download failed: " + file.string() + ": " + errno_text(sink.write_errno));
        }
        if (code == CURLE_FILESIZE_EXCEEDED) {
            return discard("download failed: " + url + " is more than the " + mebibytes(options.max_download_bytes) +
                           " an update may be");
        }
        return discard("download failed: " + url + ": " + curl_failure(code, error.data()));
    }
    // Flushes the package to disk before it is verified and unpacked.
    if (::fsync(fd) != 0) {
        return discard("download failed: " + file.string() + ": " + errno_text(errno));
    }
    // discard is not used here, because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        std::error_code ec;
        fs::remove(file, ec);
        return fail("download failed: " + file.string() + ": " + errno_text(errno));
    }
    // The signature is only decided after every byte has been fed; a package that fails it is
    // removed like any other failure.
    if (auto verified = verifier.finish(); !verified) {
        std::error_code ec;
        fs::remove(file, ec);
        return fail(verified.error());
    }
    return success();
}

namespace {

// Owns one libarchive read handle and frees it once, which is why copying is deleted. a is null
// when allocation failed, and unpack_into checks for that.
struct ArchiveReader {
    archive* a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
    ArchiveReader() = default;
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
};

// The disk-writing counterpart of ArchiveReader, with the same ownership rule.
struct ArchiveWriter {
    archive* a = archive_write_disk_new();
    ~ArchiveWriter() { archive_write_free(a); }
    ArchiveWriter() = default;
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;
};

// libarchive leaves its error text unset for some failures (a gzip stream
// cut short), so it is never read without this.
std::string archive_text(archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr ? std::string(text)
                           : "unknown error (libarchive status " + std::to_string(archive_errno(a)) + ")";
}

// libarchive's text for a failed write names the step ("Write failed"); the
// system's reason (a full disk, a file too large) is only in its errno.
std::string archive_failure(archive* a) {
    // Appends the system's reason only when the text does not already hold it. For example, a
    // write refused with EFBIG reads "...: File too large".
    std::string message = archive_text(a);
    if (const int error = archive_errno(a); error > 0) {
        const std::string reason = errno_text(error);
        if (message.find(reason) == std::string::npos) {
            message += ": " + reason;
        }
    }
    return message;
}

// The hard-link check comes first because a tar hard-link entry can carry the regular-file type,
// as the tests' archives do.
EntryKind kind_of(archive_entry* entry) {
    if (archive_entry_hardlink(entry) != nullptr) {
        return EntryKind::hardlink;
    }
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            return EntryKind::file;
        case AE_IFDIR:
            return EntryKind::directory;
        case AE_IFLNK:
            return EntryKind::symlink;
        default:
            return EntryKind::other;
    }
}

// Accepts only tar, plain, gzip- or zstd-compressed. Every entry goes through EntryChecker, which
// returns the path relative to staging, or an empty path for an entry to skip. The entry is then
// rewritten to an absolute path under staging and written. Any failure returns at once, and
// unpack_package removes staging.
result<void> unpack_into(const fs::path& package, const fs::path& staging, std::uint64_t max_unpacked_bytes) {
    ArchiveReader reader;
    ArchiveWriter writer;
    if (reader.a == nullptr || writer.a == nullptr) {
        return fail("unpack failed: out of memory");
    }
    archive_read_support_filter_gzip(reader.a);
    archive_read_support_filter_zstd(reader.a);
    archive_read_support_format_tar(reader.a);
    // Our own path checks come first; these refuse writing through links made
    // by earlier entries, in case an archive plays the two against each other.
    archive_write_disk_set_options(writer.a, ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                 ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                 ARCHIVE_EXTRACT_NO_OVERWRITE);
    // 64 KiB is the block size libarchive reads the package in.
    if (archive_read_open_filename(reader.a, package.c_str(), 64 * 1024) != ARCHIVE_OK) {
        return fail("unpack failed: " + package.string() + ": " + archive_text(reader.a));
    }
    bool any_file = false;
    EntryChecker checker;
    std::uint64_t unpacked_bytes = 0;
    while (true) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.a, &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // Warnings count as failures too, so anything but ARCHIVE_OK stops the unpack.
        if (status != ARCHIVE_OK) {
            return fail("unpack failed: broken archive: " + archive_text(reader.a));
        }
        const char* name = archive_entry_pathname(entry);
        const EntryKind kind = kind_of(entry);
        const char* target = kind == EntryKind::hardlink  ? archive_entry_hardlink(entry)
                             : kind == EntryKind::symlink ? archive_entry_symlink(entry)
                                                          : "";
        auto path = checker.check(name != nullptr ? name : "", kind, target != nullptr ? target : "");
        if (!path) {
            return fail("unpack failed: " + path.error());
        }
        if (kind == EntryKind::file) {
            // Sizes are counted before the skip below, so a skipped file still counts toward the
            // limit. A zero or negative declared size counts as 0. The subtraction cannot
            // overflow: with 500 MiB already counted under a 512 MiB limit, a 20 MiB file is
            // refused.
            const la_int64_t declared = archive_entry_size(entry);
            const auto size = declared > 0 ? static_cast<std::uint64_t>(declared) : 0;
            if (size > max_unpacked_bytes - unpacked_bytes) {
                return fail("unpack failed: " + *path + ": the files add up to more than the " +
                            mebibytes(max_unpacked_bytes) + " an update may unpack to");
            }
            unpacked_bytes += size;
        }
        if (path->empty()) {
            continue;
        }
        // The disk writer would otherwise resolve the name against the current directory, not
        // staging.
        archive_entry_set_pathname(entry, (staging / *path).c_str());
        if (kind == EntryKind::hardlink) {
            // A hard link's target is checked as if it were a file entry, then also moved under
            // staging, so the link can only join a file inside the new tree.
            auto link = checked_entry_path(target, EntryKind::file);
            if (!link) {
                return fail("unpack failed: " + link.error());
            }
            archive_entry_set_hardlink(entry, (staging / *link).c_str());
        }
        if (archive_write_header(writer.a, entry) != ARCHIVE_OK) {
            return fail("unpack failed: " + *path + ": " + archive_failure(writer.a));
        }
        // Data is copied block by block with its offset, so holes in a sparse entry stay holes on
        // disk.
        if (kind == EntryKind::file && archive_entry_size(entry) > 0) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            while (true) {
                const int r = archive_read_data_block(reader.a, &block, &size, &offset);
                if (r == ARCHIVE_EOF) {
                    break;
                }
                if (r != ARCHIVE_OK) {
                    return fail("unpack failed: " + *path + ": " + archive_text(reader.a));
                }
                if (archive_write_data_block(writer.a, block, size, offset) != ARCHIVE_OK) {
                    return fail("unpack failed: " + *path + ": " + archive_failure(writer.a));
                }
            }
        }
        if (archive_write_finish_entry(writer.a) != ARCHIVE_OK) {
            return fail("unpack failed: " + *path + ": " + archive_failure(writer.a));
        }
        // Only regular-file entries count here, so links and directories alone do not make a
        // package.
        any_file = any_file || kind == EntryKind::file;
    }
    // libarchive's disk writer applies some deferred metadata when it closes, so a failure at
    // close fails the unpack too.
    if (archive_write_close(writer.a) != ARCHIVE_OK) {
        return fail("unpack failed: " + archive_failure(writer.a));
    }
    if (!any_file) {
        return fail("unpack failed: " + package.string() + " holds no files");
    }
    return success();
}

}  // namespace

result<void> unpack_package(const fs::path& package, const fs::path& staging, std::uint64_t max_unpacked_bytes) {
    // mkdir fails with EEXIST when staging exists, which enforces the rule that it must be new.
    // Mode 0755 is then narrowed by the umask.
    if (::mkdir(staging.c_str(), 0755) != 0) {
        return fail("unpack failed: " + staging.string() + ": " + errno_text(errno));
    }
    auto unpacked = unpack_into(package, staging, max_unpacked_bytes);
    if (!unpacked) {
        std::error_code ec;
        fs::remove_all(staging, ec);
    }
    return unpacked;
}

// symlink_status is used so that a symlink named like the executable does not pass as the program.
// The marker is added when the package lacks one. RENAME_EXCHANGE needs both paths to exist on one
// file system, which sibling_path's same-parent names ensure. Errors while removing the old tree
// are ignored, since the new tree is already in place.
result<void> swap_in(const fs::path& staging, const fs::path& installed, const std::string& executable_name) {
    std::error_code ec;
    const auto status = fs::symlink_status(staging / executable_name, ec);
    if (ec || !fs::is_regular_file(status) || ::access((staging / executable_name).c_str(), X_OK) != 0) {
        return fail("install failed: the package holds no executable " + executable_name);
    }
    // The marker travels with the new tree, so that it can be updated in turn.
    if (!fs::exists(staging / install_marker, ec)) {
        const int fd = ::open((staging / install_marker).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            return fail("install failed: " + (staging / install_marker).string() + ": " + errno_text(errno));
        }
        ::close(fd);
    }
    // One exchange: at every moment `installed` is either the whole old or the whole new tree.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) != 0) {
        return fail("install failed: swap " + staging.string() + " with " + installed.string() + ": " +
                    errno_text(errno));
    }
    // `staging` now holds the old tree; what is left of it is only clutter.
    fs::remove_all(staging, ec);
    return success();
}

void remove_leftovers(const fs::path& installed) {
    // For an installed folder named norvale-desktop, this removes entries such as
    // ".norvale-desktop.new-" or ".norvale-desktop.download-" followed by a suffix, the kinds
    // sibling_path is given in the tests and the cleanup. An error reading the parent ends the
    // scan quietly.
    const std::string prefix = "." + installed.filename().string() + ".";
    std::error_code ec;
    for (auto it = fs::directory_iterator(installed.parent_path(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(prefix + "new-") || name.starts_with(prefix + "download-")) {
            std::error_code remove_ec;
            fs::remove_all(it->path(), remove_ec);
        }
    }
}

fs::path sibling_path(const fs::path& installed, const char* kind) {
    // A hidden name in the same parent keeps the later rename on one file system. The random
    // suffix is not checked against existing names, but the O_EXCL open and the mkdir both refuse
    // a clash.
    return installed.parent_path() / ("." + installed.filename().string() + "." + kind + "-" + random_suffix());
}

}  // namespace norvale::updater
