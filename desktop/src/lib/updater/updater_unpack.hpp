#pragma once
// Unpacking an update package into a new folder: only entries that stay
// inside it (updater_paths.hpp), and no more than a package may hold.

#include <cstdint>
#include <filesystem>

#include "support/result.hpp"
#include "updater/updater_download.hpp"

namespace norvale::updater {

// Unpacks the package into a new folder `staging` (which must not exist),
// refusing entries that would land outside it and files that add up to more
// than `max_unpacked_bytes` (sizes as declared, so a sparse entry counts
// whole). `staging` is removed again on any failure.
result<void> unpack_package(const std::filesystem::path& package, const std::filesystem::path& staging,
                            std::uint64_t max_unpacked_bytes = max_package_bytes);

}  // namespace norvale::updater
