/*
 * Unpacks a tar package, gzip or zstd compressed, into a folder that is created fresh.
 * unpack_package makes the folder and removes it again if unpack_into fails. unpack_into streams
 * each entry from a libarchive reader to a disk writer. Before anything is written, an entry's
 * name and link target pass the EntryChecker, regular files are charged against a byte budget, and
 * the paths are rebased under the staging folder. ArchiveReader and ArchiveWriter own the two
 * libarchive handles and free them on every return path.
 */
#include "updater/updater_unpack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "updater/updater_paths.hpp"
#include "updater/updater_text.hpp"

namespace norvale::updater {

namespace fs = std::filesystem;
using detail::errno_text;
using detail::mebibytes;

namespace {

// Copying is deleted so the handle is freed exactly once. a is null when allocation fails, which
// unpack_into checks before using it.
struct ArchiveReader {
    archive* a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
    ArchiveReader() = default;
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
};

// The disk-writer counterpart, with the same ownership and null rule.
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
    // For example, "Write failed" with errno ENOSPC becomes "Write failed: No space left on
    // device". The reason is appended only when the text does not already contain it.
    std::string message = archive_text(a);
    if (const int error = archive_errno(a); error > 0) {
        const std::string reason = errno_text(error);
        if (message.find(reason) == std::string::npos) {
            message += ": " + reason;
        }
    }
    return message;
}

EntryKind kind_of(archive_entry* entry) {
    // A hard-link entry can also report a regular-file type, so the link test comes first.
    // Devices, fifos and the like become other, which the checker judges.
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

result<void> unpack_into(const fs::path& package, const fs::path& staging, std::uint64_t max_unpacked_bytes) {
    ArchiveReader reader;
    ArchiveWriter writer;
    if (reader.a == nullptr || writer.a == nullptr) {
        return fail("unpack failed: out of memory");
    }
    // Only the tar format is enabled, with gzip and zstd filters. Other archive formats fail at
    // open or at the first header.
    archive_read_support_filter_gzip(reader.a);
    archive_read_support_filter_zstd(reader.a);
    archive_read_support_format_tar(reader.a);
    // Our own path checks come first; these refuse writing through links made
    // by earlier entries, in case an archive plays the two against each other.
    archive_write_disk_set_options(writer.a, ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                 ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                 ARCHIVE_EXTRACT_NO_OVERWRITE);
    // Reads the package in 64 KiB blocks.
    if (archive_read_open_filename(reader.a, package.c_str(), 64 * 1024) != ARCHIVE_OK) {
        return fail("unpack failed: " + package.string() + ": " + archive_text(reader.a));
    }
    bool any_file = false;
    // One checker sees every entry, in archive order.
    EntryChecker checker;
    std::uint64_t unpacked_bytes = 0;
    while (true) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.a, &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status != ARCHIVE_OK) {
            return fail("unpack failed: broken archive: " + archive_text(reader.a));
        }
        const char* name = archive_entry_pathname(entry);
        const EntryKind kind = kind_of(entry);
        const char* target = kind == EntryKind::hardlink  ? archive_entry_hardlink(entry)
                             : kind == EntryKind::symlink ? archive_entry_symlink(entry)
                                                          : "";
        // Null names and targets become "", so the checker rather than this loop decides on them.
        auto path = checker.check(name != nullptr ? name : "", kind, target != nullptr ? target : "");
        if (!path) {
            return fail("unpack failed: " + path.error());
        }
        if (kind == EntryKind::file) {
            const la_int64_t declared = archive_entry_size(entry);
            const auto size = declared > 0 ? static_cast<std::uint64_t>(declared) : 0;
            // The subtraction cannot underflow, because unpacked_bytes never exceeds the maximum.
            // For example, with a maximum of 100, 90 already used and a size of 11, 11 > 10 is
            // refused. A negative declared size counts as 0. Files are charged here, before the
            // empty-path skip below, so even skipped files count.
            if (size > max_unpacked_bytes - unpacked_bytes) {
                return fail("unpack failed: " + *path + ": the files add up to more than the " +
                            mebibytes(max_unpacked_bytes) + " an update may unpack to");
            }
            unpacked_bytes += size;
        }
        // An empty checked path means the entry is accepted but nothing is written for it. Its
        // data goes unread and the next header follows.
        if (path->empty()) {
            continue;
        }
        // The disk writer resolves relative names against the current directory, so every path is
        // made to start at staging.
        archive_entry_set_pathname(entry, (staging / *path).c_str());
        if (kind == EntryKind::hardlink) {
            // A hard-link target is checked again, as a file path, and rebased the same way.
            // Otherwise it could point outside staging or resolve against the current directory.
            auto link = checked_entry_path(target, EntryKind::file);
            if (!link) {
                return fail("unpack failed: " + link.error());
            }
            archive_entry_set_hardlink(entry, (staging / *link).c_str());
        }
        if (archive_write_header(writer.a, entry) != ARCHIVE_OK) {
            return fail("unpack failed: " + *path + ": " + archive_failure(writer.a));
        }
        // Each block is written at its own offset, so a sparse entry's holes are not written out.
        // ARCHIVE_EOF ends the entry's data.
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
        // Directories and links alone do not count, so an archive with only folders is refused
        // below.
        any_file = any_file || kind == EntryKind::file;
    }
    // libarchive's disk writer applies deferred directory permissions and times at close, so a
    // failure here still fails the unpack.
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
    // mkdir fails if staging already exists, so nothing is ever unpacked into an old folder, and
    // no existing folder is removed by the cleanup below.
    if (::mkdir(staging.c_str(), 0755) != 0) {
        return fail("unpack failed: " + staging.string() + ": " + errno_text(errno));
    }
    auto unpacked = unpack_into(package, staging, max_unpacked_bytes);
    if (!unpacked) {
        // Removes whatever was partly written, so a failed unpack leaves no folder behind.
        std::error_code ec;
        fs::remove_all(staging, ec);
    }
    return unpacked;
}

}  // namespace norvale::updater
