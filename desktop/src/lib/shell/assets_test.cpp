/*
 * Tests lookup, decompression and content typing of the embedded asset table, first against a
 * small hand-built table and then against the table compiled into the executable. A fixture
 * compresses known text with the Brotli encoder and keeps those bytes in its own storage. SetUp
 * points AssetEntry views at them, and serve_asset then runs lookup, decompression and typing in
 * one call. The embedded-table tests check the strict ordering the lookup depends on, that every
 * entry decompresses, and which images are included.
 */
#include "shell/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvale {
namespace {

// Compresses at quality 5 with the default window. The buffer starts at the encoder's worst-case
// bound plus 16 bytes of slack and is shrunk to the size the encoder writes back through `size`.
std::vector<unsigned char> brotli(const std::string& text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<unsigned char> out(size);
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// A table shaped like the UI's build: hashed bundles, a nested index, a
// page without extension.
class AssetTable : public ::testing::Test {
protected:
    // Listed in path order so the table built from it is sorted, as the lookup needs.
    // "/about.html" exercises the ".html" step and "/docs/index.html" the "/index.html" step.
    // These bytes must outlive `table`, whose entries only view them.
    std::vector<std::pair<std::string, std::vector<unsigned char>>> storage{
        {"/about.html", brotli("about page")},
        {"/assets/index-TtkX-VwA.js", brotli("console.log(1)")},
        {"/docs/index.html", brotli("docs index")},
        {"/index.html", brotli("<!doctype html>root")},
        {"/textures/paper.webp", brotli("RIFF....WEBP")},
    };
    std::vector<AssetEntry> table;
    // Member initialisers have already filled `storage` when SetUp runs, and `storage` is not
    // resized afterwards, so the spans taken here stay valid for the whole test.
    void SetUp() override {
        for (const auto& [path, data] : storage) {
            table.push_back(AssetEntry{path, data});
        }
    }
    // Returns the chosen key, or an empty string after recording the failure, so a failed serve
    // shows up both as a failure and as a mismatch with the expected key.
    std::string served(std::string_view request) {
        auto asset = serve_asset(table, request);
        EXPECT_TRUE(asset.ok()) << asset.error();
        return asset.ok() ? asset->key : std::string();
    }
};

// "/docs" misses itself and "/docs.html", then hits "/docs/index.html". "/ABOUT" falls through to
// the root index because matching is case-sensitive. Unknown routes and missing bundles also get
// the root index.
TEST_F(AssetTable, LookupOrderPathThenHtmlThenIndexThenRootIndex) {
    struct Case {
        const char* request;
        const char* key;
    };
    for (const Case& c : {Case{"/assets/index-TtkX-VwA.js", "/assets/index-TtkX-VwA.js"}, Case{"", "/index.html"},
                          Case{"/", "/index.html"}, Case{"/about", "/about.html"}, Case{"/docs", "/docs/index.html"},
                          Case{"/app/notifications/42", "/index.html"}, Case{"/assets/missing.js", "/index.html"},
                          Case{"/ABOUT", "/index.html"}}) {
        EXPECT_EQ(served(c.request), c.key) << "request " << c.request;
    }
}

// The content type follows the served key "/about.html", not the extension-less request. An
// unmatched route returns the root page's decompressed bytes.
TEST_F(AssetTable, ServedBytesAreTheDecompressedFile) {
    auto asset = serve_asset(table, "/about");
    ASSERT_TRUE(asset.ok());
    EXPECT_EQ(std::string(asset->body.begin(), asset->body.end()), "about page");
    EXPECT_EQ(asset->content_type, "text/html; charset=utf-8");
    auto route = serve_asset(table, "/app/x");
    ASSERT_TRUE(route.ok());
    EXPECT_EQ(std::string(route->body.begin(), route->body.end()), "<!doctype html>root");
}

// One stream cut to half its length and one run of arbitrary bytes must both fail to decompress.
// Either error must name the entry's path.
TEST_F(AssetTable, CorruptOrTruncatedEntriesFailWithThePath) {
    std::vector<unsigned char> truncated = storage[0].second;
    truncated.resize(truncated.size() / 2);
    const std::vector<unsigned char> garbage{0xff, 0xff, 0xff, 0xff};
    for (const auto& bytes : {truncated, garbage}) {
        auto out = decompress_asset(AssetEntry{"/about.html", bytes});
        ASSERT_FALSE(out.ok());
        EXPECT_NE(out.error().find("/about.html"), std::string::npos) << out.error();
    }
}

// Without "/index.html" there is nothing to fall back to, so a miss yields nullptr and serve
// fails. An exact hit is still served, and an empty stream gives an empty body.
TEST(AssetLookup, TableWithoutIndexAnswersNothing) {
    const std::vector<unsigned char> data = {0x3b};  // an empty brotli stream
    const std::vector<AssetEntry> table{{"/a.js", data}};
    EXPECT_EQ(lookup_asset(table, "/b"), nullptr);
    EXPECT_FALSE(serve_asset(table, "/b").ok());
    auto empty = serve_asset(table, "/a.js");
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_TRUE(empty->body.empty());
}

// An extension-less key and a key whose only dot sits in a directory name both fall back to
// application/octet-stream.
TEST(AssetContentTypes, ByExtensionOfTheServedKey) {
    struct Case {
        const char* key;
        const char* type;
    };
    for (const Case& c :
         {Case{"/index.html", "text/html; charset=utf-8"},
          Case{"/assets/index-TtkX-VwA.js", "text/javascript; charset=utf-8"},
          Case{"/assets/index-DGH4REb7.css", "text/css; charset=utf-8"}, Case{"/favicon.png", "image/png"},
          Case{"/textures/paper.webp", "image/webp"}, Case{"/mark.svg", "image/svg+xml"},
          Case{"/textures/provenance.json", "application/json"}, Case{"/site.webmanifest", "application/manifest+json"},
          Case{"/LICENSE", "application/octet-stream"}, Case{"/assets.v2/file", "application/octet-stream"},
          Case{"/font.woff2", "font/woff2"}}) {
        EXPECT_EQ(content_type_for(c.key), c.type) << c.key;
    }
}

// Strictly increasing order also rules out duplicate paths. "/" must resolve to a page containing
// "<html", and every entry must decompress.
TEST(EmbeddedAssets, TheUiBuildIsCompiledInSortedWithItsIndex) {
    const auto table = embedded_asset_table();
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_LT(table[i - 1].path, table[i].path) << "the lookup bisects a sorted table";
    }
    auto index = serve_asset(table, "/");
    ASSERT_TRUE(index.ok()) << index.error();
    const std::string html(index->body.begin(), index->body.end());
    EXPECT_NE(html.find("<html"), std::string::npos);
    for (const auto& entry : table) {
        EXPECT_TRUE(decompress_asset(entry).ok()) << entry.path;
    }
}

// Uses the exact-match lookup, so no index fallback can hide a missing or present file.
TEST(EmbeddedAssets, BrowserOnlyIconsStayOutWhileThePagesImagesAreIn) {
    const auto table = embedded_asset_table();
    for (const char* icon : {"/icon-512.png", "/icon-192.png", "/apple-touch-icon.png"}) {
        EXPECT_EQ(find_asset(table, icon), nullptr) << icon;
    }
    for (const char* image : {"/favicon.png", "/mark.svg"}) {
        EXPECT_NE(find_asset(table, image), nullptr) << image;
    }
}

}  // namespace
}  // namespace norvale
