/*
 * Tests the updater's version ordering, manifest parsing, minisign signature checks and archive
 * entry path checks, using inline cases and fixture files read from the NORVALE_UPDATER_TESTDATA
 * directory. The signature tests share a fixture that loads the public key and the signed package
 * before each test. Its check helper takes a signature the way the manifest carries it: it decodes
 * the Base64 field, parses it, then verifies the data. Each table-driven test runs every case and
 * names the failing input in its message. The archive tests drive both the stateless
 * checked_entry_path and an EntryChecker that remembers earlier links, so the order of steps
 * matters there.
 */
#include "updater.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace norvale::updater {
namespace {

// Reads a fixture whole, in binary mode, so CR and LF bytes reach the parsers unchanged. A file
// that cannot be opened gives an empty string; for package.bin, SetUp's non-empty check turns that
// into a failure.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(NORVALE_UPDATER_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Copies the text's bytes unchanged into the byte vector that verify and Verifier take.
std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Encodes with the standard padded Base64 alphabet. sodium_base64_encoded_len counts a terminating
// NUL, so 3 input bytes give a length of 5: four characters plus the NUL.
std::string base64(const std::string& text) {
    std::string out(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // Drops the NUL that sodium_bin2base64 wrote into the last byte, so that only the encoded
    // characters are compared and parsed.
    out.resize(out.size() - 1);
    return out;
}

TEST(UpdaterVersions, OrderAsSemanticVersions) {
    using O = std::strong_ordering;
    // Each case is the left text, the right text, and the expected order of left against right.
    // The cases cover numeric rather than textual comparison of fields, a leading v, build
    // metadata after + being ignored, and prerelease precedence. A prerelease ranks below its
    // release, and a numeric identifier ranks below an alphanumeric one.
    const std::vector<std::tuple<const char*, const char*, O>> cases = {
        {"0.1.59", "0.1.60", O::less},
        {"0.1.60", "0.1.59", O::greater},
        {"0.2.0", "0.10.0", O::less},  // numbers, not text
        {"1.0.0", "1.0.0", O::equal},
        {"v1.0.0", "1.0.0", O::equal},
        {"1.0.0+build.7", "1.0.0", O::equal},
        {"1.0.0-rc.1", "1.0.0", O::less},
        {"1.0.0-alpha", "1.0.0-alpha.1", O::less},
        {"1.0.0-alpha.2", "1.0.0-alpha.10", O::less},
        {"1.0.0-alpha.beta", "1.0.0-beta", O::less},
        {"1.0.0-1", "1.0.0-alpha", O::less},
    };
    for (const auto& [a, b, expected] : cases) {
        const auto order = compare_versions(a, b);
        // ASSERT leaves the test before *order is read for a pair that failed to parse.
        ASSERT_TRUE(order.ok()) << a << " vs " << b << ": " << order.error();
        EXPECT_EQ(*order, expected) << a << " vs " << b;
    }
}

TEST(UpdaterVersions, RefusesWhatIsNotAVersion) {
    // The refused forms are: fewer or more than three numeric fields, a leading zero, a
    // non-numeric field, an empty prerelease, an empty prerelease identifier, and leading
    // whitespace.
    for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", " 1.2.3"}) {
        EXPECT_FALSE(parse_version(text).has_value()) << text;
    }
    // When a side fails, compare_versions names it by quoting the text that is not a version.
    const auto order = compare_versions("0.1.59", "latest");
    ASSERT_FALSE(order.ok());
    EXPECT_EQ(order.error(), "not a version: \"latest\"");
}

TEST(UpdaterManifest, ReadsThisTargetsPackage) {
    // Two platform packages are offered. The expectations show that parse_manifest takes the url
    // and signature from the linux-x86_64 entry, and version, notes and pub_date from the top
    // level.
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
    // Each pair is an input and its exact error. The nine-level case counts the outer object plus
    // eight arrays, one level over the limit of 8, even though the version there is valid. A
    // non-text version is named by its JSON type. A text version is escaped (\x07, \x22) and cut
    // off with an ellipsis.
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
    // The version value is 100000 nested empty arrays. The error is the same one the nine-level
    // case gets, so the refusal does not depend on how far past the limit the input goes.
    constexpr std::size_t depth = 100000;
    const std::string nested = R"({"version": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    const auto entry = parse_manifest(nested);
    ASSERT_FALSE(entry.ok());
    EXPECT_EQ(entry.error(), "update manifest nests deeper than 8 levels");
    // Brackets inside texts are text, not nesting.
    const auto in_text = parse_manifest(R"({"version":"0.2.0","notes":"[[[[[[[[[[ {{{{{{{{{ \" [[[[[[",
        "platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})");
    // The notes hold unbalanced brackets and braces plus an escaped quote. The parse succeeds and
    // returns the notes unchanged, so depth is not counted inside strings, and the escaped quote
    // does not end the string.
    ASSERT_TRUE(in_text.ok()) << in_text.error();
    EXPECT_EQ(in_text->notes, "[[[[[[[[[[ {{{{{{{{{ \" [[[[[[");
}

// SetUp loads the public key and the package bytes before each test. check runs a named signature
// fixture through parse_signature_field and then verify.
class UpdaterSignatures : public ::testing::Test {
protected:
    void SetUp() override {
        // key.pub holds minisign's two-line public key file, passed here wrapped in Base64.
        // RefusesMalformedInput shows that the bare key line gives the same key.
        auto parsed = parse_public_key(base64(fixture("key.pub")));
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        // An ASSERT failure in SetUp ends SetUp, and gtest then skips the test body, so no test
        // runs with a default key_.
        key_ = *parsed;
        data_ = bytes(fixture("package.bin"));
        // Guards against a missing package.bin, which fixture() returns as an empty string.
        // Without this, the empty-data tamper case would test nothing new.
        ASSERT_FALSE(data_.empty());
    }
    // Returns the decode or parse failure if there is one, and otherwise verify's outcome. The
    // data is a parameter so that the tamper cases can pass altered bytes instead of data_.
    [[nodiscard]] result<void> check(const std::string& sig_file, const std::vector<std::uint8_t>& data) const {
        // The manifest carries the .minisig text as Base64, as the package script writes it.
        const auto signature = parse_signature_field(base64(fixture(sig_file)));
        if (!signature) {
            return fail(signature.error());
        }
        return verify(key_, *signature, data);
    }
    // Filled in SetUp. RefusesMalformedInput compares it by key and key_id.
    PublicKey key_;
    std::vector<std::uint8_t> data_;
};

TEST_F(UpdaterSignatures, AcceptsThePrehashedFormOnly) {
    const auto verified = check("package.prehashed.minisig", data_);
    EXPECT_TRUE(verified.ok()) << verified.error();
    // parse_signature takes the minisign file text itself, without the Base64 wrapping, so its
    // fields can be inspected directly.
    const auto prehashed = parse_signature(fixture("package.prehashed.minisig"));
    ASSERT_TRUE(prehashed.ok());
    EXPECT_TRUE(prehashed->prehashed);
    EXPECT_EQ(prehashed->trusted_comment, "timestamp:1 file:package.bin");
    // The legacy form needs the whole package in memory, and the unsigned manifest picks the form.
    const auto legacy = check("package.legacy.minisig", data_);
    ASSERT_FALSE(legacy.ok());
    EXPECT_EQ(legacy.error(),
              "package signature is of the legacy form (Ed); only prehashed signatures (ED) are accepted");
}

// minisign accepts a trusted comment that ends in a space; so must we, and
// exactly that comment (the line as written, not trimmed) is what was signed.
TEST_F(UpdaterSignatures, TheTrustedCommentIsCheckedAsWritten) {
    const auto verified = check("package.trailing-space.minisig", data_);
    EXPECT_TRUE(verified.ok()) << verified.error();
    const auto signature = parse_signature(fixture("package.trailing-space.minisig"));
    ASSERT_TRUE(signature.ok());
    EXPECT_EQ(signature->trusted_comment, "timestamp:1 file:package.bin ");
    // Written with CR LF line ends, it is the same signature.
    std::string crlf;
    // Rewrites every LF as CR LF and leaves every other byte alone, so the trailing space of the
    // trusted comment now sits just before a CR.
    for (const char c : fixture("package.trailing-space.minisig")) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const auto from_crlf = parse_signature(crlf);
    ASSERT_TRUE(from_crlf.ok());
    // Verification still passes. So the parser drops the CR as part of the line end but keeps the
    // trailing space in the signed comment.
    EXPECT_TRUE(verify(key_, *from_crlf, data_).ok());
}

TEST_F(UpdaterSignatures, TheSignedCommentMustNameTheOfferedNewerRelease) {
    const auto signature = parse_signature(fixture("package.release.minisig"));
    ASSERT_TRUE(signature.ok());
    // verify_comment takes no package bytes; verify then checks the same signature against the
    // package.
    ASSERT_TRUE(verify_comment(key_, *signature).ok());
    ASSERT_TRUE(verify(key_, *signature, data_).ok());
    const std::string signed_comment = signature->trusted_comment;
    ASSERT_EQ(signed_comment, "norvale-desktop 0.2.0 linux-x86_64");
    // comment is the text the signature carries, offered is the manifest's version, and running is
    // the installed version. error is the exact refusal expected.
    struct Case {
        std::string comment;
        const char* offered;
        const char* running;
        const char* error;  // nullptr: accepted
    };
    // The signed comment must equal "norvale-desktop <offered> linux-x86_64" as a whole text: a
    // different version, a different platform, a trailing space or an unrelated comment each fail.
    // An equal or older signed version fails as not newer; for example, 0.2.0 against a running
    // 0.3.0.
    const std::vector<Case> cases = {
        {signed_comment, "0.2.0", "0.1.59", nullptr},
        // A manifest announcing a high version with an older signed package.
        {signed_comment, "99.0.0", "0.1.59",
         "package is signed as \"norvale-desktop 0.2.0 linux-x86_64\", not as the offered "
         "\"norvale-desktop 99.0.0 linux-x86_64\""},
        {signed_comment, "0.2.0", "0.2.0",
         "package is signed for version 0.2.0, which is not newer than the running 0.2.0"},
        {signed_comment, "0.2.0", "0.3.0",
         "package is signed for version 0.2.0, which is not newer than the running 0.3.0"},
        {"norvale-desktop 0.2.0 darwin-aarch64", "0.2.0", "0.1.59",
         "package is signed as \"norvale-desktop 0.2.0 darwin-aarch64\", not as the offered "
         "\"norvale-desktop 0.2.0 linux-x86_64\""},
        {"norvale-desktop 0.2.0 linux-x86_64 ", "0.2.0", "0.1.59",
         "package is signed as \"norvale-desktop 0.2.0 linux-x86_64 \", not as the offered "
         "\"norvale-desktop 0.2.0 linux-x86_64\""},
        {"timestamp:1 file:package.bin", "0.2.0", "0.1.59",
         "package is signed as \"timestamp:1 file:package.bin\", not as the offered "
         "\"norvale-desktop 0.2.0 linux-x86_64\""},
    };
    for (const auto& c : cases) {
        // check_release_comment works on plain strings, so these cases need no signed fixtures
        // beyond the one checked above.
        const auto checked = check_release_comment(c.comment, c.offered, c.running);
        if (c.error == nullptr) {
            EXPECT_TRUE(checked.ok()) << c.comment << ": " << checked.error();
        } else {
            ASSERT_FALSE(checked.ok()) << c.comment << " offered " << c.offered;
            EXPECT_EQ(checked.error(), c.error);
        }
    }
}

TEST_F(UpdaterSignatures, StreamedDataVerifiesLikeWholeData) {
    const auto signature = parse_signature(fixture("package.prehashed.minisig"));
    ASSERT_TRUE(signature.ok());
    // The Verifier accepts the data in pieces of any size through update, one byte at a time here,
    // and finish gives the outcome.
    Verifier verifier(key_, *signature);
    for (const auto byte : data_) {
        verifier.update(&byte, 1);
    }
    EXPECT_TRUE(verifier.finish().ok());
}

TEST_F(UpdaterSignatures, RefusesTamperedPackagesAndSignatures) {
    auto flipped = data_;
    // Flips the lowest bit of the middle byte; for a 10-byte package, index 5 changes.
    flipped[flipped.size() / 2] ^= 0x01;
    // Keeps only the first half of the package.
    const std::vector<std::uint8_t> truncated(data_.begin(), data_.begin() + static_cast<long>(data_.size() / 2));
    // Each case is a signature fixture, the data to check and the exact error. Empty data fails as
    // a mismatch, not as bad input. The altered-comment case fails with the comment quoted, even
    // though the package bytes are intact.
    const std::vector<std::tuple<std::string, std::vector<std::uint8_t>, std::string>> cases = {
        {"package.prehashed.minisig", flipped, "package signature does not match its data"},
        {"package.prehashed.minisig", truncated, "package signature does not match its data"},
        {"package.prehashed.minisig", {}, "package signature does not match its data"},
        {"package.altered-comment.minisig", data_,
         "package signature's trusted comment was altered: \"timestamp:1 file:evil.bin\""},
    };
    for (const auto& [file, data, message] : cases) {
        const auto verified = check(file, data);
        ASSERT_FALSE(verified.ok()) << file;
        EXPECT_EQ(verified.error(), message) << file;
    }
    // Only the start of the message is fixed, because the key id that follows it comes from the
    // other-key fixture.
    const auto other = check("package.other-key.minisig", data_);
    ASSERT_FALSE(other.ok());
    EXPECT_TRUE(other.error().starts_with("package was signed with another key (key id ")) << other.error();
}

TEST_F(UpdaterSignatures, RefusesMalformedInput) {
    // Text that is not Base64 fails before any minisign parsing. Plain text that is not a
    // signature file fails in parse_signature. The next line shows that a string that is not a
    // public key is refused too.
    EXPECT_EQ(parse_signature_field("%%%").error(), "package signature is not Base64");
    EXPECT_EQ(parse_signature("hello").error(), "package signature is not a minisign signature file");
    EXPECT_FALSE(parse_public_key("bm90IGEga2V5").ok());
    // The bare key line, as minisign prints it, is the same key.
    const auto lines = fixture("key.pub");
    // Skips the file's first line and parses only the key line. The result must match the key and
    // key id parsed from the wrapped file.
    const auto bare = parse_public_key(lines.substr(lines.find('\n') + 1));
    ASSERT_TRUE(bare.ok()) << bare.error();
    EXPECT_EQ(bare->key, key_.key);
    EXPECT_EQ(bare->key_id, key_.key_id);
}

TEST(UpdaterArchive, EntryPaths) {
    struct Case {
        const char* name;
        EntryKind kind;
        const char* target;
        const char* path;  // nullptr: refused
    };
    // Each case gives a name, a kind, a link target, and the expected path or nullptr. A leading
    // ./ and a trailing slash are dropped, and ./ becomes the root "". Refused are: absolute
    // names, names whose .. leaves the root, symlinks that leave or are absolute, hard-link
    // targets with .., kind other, and empty names. Symlinks resolve from their own folder (lib/up
    // -> ../bin stays inside); hard links resolve from the root.
    const std::vector<Case> cases = {
        {"bin/norvale_desktop", EntryKind::file, "", "bin/norvale_desktop"},
        {"./share/icons/", EntryKind::directory, "", "share/icons"},
        {"./", EntryKind::directory, "", ""},
        {"lib/current", EntryKind::symlink, "libx.so.1", "lib/current"},
        {"lib/up", EntryKind::symlink, "../bin/norvale_desktop", "lib/up"},
        {"bin/same", EntryKind::hardlink, "bin/norvale_desktop", "bin/same"},
        {"/etc/passwd", EntryKind::file, "", nullptr},
        {"../outside", EntryKind::file, "", nullptr},
        {"bin/../../outside", EntryKind::file, "", nullptr},
        {"lib/escape", EntryKind::symlink, "../../etc", nullptr},
        {"lib/absolute", EntryKind::symlink, "/etc/passwd", nullptr},
        {"bin/hard", EntryKind::hardlink, "../x", nullptr},
        {"dev/null", EntryKind::other, "", nullptr},
        {"", EntryKind::file, "", nullptr},
    };
    for (const auto& c : cases) {
        const auto path = checked_entry_path(c.name, c.kind, c.target);
        if (c.path == nullptr) {
            EXPECT_FALSE(path.ok()) << c.name;
        } else {
            ASSERT_TRUE(path.ok()) << c.name << ": " << path.error();
            EXPECT_EQ(*path, c.path);
        }
    }
}

// Each link of a chain may stay inside on its own while the chain leaves:
// links are resolved through the links unpacked before them.
TEST(UpdaterArchive, LinkChainsStayInside) {
    struct Step {
        const char* name;
        EntryKind kind;
        const char* target;
    };
    struct Case {
        const char* title;
        std::vector<Step> steps;
        bool last_accepted;
    };
    // Take "a -> ., e -> a/..": a resolves to the root, so a/.. is the root's parent, outside. Yet
    // e alone, as text, stays inside. "links that stay": lib/a resolves to share, so e = share/..
    // is the root, and f = share/icons.
    const std::vector<Case> cases = {
        {"a -> ., e -> a/..", {{"a", EntryKind::symlink, "."}, {"e", EntryKind::symlink, "a/.."}}, false},
        {"deeper", {{"d/a", EntryKind::symlink, ".."}, {"d/e", EntryKind::symlink, "a/.."}}, false},
        {"a chain of two",
         {{"a", EntryKind::symlink, "."}, {"b", EntryKind::symlink, "a/a/a"}, {"c", EntryKind::symlink, "b/.."}},
         false},
        {"through a link's folder", {{"lib", EntryKind::symlink, "."}, {"lib/up", EntryKind::symlink, ".."}}, false},
        {"a hard link through a link", {{"a", EntryKind::symlink, "."}, {"h", EntryKind::hardlink, "a/../x"}}, false},
        {"a loop",
         {{"x", EntryKind::symlink, "y"}, {"y", EntryKind::symlink, "x"}, {"z", EntryKind::symlink, "x"}},
         false},
        {"links that stay",
         {{"lib/a", EntryKind::symlink, "../share"},
          {"e", EntryKind::symlink, "lib/a/.."},
          {"f", EntryKind::symlink, "lib/a/icons"}},
         true},
    };
    for (const auto& c : cases) {
        // A fresh checker for each case, so links from one case do not carry into the next.
        EntryChecker checker;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto& step = c.steps[i];
            const auto checked = checker.check(step.name, step.kind, step.target);
            const bool last = i + 1 == c.steps.size();
            // Every step but the last must be accepted. The last is refused unless last_accepted
            // is set, and its error must start by naming that link.
            if (!last || c.last_accepted) {
                EXPECT_TRUE(checked.ok()) << c.title << ": " << step.name << ": " << checked.error();
            } else {
                ASSERT_FALSE(checked.ok()) << c.title;
                EXPECT_TRUE(checked.error().starts_with("archive link \"" + std::string(step.name) + "\" "))
                    << checked.error();
            }
        }
    }
}

}  // namespace
}  // namespace norvale::updater
