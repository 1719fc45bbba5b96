/*
 * Keeps a device id in a text file under the configuration directory. read_or_create_device_id
 * creates the directory and reads at most 64 KiB of the file. It accepts the text only if it is
 * well-formed UTF-8 that is not blank once Unicode white space is trimmed; otherwise it generates
 * a version-4 UUID and writes it atomically. A process-wide mutex serialises the whole
 * read-or-create step. The UTF-8 helpers share decode_at, which does not check its input and so is
 * given only text that is already valid.
 */
#include "store/device_id.hpp"

#include <array>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>

#include "support/atomic_file.hpp"

namespace norvale {

namespace {

// A hand-edited file can hold anything; an id is 36 characters, so a file
// this large is not an id and is replaced like an unreadable one.
constexpr std::size_t max_device_id_file_size = std::size_t{64} * 1024;

// A function-local static, so the mutex is constructed on first use whatever the static
// initialisation order.
std::mutex& device_id_mutex() {
    static std::mutex m;
    return m;
}

// The White_Space code points; the first range is tab through carriage return.
bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0d) || cp == 0x20 || cp == 0x85 || cp == 0xa0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 || cp == 0x2029 || cp == 0x202f || cp == 0x205f ||
           cp == 0x3000;
}

// Decodes the code point starting at `pos` of valid UTF-8; returns its length.
std::size_t decode_at(std::string_view s, std::size_t pos, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // The length comes from the lead byte alone and continuation bytes are not checked: for
    // example, a lead byte of 0xe2 gives 3 bytes and keeps its low 4 bits.
    std::size_t len = b0 >= 0xf0 ? 4 : b0 >= 0xe0 ? 3 : 2;
    cp = b0 & (len == 2 ? 0x1fU : len == 3 ? 0x0fU : 0x07U);
    for (std::size_t i = 1; i < len; ++i) {
        cp = (cp << 6U) | (static_cast<unsigned char>(s[pos + i]) & 0x3fU);
    }
    return len;
}

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // One byte more than the limit is requested, so a count above the limit shows the file is too
    // large without reading all of it.
    std::string content(max_device_id_file_size + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    // Only bad() means failure: a short file sets eof and fail, which is the normal case here.
    if (in.bad()) {
        return std::nullopt;
    }
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (content.size() > max_device_id_file_size) {
        return std::nullopt;
    }
    return content;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        // The lead byte must be 110xxxxx, 1110xxxx or 11110xxx; a stray continuation byte or a
        // byte of 0xf8 and above is rejected.
        if ((b0 & 0xe0U) == 0xc0) {
            len = 2;
            min = 0x80;
        } else if ((b0 & 0xf0U) == 0xe0) {
            len = 3;
            min = 0x800;
        } else if ((b0 & 0xf8U) == 0xf0) {
            len = 4;
            min = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text.
        if (i + len > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0U) != 0x80) {
                return false;
            }
        }
        char32_t cp = 0;
        decode_at(s, i, cp);
        // The per-length minimum rejects overlong forms, such as a two-byte form of a value below
        // 0x80; values past U+10FFFF and UTF-16 surrogates are rejected too.
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string_view trim_unicode_space(std::string_view s) {
    while (!s.empty()) {
        char32_t cp = 0;
        const std::size_t len = decode_at(s, 0, cp);
        if (!is_white_space(cp)) {
            break;
        }
        s.remove_prefix(len);
    }
    while (!s.empty()) {
        // Step back to the first byte of the last code point.
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xc0U) == 0x80) {
            --start;
        }
        char32_t cp = 0;
        decode_at(s, start, cp);
        if (!is_white_space(cp)) {
            break;
        }
        // Removes the whole last code point, which may be up to 4 bytes.
        s.remove_suffix(s.size() - start);
    }
    return s;
}

std::string new_device_id() {
    std::array<std::uint8_t, 16> bytes{};
    std::random_device rd;
    // Four 32-bit draws fill the 16 bytes, with the low byte of each word first.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = rd();
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8U * k));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0fU) | 0x40U);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3fU) | 0x80U);  // RFC 9562 variant
    constexpr std::string_view hex = "0123456789abcdef";
    std::string id;
    id.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping: 32 hex digits plus 4
        // dashes make 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            id.push_back('-');
        }
        id.push_back(hex[bytes[i] >> 4U]);
        id.push_back(hex[bytes[i] & 0x0fU]);
    }
    return id;
}

result<std::string> read_or_create_device_id(const result<std::filesystem::path>& config_dir) {
    if (!config_dir) {
        return fail("resolve app_config_dir failed: " + config_dir.error());
    }
    const std::filesystem::path& dir = *config_dir;
    // Without this lock two first calls could each write their own id and
    // answer different ids, one of which the file then no longer holds.
    const std::lock_guard lock(device_id_mutex());

    std::error_code ec;
    // Succeeds when the directory already exists.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return fail("create app_config_dir failed: " + dir.string() + ": " + ec.message());
    }
    const auto path = dir / device_id_file_name;
    // A read failure, an oversized file or invalid UTF-8 is not an error here; it falls through to
    // making a new id.
    if (auto content = read_small_file(path); content && is_valid_utf8(*content)) {
        const auto trimmed = trim_unicode_space(*content);
        if (!trimmed.empty()) {
            // The trimmed text is returned and the file is left as written.
            return std::string(trimmed);
        }
    }
    std::string id = new_device_id();
    // The file then holds exactly the id, with no trailing newline.
    if (auto written = write_file_atomically(path, id); !written) {
        return fail("write device-id failed: " + written.error());
    }
    return id;
}

}  // namespace norvale
