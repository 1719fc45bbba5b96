/*
 * Serves the embedded web assets from a table of Brotli-compressed entries sorted by path.
 * serve_asset looks up the request path, trying the path itself, then with ".html", then with
 * "/index.html", and finally falls back to "/index.html". It then decompresses the entry in 64 KiB
 * chunks and attaches a content type chosen from the extension of the path actually served. Lookup
 * and decode failures both come back as error text naming the path.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace norvale {

const AssetEntry* find_asset(std::span<const AssetEntry> table, std::string_view path) {
    // The binary search needs the table sorted by path in std::string_view order; in an unsorted
    // table present entries could be missed.
    const auto it = std::lower_bound(table.begin(), table.end(), path,
                                     [](const AssetEntry& e, std::string_view p) { return e.path < p; });
    // lower_bound returns the first entry not less than the path, so an equality test still has to
    // tell a hit from the next larger path.
    if (it == table.end() || it->path != path) {
        return nullptr;
    }
    return &*it;
}

const AssetEntry* lookup_asset(std::span<const AssetEntry> table, std::string_view request_path) {
    // An empty request path is served as "/index.html".
    const std::string path = request_path.empty() ? std::string("/index.html") : std::string(request_path);
    // For "/about" the candidates are "/about", "/about.html" and "/about/index.html", and the
    // first one present wins.
    for (const std::string& candidate : {path, path + ".html", path + "/index.html"}) {
        if (const AssetEntry* hit = find_asset(table, candidate)) {
            return hit;
        }
    }
    // Any unknown path falls back to "/index.html"; nullptr comes back only when that entry is
    // missing too.
    return find_asset(table, "/index.html");
}

std::string_view content_type_for(std::string_view key) {
    // The 17 in the type equals the number of pairs listed; an unused pair would keep an empty
    // suffix, which never matches because ext always starts with a dot.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        // Not in the UI's build today, but a build that adds them must still
        // be served with a type the web view accepts.
        {".ico", "image/x-icon"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".txt", "text/plain; charset=utf-8"},
        {".wasm", "application/wasm"},
    }};
    // The extension comes from the last path segment, so "/a.b/file" has none and gets
    // application/octet-stream. Comparison is case-sensitive, so ".PNG" also falls through.
    const auto slash = key.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        // ext starts at the last dot and includes it: "/x/app.min.js" gives ".js".
        const std::string_view ext = name.substr(dot);
        for (const auto& [suffix, type] : types) {
            if (ext == suffix) {
                return type;
            }
        }
    }
    return "application/octet-stream";
}

result<std::vector<std::uint8_t>> decompress_asset(const AssetEntry& entry) {
    // From here on the decoder must be destroyed on every path, which is why a decode error is
    // stored first and returned only after cleanup.
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (decoder == nullptr) {
        return fail("brotli decoder allocation failed for " + std::string(entry.path));
    }
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 64 * 1024> chunk{};
    std::size_t available_in = entry.data.size();
    const std::uint8_t* next_in = entry.data.data();
    BrotliDecoderResult status = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    // Each call fills at most one 64 KiB chunk; while Brotli reports it needs more output, the
    // chunk is drained and the call repeated, and the loop ends on success, on error or when input
    // runs out.
    while (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::size_t available_out = chunk.size();
        std::uint8_t* next_out = chunk.data();
        status = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
        // next_out has advanced past the bytes just written, so this range is exactly this call's
        // output, which may be empty.
        out.insert(out.end(), chunk.data(), next_out);
    }
    std::string error;
    // A truncated stream ends with a request for more input, which is not success and so fails
    // here; input left over after the end of the stream fails too.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) {
        error = "brotli decode failed for " + std::string(entry.path) + ": " +
                BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder));
    }
    BrotliDecoderDestroyInstance(decoder);
    if (!error.empty()) {
        return fail(error);
    }
    return out;
}

result<ServedAsset> serve_asset(std::span<const AssetEntry> table, std::string_view request_path) {
    const AssetEntry* entry = lookup_asset(table, request_path);
    if (entry == nullptr) {
        // lookup_asset only returns nullptr when "/index.html" is also missing.
        return fail("no asset for " + std::string(request_path) + " and no /index.html");
    }
    auto body = decompress_asset(*entry);
    if (!body) {
        return fail(body.error());
    }
    // The path and content type come from the entry actually served, so "/about" answered by
    // "/about.html" is sent as text/html.
    return ServedAsset{std::string(entry->path), content_type_for(entry->path), std::move(body.value())};
}

}  // namespace norvale
