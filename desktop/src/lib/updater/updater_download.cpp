/*
 * Fetches update data over libcurl: `check_update_url` screens the address, `new_request` builds a
 * handle that keeps redirects on the same allowed schemes, and then either `fetch_text` collects a
 * small body into a string or `download_verified` streams a package to a new file. During a
 * download, `write_download` runs once per chunk with a `DownloadSink` that holds the file
 * descriptor, the verifier, the observer and the limits. It enforces the size cap and free space,
 * writes each chunk, feeds it to the verifier and reports progress. After `curl_easy_perform`
 * returns, `download_verified` reads the sink's fields to pick the error message, and it removes
 * the file on every failure path.
 */
#include "updater/updater_download.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>

#include "updater/updater_text.hpp"

namespace norvale::updater {

namespace fs = std::filesystem;
using detail::errno_text;
using detail::mebibytes;

namespace {

// The cap for `fetch_text`, 1,048,576 bytes; `write_text` stops the transfer once the collected
// text would pass it.
constexpr std::size_t max_manifest_bytes = std::size_t{1024} * 1024;

// `curl_global_init` must run once before any easy handle is made; `call_once` keeps concurrent
// first requests from racing on it.
void curl_ready() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets `CurlHandle` free the easy handle on every return path, including early failures.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// The host can come back from libcurl's parser with or without brackets around the IPv6 address,
// so both spellings of `::1` are accepted.
bool is_loopback_host(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// The scheme and host of an absolute URL, through libcurl's own parser so
// that what is checked is what libcurl will contact.
result<std::pair<std::string, std::string>> scheme_and_host(const std::string& url) {
    // Returns null only when allocation fails.
    CURLU* parsed = curl_url();
    if (parsed == nullptr) {
        return fail("parse url failed: out of memory");
    }
    // Frees the parsed URL on every return below.
    std::unique_ptr<CURLU, void (*)(CURLU*)> guard(parsed, curl_url_cleanup);
    // Flags 0 make libcurl reject relative or scheme-less input such as "not a url".
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return fail("not an absolute url: \"" + url + "\"");
    }
    char* scheme = nullptr;
    char* host = nullptr;
    // Both parts are allocated by libcurl. If the scheme was read but the host was not, the scheme
    // is freed here, and `curl_free` accepts the null host.
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        curl_free(scheme);
        return fail("not an absolute url: \"" + url + "\"");
    }
    // The strings are copied into the pair before the libcurl buffers are freed.
    std::pair<std::string, std::string> parts{scheme, host};
    curl_free(scheme);
    curl_free(host);
    return parts;
}

// Returns an empty handle when `curl_easy_init` fails, and callers test for that. `error_buffer`
// must stay alive for as long as the handle performs, because libcurl writes into it during the
// transfer.
CurlHandle new_request(const std::string& url, const HttpOptions& options, char* error_buffer) {
    curl_ready();
    CurlHandle handle(curl_easy_init());
    if (!handle) {
        return handle;
    }
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    // An HTTP status of 400 or above makes the transfer fail, so an error page is never written
    // into the file or the manifest text.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    // Timeouts are kept from using signals, which libcurl needs when requests run off the main
    // thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // A redirect may not step down from https, nor leave for another scheme.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, options.allow_loopback_http ? "http,https" : "https");
    // Only these schemes are allowed for the first request as well; http is allowed only when
    // loopback http is enabled.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, options.allow_loopback_http ? "http,https" : "https");
    // The connect phase gets at most 30 s even when `timeout_ms` is larger. For example, 120000 is
    // cut to 30000.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::min(options.timeout_ms, 30000L));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "norvale-desktop-updater");
    return handle;
}

// Prefers libcurl's detailed message in the error buffer and falls back to the generic text for
// the code when the buffer stayed empty.
std::string curl_failure(CURLcode code, const char* buffer) {
    return buffer[0] != '\0' ? std::string(buffer) : std::string(curl_easy_strerror(code));
}

// State shared between `download_verified` and `write_download`. The callback fills `refused`,
// `write_errno` and `received`, and after the transfer the caller reads them to tell apart the
// causes behind one `CURLE_WRITE_ERROR`.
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

// Returning anything other than `length` makes libcurl abort with `CURLE_WRITE_ERROR`. Each
// refusal below returns 0 and leaves its reason in the sink.
size_t write_download(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<DownloadSink*>(user);
    const size_t length = size * count;
    // Cancellation is checked once per chunk, so it takes effect when the next data arrives.
    if (sink->observer->cancelled != nullptr && sink->observer->cancelled->load()) {
        return 0;
    }
    // The announced length is known only after the headers arrive, so it is checked on the first
    // chunk. A length of -1 (not announced) or 0 skips both checks.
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
            // The second free-space check, now with the real size: for a 100 MiB package and a 200
            // MiB reserve, 300 MiB must be free.
            if (auto room = check_free_space(sink->folder, announced + sink->options->reserve_bytes); !room) {
                sink->refused = "download failed: " + room.error();
                return 0;
            }
        }
        if (sink->observer->started) {
            sink->observer->started(total > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(total))
                                              : std::nullopt);
        }
    }
    // A length that was not announced, or a host that sends more than it announced.
    if (length > sink->options->max_download_bytes - sink->received) {
        sink->refused = "download failed: " + sink->url + " sent more than the " +
                        mebibytes(sink->options->max_download_bytes) + " an update may be";
        return 0;
    }
    // The count grows before the write, so a write failure below still leaves the chunk counted.
    sink->received += length;
    size_t written = 0;
    while (written < length) {
        // `write` may write only part of the chunk, so the loop resumes at the unwritten tail, and
        // a call interrupted by a signal is retried.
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
    // The verifier sees only bytes that were fully written, in arrival order.
    sink->verifier->update(reinterpret_cast<const std::uint8_t*>(data), length);
    if (sink->observer->progress) {
        sink->observer->progress(length);
    }
    return length;
}

