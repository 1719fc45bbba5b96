#pragma once
// Decoding of the share images the page hands over as data URLs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace norvale {

// The largest data URL accepted. A share card is a few megabytes at most;
// anything far larger is refused before decoding so that one call cannot
// make the shell allocate without bound.
inline constexpr std::size_t max_share_data_url_length = std::size_t{32} * 1024 * 1024;

// Strict RFC 4648 section 4 Base64: standard alphabet, "=" padding required,
// canonical (the unused bits of the last symbol must be zero), nothing else
// allowed anywhere. The failure text is the decoder's description of the
// first fault, with its offset.
result<std::vector<std::uint8_t>> decode_base64_standard(std::string_view text);

// The bytes of a data URL: everything after the first comma, trimmed of
// white space at both ends, decoded as strict standard Base64. The media type
// before the comma is not examined. Failures: "invalid png data url" (no
// comma, empty payload), "decode png
// failed: " followed by the decoder's description. A data URL over the
// limit fails with "invalid png data url: " and its length.
result<std::vector<std::uint8_t>> png_bytes_from_data_url(std::string_view data_url);

}  // namespace norvale
