#pragma once
// The UI's build output compiled into the executable: a read-only table of
// Brotli-compressed files keyed by their absolute URL path, served from
// memory; nothing is read from disk at run time.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace norvale {

struct AssetEntry {
    std::string_view path;                // "/index.html", "/assets/index-XXXX.js", ...
    std::span<const unsigned char> data;  // Brotli (RFC 7932)
};

// The table generated at build time from the UI build; sorted by path.
std::span<const AssetEntry> embedded_asset_table();

// The entry for `path` in a path-sorted table, or nullptr.
const AssetEntry* find_asset(std::span<const AssetEntry> table, std::string_view path);

// The served entry for a request path: the path itself, the path + ".html",
// the path + "/index.html", then "/index.html". An empty path means
// "/index.html". nullptr only when the table has no "/index.html" either.
const AssetEntry* lookup_asset(std::span<const AssetEntry> table, std::string_view request_path);

// Content type from the served key's extension.
std::string_view content_type_for(std::string_view key);

result<std::vector<std::uint8_t>> decompress_asset(const AssetEntry& entry);

struct ServedAsset {
    std::string key;
    std::string_view content_type;
    std::vector<std::uint8_t> body;
};

result<ServedAsset> serve_asset(std::span<const AssetEntry> table, std::string_view request_path);

}  // namespace norvale
