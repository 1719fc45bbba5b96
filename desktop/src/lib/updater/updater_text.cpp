/*
 * Small string helpers the updater uses to build its messages: splitting, quoting untrusted text,
 * errno words and MiB sizes.
 */
#include "updater/updater_text.hpp"

#include <cstdio>
#include <cstring>

namespace norvale::updater::detail {

// Always returns at least one part: "" gives {""}, and "a..b" split on '.' gives {"a", "", "b"}.
// The parts are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// The limit counts bytes, so a cut can fall inside a UTF-8 sequence. Bytes of 0x80 and above pass
// through, while quotes and backslashes become \x22 and \x5c so the closing quote stays
// unambiguous.
std::string shown_text(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += text.size() > limit ? "\"…" : "\"";
    return out;
}

std::string errno_text(int error) {
    return std::strerror(error);
}

std::string mebibytes(std::uint64_t bytes) {
    // Rounds up: 0 gives "0 MiB", 1 byte gives "1 MiB", and 1048577 gives "2 MiB".
    return std::to_string((bytes + (std::uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

}  // namespace norvale::updater::detail
