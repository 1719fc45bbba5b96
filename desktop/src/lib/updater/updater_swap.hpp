#pragma once
// The installed tree and its replacement. The tree is one folder (the
// executable's); a package is unpacked into a new folder beside it and
// exchanged with it in one rename, so that every failure before that rename
// leaves the old tree as it was.

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/result.hpp"

namespace norvale::updater {

// Written by the install rules into the installed folder: a build tree has
// none, and is never replaced by an update.
inline constexpr const char* install_marker = ".norvale-install";

// The folder an update replaces, when this build may replace it: it carries
// the install marker and its parent is writable by this user. The failure
// says why an update cannot be installed here.
result<std::filesystem::path> installable_folder(const std::filesystem::path& executable);

// The bytes of the regular files under `folder` (what an unpacked tree of
// the same build needs).
std::uint64_t tree_size(const std::filesystem::path& folder);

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
