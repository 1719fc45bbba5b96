#pragma once
// Fetching the manifest and the package from the update host: https only
// (plain http on loopback in test builds), within a size cap and the free
// space of the disk, the package checked against its signature as it arrives.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/result.hpp"
#include "updater/updater_signature.hpp"

namespace norvale::updater {

// The update origin as configured; refuses plain http unless it is loopback
// and `allow_loopback_http` (development and test builds).
result<void> check_update_url(const std::string& url, bool allow_loopback_http);

// The most an update package may be, downloaded and unpacked alike: the
// shell's folder is a few tens of MiB, and a package far past that is a
// broken or hostile host, not a release.
inline constexpr std::uint64_t max_package_bytes = std::uint64_t{512} << 20;

struct HttpOptions {
    long timeout_ms = 30000;
    bool allow_loopback_http = false;
    std::uint64_t max_download_bytes = max_package_bytes;
    // Free space the download must leave on its file system, for the tree
    // that is unpacked from it next.
    std::uint64_t reserve_bytes = 0;
};

// Fails when the file system of `folder` has less than `needed` bytes free
// for this user.
result<void> check_free_space(const std::filesystem::path& folder, std::uint64_t needed);

// GET of a small text (the manifest), at most 1 MiB.
result<std::string> fetch_text(const std::string& url, const HttpOptions& options);

struct DownloadObserver {
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    std::function<void(std::uint64_t chunk_length)> progress;
    const std::atomic<bool>* cancelled = nullptr;
};

// Downloads `url` into `file` (created, never replaced) while feeding the
// signature check; the file is removed on any failure, and a package whose
// signature does not hold is a failure. The free space for the download and
// `reserve_bytes` is checked first, and again once its length is announced;
// more than `max_download_bytes` is refused, announced or not.
result<void> download_verified(const std::string& url, const std::filesystem::path& file, Verifier& verifier,
                               const DownloadObserver& observer, const HttpOptions& options);

}  // namespace norvale::updater