// Example: with 1,048,000 bytes held, a 1000-byte chunk makes 1,049,000, which is over the cap, so
// 0 is returned and `fetch_text` reports the size.
size_t write_text(char* data, size_t size, size_t count, void* user) {
    auto* text = static_cast<std::string*>(user);
    const size_t length = size * count;
    if (text->size() + length > max_manifest_bytes) {
        return 0;
    }
    text->append(data, length);
    return length;
}

}  // namespace

// `needed` is compared with the space left to unprivileged users, not with the total free space.
result<void> check_free_space(const fs::path& folder, std::uint64_t needed) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) {
        return fail("cannot read the free space of " + folder.string() + ": " + errno_text(errno));
    }
    // Free blocks times the fragment size, for example 1000 blocks of 4096 bytes give 4,096,000
    // bytes.
    const std::uint64_t available = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    if (available < needed) {
        return fail("not enough free space in " + folder.string() + ": " + mebibytes(needed) + " needed, " +
                    mebibytes(available) + " free");
    }
    return success();
}

result<void> check_update_url(const std::string& url, bool allow_loopback_http) {
    auto parts = scheme_and_host(url);
    if (!parts) {
        return fail("update url refused: " + parts.error());
    }
    const auto& [scheme, host] = *parts;
    // Any https host passes; plain http passes only for a loopback host with the flag set, and
    // every other scheme fails.
    if (scheme == "https") {
        return success();
    }
    if (scheme == "http" && allow_loopback_http && is_loopback_host(host)) {
        return success();
    }
    return fail("update url refused: \"" + url + "\" is not https");
}

result<std::string> fetch_text(const std::string& url, const HttpOptions& options) {
    // The address is screened before any handle exists, so a refused URL never opens a connection.
    if (auto allowed = check_update_url(url, options.allow_loopback_http); !allowed) {
        return fail(allowed.error());
    }
    std::array<char, CURL_ERROR_SIZE> error{};
    auto handle = new_request(url, options, error.data());
    if (!handle) {
        return fail("update check failed: cannot start a request");
    }
    std::string text;
    // This timeout covers the whole transfer, unlike the connect-only limit set in `new_request`.
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, options.timeout_ms);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, write_text);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &text);
    const CURLcode code = curl_easy_perform(handle.get());
    if (code != CURLE_OK) {
        // A `CURLE_WRITE_ERROR` here is taken as `write_text` refusing the size, hence the fixed 1
        // MiB message.
        if (code == CURLE_WRITE_ERROR) {
            return fail("update check failed: " + url + " answered more than 1 MiB");
        }
        return fail("update check failed: " + url + ": " + curl_failure(code, error.data()));
    }
    return text;
}

result<void> download_verified(const std::string& url, const fs::path& file, Verifier& verifier,
                               const DownloadObserver& observer, const HttpOptions& options) {
    if (auto allowed = check_update_url(url, options.allow_loopback_http); !allowed) {
        return fail(allowed.error());
    }
    // The length is not known yet, so only the reserve is checked up front; `write_download`
    // checks again with the announced size.
    if (auto room = check_free_space(file.parent_path(), options.reserve_bytes); !room) {
        return fail("download failed: " + room.error());
    }
    // `O_EXCL` makes the open fail if `file` already exists, so an existing file is never
    // overwritten. The file is readable by its owner only.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail("download failed: " + file.string() + ": " + errno_text(errno));
    }
    // Every failure while the descriptor is still open goes through here: it closes the
    // descriptor, then removes the partial file and ignores any removal error.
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
    curl_easy_setopt(handle.get(), CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::uint64_t>(options.max_download_bytes, INT64_MAX)));
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, write_download);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
    // A stalled transfer ends after a minute below 1 byte/s instead of hanging the dialog.
    curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Below 1 byte/s for 60 s in a row, the transfer is aborted.
    curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    const CURLcode code = curl_easy_perform(handle.get());
    if (code != CURLE_OK) {
        // The checks run in this order because a cancellation, a refusal and a write error all
        // surface as the same libcurl code; the sink fields tell them apart.
        if (observer.cancelled != nullptr && observer.cancelled->load()) {
            return discard("download cancelled");
        }
        if (!sink.refused.empty()) {
            return discard(sink.refused);
        }
        if (sink.write_errno != 0) {
            return discard("download failed: " + file.string() + ": " + errno_text(sink.write_errno));
        }
        // Raised by libcurl's own `CURLOPT_MAXFILESIZE_LARGE` check. Its message has the same form
        // as the callback's announced-size refusal.
        if (code == CURLE_FILESIZE_EXCEEDED) {
            return discard("download failed: " + url + " is more than the " + mebibytes(options.max_download_bytes) +
                           " an update may be");
        }
        return discard("download failed: " + url + ": " + curl_failure(code, error.data()));
    }
    // Flushes the data to disk before the file is reported as good.
    if (::fsync(fd) != 0) {
        return discard("download failed: " + file.string() + ": " + errno_text(errno));
    }
    // The descriptor is already gone here, so `discard` (which closes again) is not used and only
    // the file is removed.
    if (::close(fd) != 0) {
        std::error_code ec;
        fs::remove(file, ec);
        return fail("download failed: " + file.string() + ": " + errno_text(errno));
    }
    // The signature is judged only after all bytes have passed through `update`. A file that fails
    // it is removed, even though it was written whole.
    if (auto verified = verifier.finish(); !verified) {
        std::error_code ec;
        fs::remove(file, ec);
        return fail(verified.error());
    }
    return success();
}

}  // namespace norvale::updater
