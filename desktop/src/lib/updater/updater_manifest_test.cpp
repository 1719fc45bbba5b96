/*
 * Checks parse_manifest on a good manifest, on a table of broken ones with the exact message each
 * must give, and on nesting deep enough that walking it would be costly. Every call uses the
 * default target, so the linux-x86_64 entry is the one read.
 */
#include "updater/updater_manifest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvale::updater {
namespace {

// Two platforms are listed, and the target wanted is not the first one. The url and signature must
// still come from the default target.
TEST(UpdaterManifest, ReadsThisTargetsPackage) {
    const auto entry = parse_manifest(R"({
        "version": "0.2.0", "notes": "Fixes", "pub_date": "2026-12-01T00:00:00Z",
        "platforms": {
            "darwin-aarch64": {"url": "https://u.example/mac.tar.gz", "signature": "bWFj"},
            "linux-x86_64": {"url": "https://u.example/linux.tar.gz", "signature": "c2ln"}
        }})");
    ASSERT_TRUE(entry.ok()) << entry.error();
    EXPECT_EQ(entry->version, "0.2.0");
    EXPECT_EQ(entry->notes, "Fixes");
    EXPECT_EQ(entry->pub_date, "2026-12-01T00:00:00Z");
    EXPECT_EQ(entry->url, "https://u.example/linux.tar.gz");
    EXPECT_EQ(entry->signature, "c2ln");
}

TEST(UpdaterManifest, RefusesBrokenManifests) {
    // Each case pairs a text with its whole error message, so any change of wording in
    // parse_manifest fails here.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"<html>502</html>", "update manifest is not a JSON object"},
        {"[1,2]", "update manifest is not a JSON object"},
        {R"({"platforms":{}})", "update manifest has no valid version: missing"},
        {R"({"version":"next","platforms":{}})", "update manifest has no valid version: \"next\""},
        {R"({"version":"0.2.0","platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})",
         "update manifest has no package for linux-x86_64"},
        {R"({"version":"0.2.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
         "update manifest has no url for linux-x86_64"},
        {R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"u","signature":""}}})",
         "update manifest has no signature for linux-x86_64"},
        // Untrusted values are named, never copied whole into the message.
        {R"({"version":[[{"a":1}]],"platforms":{}})",
         "update manifest has no valid version: a JSON array instead of a text"},
        {R"({"version":"1.2.3\u0007\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})",
         "update manifest has no valid version: "
         "\"1.2.3\\x07\\x22xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"…"},
        {R"({"version":"0.2.0","x":[[[[[[[[1]]]]]]]]})", "update manifest nests deeper than 8 levels"},
    };
    // The text is streamed with each failure, so the broken case is named in the test output.
    for (const auto& [text, message] : cases) {
        const auto entry = parse_manifest(text);
        ASSERT_FALSE(entry.ok()) << text;
        EXPECT_EQ(entry.error(), message) << text;
    }
}

// The manifest is unsigned and fetched before anything is checked: a deeply
// nested value must be refused, not walked (walking it took the checking
// thread's stack and the shell with it).
TEST(UpdaterManifest, RefusesDeepNestingWithoutWalkingIt) {
    // The enclosing object counts as the first level. The eighth bracket therefore reaches 9 and
    // is refused, and the remaining brackets are never walked.
    constexpr std::size_t depth = 100000;
    const std::string nested = R"({"version": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    const auto entry = parse_manifest(nested);
    ASSERT_FALSE(entry.ok());
    EXPECT_EQ(entry.error(), "update manifest nests deeper than 8 levels");
    // Brackets inside texts are text, not nesting.
    const auto in_text = parse_manifest(R"({"version":"0.2.0","notes":"[[[[[[[[[[ {{{{{{{{{ \" [[[[[[",
        "platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})");
    // The notes hold brackets and an escaped quote. If that quote closed the string, the six
    // brackets after it would count as nesting: with the object and the platform objects, the
    // depth would pass 8 and the manifest would be refused.
    ASSERT_TRUE(in_text.ok()) << in_text.error();
    // The notes come back exactly as written, brackets and quote included.
    EXPECT_EQ(in_text->notes, "[[[[[[[[[[ {{{{{{{{{ \" [[[[[[");
}

}  // namespace
}  // namespace norvale::updater
