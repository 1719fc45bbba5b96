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

struct HttpOptions {
    long timeout_ms = 30000;
    bool allow_loopback_http = false;
};

// GET of a small text (the manifest), at most 1 MiB.
result<std::string> fetch_text(const std::string& url, const HttpOptions& options);

struct DownloadObserver {
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    std::function<void(std::uint64_t chunk_length)> progress;
    const std::atomic<bool>* cancelled = nullptr;
};

// Downloads `url` into `file` (created, never replaced) while feeding the
// signature check; the file is removed on any failure, and a package whose
// signature does not hold is a failure.
result<void> download_verified(const std::string& url, const std::filesystem::path& file, Verifier& verifier,
                               const DownloadObserver& observer, const HttpOptions& options);

// Unpacks the package into a new folder `staging` (which must not exist),
// refusing entries that would land outside it. `staging` is removed again on
// any failure.
result<void> unpack_package(const std::filesystem::path& package, const std::filesystem::path& staging);

// A new, unused name beside `installed` for a package or a staging folder.
std::filesystem::path sibling_path(const std::filesystem::path& installed, const char* kind);

// Exchanges `staging` (a complete new tree holding `executable_name`) with
// `installed` in one rename and removes the old tree.
result<void> swap_in(const std::filesystem::path& staging, const std::filesystem::path& installed,
                     const std::string& executable_name);

}  // namespace norvale::updater
