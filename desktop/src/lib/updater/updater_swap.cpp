/*
 * Decides whether the running build may be replaced, sums the size of a tree, names and clears
 * hidden folders beside the installed one, and swaps a staged tree in. installable_folder gates an
 * update. sibling_path builds ".<folder>.<kind>-<random>" names, and remove_leftovers later
 * recognises the "new" and "download" kinds by that prefix. swap_in makes the change with a single
 * renameat2 exchange, so the installed path is never half replaced.
 */
#include "updater/updater_swap.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>

#include "updater/updater_text.hpp"

namespace norvale::updater {

namespace fs = std::filesystem;
using detail::errno_text;

namespace {

// Makes two random_device draws, each printed as at least eight hex digits. snprintf stops at 16
// characters plus the NUL that the array holds.
std::string random_suffix() {
    std::random_device device;
    std::array<char, 17> hex{};
    std::snprintf(hex.data(), hex.size(), "%08x%08x", device(), device());
    return hex.data();
}

}  // namespace

result<fs::path> installable_folder(const fs::path& executable) {
    const fs::path folder = executable.parent_path();
    std::error_code ec;
    // An error while checking counts as no marker. A build tree is therefore refused for lacking
    // the marker before writability is ever checked.
    if (!fs::exists(folder / install_marker, ec)) {
        return fail("cannot install updates: " + folder.string() + " is not an installed build");
    }
    const fs::path parent = folder.parent_path();
    // Renaming needs write and search access to the containing folder, and both folders are
    // checked. Either failure gives the same message, which names the parent.
    if (::access(parent.c_str(), W_OK | X_OK) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        return fail("cannot install updates: " + parent.string() + " is not writable");
    }
    return folder;
}

std::uint64_t tree_size(const fs::path& folder) {
    std::uint64_t total = 0;
    std::error_code ec;
    // Iteration stops at the first directory error and returns what has been summed so far.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code size_ec;
        // is_regular_file follows links, so the is_symlink test keeps links to files from being
        // counted. A file whose size cannot be read adds 0.
        if (it->is_regular_file(size_ec) && !it->is_symlink(size_ec)) {
            const auto size = it->file_size(size_ec);
            total += size_ec ? 0 : size;
        }
    }
    return total;
}

result<void> swap_in(const fs::path& staging, const fs::path& installed, const std::string& executable_name) {
    std::error_code ec;
    // symlink_status refuses a symlink that carries the executable's name instead of following it.
    // The access call then requires the execute bit.
    const auto status = fs::symlink_status(staging / executable_name, ec);
    if (ec || !fs::is_regular_file(status) || ::access((staging / executable_name).c_str(), X_OK) != 0) {
        return fail("install failed: the package holds no executable " + executable_name);
    }
    // The marker travels with the new tree, so that it can be updated in turn.
    if (!fs::exists(staging / install_marker, ec)) {
        // Creates an empty marker file when the package did not bring one.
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
    // For "/opt/norvale-desktop" the prefix is ".norvale-desktop.", so ".norvale-desktop.new-…"
    // and ".norvale-desktop.download-…" are removed. Other names, and any failures, are left
    // alone.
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
    // For example, kind "new" gives "<parent>/.norvale-desktop.new-" followed by 16 hex digits, a
    // hidden folder in the same parent as the installed one.
    return installed.parent_path() / ("." + installed.filename().string() + "." + kind + "-" + random_suffix());
}

}  // namespace norvale::updater
