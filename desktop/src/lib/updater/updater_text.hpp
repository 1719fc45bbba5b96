#pragma once
// What the updater's pieces share to write their messages: untrusted texts
// shown safely, sizes and system errors in words, and splitting a text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvale::updater::detail {

// The parts of `text` between `separator`s, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

// An untrusted text as a message may show it: quoted, control characters
// escaped, cut at `limit` bytes.
std::string shown_text(std::string_view text, std::size_t limit = 80);

// The system's text for an errno value.
std::string errno_text(int error);

// A byte count in whole MiB, rounded up ("2 MiB").
std::string mebibytes(std::uint64_t bytes);

}  // namespace norvale::updater::detail
