// Data-URL decoding: never crashes, and whatever it accepts is canonical, so
// encoding the bytes again gives back exactly the payload it was given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "share/share_image.hpp"

namespace {

// Standard base64 with "=" padding. For example, the single byte 0x4D gives v = 0x4D0000, which
// maps to indices 19 and 16, that is "TQ", followed by "==".
std::string encode_base64(const std::vector<std::uint8_t>& bytes) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // The loop stops with zero, one or two bytes left over; these are padded below.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16U) | (std::uint32_t{bytes[i + 1]} << 8U) | bytes[i + 2];
        out += alphabet[(v >> 18U) & 63U];
        out += alphabet[(v >> 12U) & 63U];
        out += alphabet[(v >> 6U) & 63U];
        out += alphabet[v & 63U];
    }
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = std::uint32_t{bytes[i]} << 16U;
        out += alphabet[(v >> 18U) & 63U];
        out += alphabet[(v >> 12U) & 63U];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16U) | (std::uint32_t{bytes[i + 1]} << 8U);
        out += alphabet[(v >> 18U) & 63U];
        out += alphabet[(v >> 12U) & 63U];
        out += alphabet[(v >> 6U) & 63U];
        out += '=';
    }
    return out;
}

// Covers the same six characters as isspace in the C locale, without depending on the current
// locale.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto decoded = norvale::png_bytes_from_data_url(input);
    if (!decoded) {
        const std::string& error = decoded.error();
        // Any failure text that starts with neither of these prefixes breaks the decoder's
        // contract.
        if (error.rfind("invalid png data url", 0) != 0 && error.rfind("decode png failed: ", 0) != 0) {
            std::abort();  // a failure text outside the contract
        }
        return 0;
    }
    // Everything after the first comma counts as the payload.
    std::string_view payload = input.substr(input.find(',') + 1);
    // Only leading and trailing whitespace is trimmed, so an accepted payload with interior
    // whitespace or non-canonical padding fails the comparison below.
    while (!payload.empty() && is_space(payload.front())) {
        payload.remove_prefix(1);
    }
    while (!payload.empty() && is_space(payload.back())) {
        payload.remove_suffix(1);
    }
    // An accepted empty payload also aborts, since a successful decode must have had text to
    // encode.
    if (payload.empty() || encode_base64(*decoded) != payload) {
        std::abort();
    }
    return 0;
}
