#pragma once
// The persistent device id: a random UUID kept in `device-id.txt` in the
// application's configuration directory, created on first use.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace norvale {

inline constexpr std::string_view device_id_file_name = "device-id.txt";

// A new random (version 4) UUID in canonical lower-case form, 36 characters.
std::string new_device_id();

// Reads the id from `<config_dir>/device-id.txt`, trimmed of white space; a
// missing, unreadable, non-UTF-8 or blank file gets a new id, written
// atomically. Calls are serialised within the process, so concurrent first
// calls all answer the one id that ends up in the file. `config_dir` carries
// the directory or the reason it could not be resolved. Failures: "resolve
// app_config_dir failed: ", "create app_config_dir failed: " or "write
// device-id failed: ", each followed by the error.
result<std::string> read_or_create_device_id(const result<std::filesystem::path>& config_dir);

// UTF-8 well-formedness (no overlong forms, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Trims Unicode white space (the White_Space property) at both ends of
// well-formed UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace norvale
