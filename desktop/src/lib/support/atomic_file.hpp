#pragma once
// Whole-file replacement that a crash can never leave half-done: the bytes go
// to a temporary file beside the target, are flushed to the disk, and the
// temporary file is then renamed over the target. Readers see either the old
// file or the new one.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace norvale {

// Who may read the file written.
enum class FileAccess {
    owner_only,  // settings and identity of the application (0600)
    shared,      // a document of the user's: what the file-creation mask allows (0666 & ~umask)
};

// Replaces (or creates) `path` with `bytes`. The failure text names the path
// and the system's error; on failure the target is unchanged and no
// temporary file is left behind.
result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   FileAccess access = FileAccess::owner_only);

// The process's file-creation mask, read without changing it (022 when the
// system does not tell).
unsigned file_creation_mask();

// The system's text for an errno value ("Permission denied").
std::string errno_text(int error_number);

}  // namespace norvale
