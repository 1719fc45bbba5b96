/*
 * Turns a data URL from the page into the bytes of its Base64 payload using a strict decoder.
 * png_bytes_from_data_url limits the length, splits at the first comma, trims white space from
 * both ends and passes the payload to decode_base64_standard, adding a prefix to its error. The
 * decoder first checks every symbol and then the length, decodes in a second pass through a 6-bit
 * accumulator, and finally refuses non-zero leftover bits, so each accepted text is the only
 * encoding of its bytes. A table built at compile time maps each byte to its 6-bit value or to -1.
 */
#include "share/share_image.hpp"

#include <array>
#include <cstdio>

namespace norvale {

namespace {

// Own decoder rather than a library's: the lenient decoders at hand accept
// missing padding, embedded line breaks or non-zero trailing bits, and none
// describes where the input went wrong.
constexpr std::array<std::int8_t, 256> make_decode_table() {
    // Every byte starts as -1, so anything outside the alphabet, "=" included, fails a single
    // lookup.
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) {
        entry = -1;
    }
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr auto decode_table = make_decode_table();

// Printable non-space ASCII is also shown as the character, as in "0x2d ('-')"; space, newline and
// other bytes appear only in hex, so a message never carries raw control bytes.
std::string describe_byte(unsigned char c) {
    std::array<char, 32> buffer{};
    if (c >= 0x21 && c < 0x7f) {
        std::snprintf(buffer.data(), buffer.size(), "0x%02x ('%c')", c, c);
    } else {
        std::snprintf(buffer.data(), buffer.size(), "0x%02x", c);
    }
    return buffer.data();
}

// The six characters are listed directly, so the result does not depend on the locale as
// std::isspace would.
bool is_trim_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

result<std::vector<std::uint8_t>> decode_base64_standard(std::string_view text) {
    // Padding may only be the last one or two symbols of the text.
    std::size_t padding = 0;
    // Only trailing "=" counts as padding, and at most two: for "Z===" padding is 2, so the "=" at
    // offset 1 is reported as invalid padding.
    if (!text.empty() && text.back() == '=') {
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    }
    const std::size_t symbols = text.size() - padding;
    // Symbols are checked before the length, so "Zm9 v" reports its space at offset 3 although its
    // length 5 is also wrong; the padding positions are skipped because they already hold "=".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i >= symbols) {
            continue;
        }
        if (c == '=') {
            return fail("invalid padding at offset " + std::to_string(i));
        }
        if (decode_table[c] < 0) {
            return fail("invalid byte " + describe_byte(c) + " at offset " + std::to_string(i));
        }
    }
    // The length includes the padding: "Zg=" (3) fails here, "Zg==" (4) passes.
    if (text.size() % 4 != 0) {
        return fail("invalid length " + std::to_string(text.size()) +
                    ": standard Base64 comes in groups of 4 symbols, padded with \"=\"");
    }
    std::vector<std::uint8_t> out;
    // Each group of 4 symbols gives 3 bytes; the +2 covers a final group of 2 or 3 symbols.
    out.reserve(symbols / 4 * 3 + 2);
    std::uint32_t acc = 0;
    std::size_t bits = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        // acc is unsigned, so bits shifted past 32 are dropped with defined behaviour; only the
        // newest pending bits are ever read.
        acc = (acc << 6U) | static_cast<std::uint32_t>(decode_table[static_cast<unsigned char>(text[i])]);
        bits += 6;
        // After 2 symbols 12 bits are pending, so one byte is emitted and 4 bits remain; after 4
        // symbols all 24 bits have gone into 3 bytes and none remain.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xffU));
        }
    }
    // Leftover bits belong to no byte; a canonical encoder writes them as 0,
    // so anything else means two texts would decode to the same bytes.
    if (bits > 0 && (acc & ((1U << bits) - 1U)) != 0) {
        // Two symbols before the padding leave 4 unused bits and three leave 2; "Zg==" decodes to
        // "f", while "Zh==" sets some of those bits and is refused.
        return fail("non-canonical last symbol " + describe_byte(static_cast<unsigned char>(text[symbols - 1])) +
                    " at offset " + std::to_string(symbols - 1) + ": its unused bits are not zero");
    }
    return out;
}

result<std::vector<std::uint8_t>> png_bytes_from_data_url(std::string_view data_url) {
    // The size test runs before any scan or allocation, so it bounds all later work; a URL of
    // exactly the limit still passes.
    if (data_url.size() > max_share_data_url_length) {
        return fail("invalid png data url: " + std::to_string(data_url.size()) + " characters exceed the limit of " +
                    std::to_string(max_share_data_url_length));
    }
    // The text before the first comma is ignored; a later comma stays in the payload and then
    // fails in the decoder.
    const auto comma = data_url.find(',');
    if (comma == std::string_view::npos) {
        return fail("invalid png data url");
    }
    std::string_view payload = data_url.substr(comma + 1);
    // Only the ends are trimmed; white space inside the payload reaches the decoder and is refused
    // there.
    while (!payload.empty() && is_trim_space(payload.front())) {
        payload.remove_prefix(1);
    }
    while (!payload.empty() && is_trim_space(payload.back())) {
        payload.remove_suffix(1);
    }
    // An empty payload fails here, although the decoder alone would accept "" as zero bytes.
    if (payload.empty()) {
        return fail("invalid png data url");
    }
    auto bytes = decode_base64_standard(payload);
    if (!bytes) {
        return fail("decode png failed: " + bytes.error());
    }
    return bytes;
}

}  // namespace norvale
