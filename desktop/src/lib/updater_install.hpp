#pragma once
// Fetching, checking and swapping in an update package. The installed tree is
// one folder (the executable's); a package is unpacked into a new folder
// beside it and exchanged with it in one rename, so that every failure before
// that rename leaves the old tree as it was.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "result.hpp"
#include "updater.hpp"

namespace norvale::updater {

// Written by the install rules into the installed folder: a build tree has
// none, and is never replaced by an update.
inline constexpr const char* install_marker = ".norvale-install";

// The folder an update replaces, when this build may replace it: it carries
// the install marker and its parent is writable by this user. The failure
// says why an update cannot be installed here.
result<std::filesystem::path> installable_folder(const std::filesystem::path& executable);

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

// The bytes of the regular files under `folder` (what an unpacked tree of
// the same build needs).
std::uint64_t tree_size(const std::filesystem::path& folder);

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

// Unpacks the package into a new folder `staging` (which must not exist),
// refusing entries that would land outside it and files that add up to more
// than `max_unpacked_bytes` (sizes as declared, so a sparse entry counts
// whole). `staging` is removed again on any failure.
result<void> unpack_package(const std::filesystem::path& package, const std::filesystem::path& staging,
                            std::uint64_t max_unpacked_bytes = max_package_bytes);

// A new, unused name beside `installed` for a package or a staging folder.
std::filesystem::path sibling_path(const std::filesystem::path& installed, const char* kind);

// Removes what an update that was cut off (the process killed, the power
// lost) left beside `installed`: its downloads and staging folders.
void remove_leftovers(const std::filesystem::path& installed);

// Exchanges `staging` (a complete new tree holding `executable_name`) with
// `installed` in one rename and removes the old tree.
result<void> swap_in(const std::filesystem::path& staging, const std::filesystem::path& installed,
                     const std::string& executable_name);

}  // namespace norvale::updater
