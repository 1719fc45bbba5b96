/*
 * Checks the updater's signature handling against fixture files from the NORVALE_UPDATER_TESTDATA
 * folder: a public key, a package and several minisign signature files. SetUp parses the key and
 * loads the package before each test, and every test reads both. check follows the manifest path:
 * it Base64-encodes a signature file, then passes it through parse_signature_field and verify. The
 * tests cover the prehashed-only rule, trusted comments kept byte for byte, matching the signed
 * release comment, byte-by-byte streaming, tampered data and signatures, and malformed input.
 */
#include "updater/updater_signature.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace norvale::updater {
namespace {

std::string fixture(const std::string& name) {
    // If the file cannot be opened, nothing reaches the stream and the result is empty rather than
    // an error. SetUp's non-empty check on package.bin catches this for the package.
    std::ifstream in(std::string(NORVALE_UPDATER_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string base64(const std::string& text) {
    // sodium_base64_encoded_len counts the NUL that sodium_bin2base64 writes at the end, and the
    // resize below drops it. For example, 3 input bytes give 4 characters plus 1, so the string is
    // cut back to 4.
    std::string out(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

class UpdaterSignatures : public ::testing::Test {
protected:
    void SetUp() override {
        auto parsed = parse_public_key(base64(fixture("key.pub")));
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        // key_ and data_ are rebuilt for each test. A failed ASSERT here ends the test before its
        // body runs.
        key_ = *parsed;
        data_ = bytes(fixture("package.bin"));
        ASSERT_FALSE(data_.empty());
    }
    // A parse failure is passed on unchanged, so the tests compare the exact message from either
    // the parsing step or the verifying step.
    [[nodiscard]] result<void> check(const std::string& sig_file, const std::vector<std::uint8_t>& data) const {
        // The manifest carries the .minisig text as Base64, as the package script writes it.
        const auto signature = parse_signature_field(base64(fixture(sig_file)));
        if (!signature) {
            return fail(signature.error());
        }
        return verify(key_, *signature, data);
    }
    PublicKey key_;
    std::vector<std::uint8_t> data_;
};

TEST_F(UpdaterSignatures, AcceptsThePrehashedFormOnly) {
    const auto verified = check("package.prehashed.minisig", data_);
    EXPECT_TRUE(verified.ok()) << verified.error();
    // Parsing the raw .minisig text, without Base64, exposes the parsed fields so the test can
    // inspect them.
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
    // Each '\n' becomes "\r\n". The result must still verify, so the CR must not end up in the
    // trusted comment, while the space before it must stay.
    for (const char c : fixture("package.trailing-space.minisig")) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const auto from_crlf = parse_signature(crlf);
    ASSERT_TRUE(from_crlf.ok());
    EXPECT_TRUE(verify(key_, *from_crlf, data_).ok());
}

TEST_F(UpdaterSignatures, TheSignedCommentMustNameTheOfferedNewerRelease) {
    const auto signature = parse_signature(fixture("package.release.minisig"));
    ASSERT_TRUE(signature.ok());
    ASSERT_TRUE(verify_comment(key_, *signature).ok());
    ASSERT_TRUE(verify(key_, *signature, data_).ok());
    const std::string signed_comment = signature->trusted_comment;
    ASSERT_EQ(signed_comment, "norvale-desktop 0.2.0 linux-x86_64");
    // A case pairs a comment with an offered and a running version. A null error means
    // check_release_comment must accept the case.
    struct Case {
        std::string comment;
        const char* offered;
        const char* running;
        const char* error;  // nullptr: accepted
    };
    // The comment must equal "norvale-desktop <offered> linux-x86_64" exactly: a trailing space,
    // another platform or an unrelated comment is refused. The offered version must also be
    // strictly newer than the running one, so 0.2.0 against 0.2.0 fails, and so does 0.2.0 against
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
        const auto checked = check_release_comment(c.comment, c.offered, c.running);
        if (c.error == nullptr) {
            EXPECT_TRUE(checked.ok()) << c.comment << ": " << checked.error();
        } else {
            // ASSERT stops the loop at the first case that is wrongly accepted, before its error
            // text is read.
            ASSERT_FALSE(checked.ok()) << c.comment << " offered " << c.offered;
            EXPECT_EQ(checked.error(), c.error);
        }
    }
}

TEST_F(UpdaterSignatures, StreamedDataVerifiesLikeWholeData) {
    const auto signature = parse_signature(fixture("package.prehashed.minisig"));
    ASSERT_TRUE(signature.ok());
    Verifier verifier(key_, *signature);
    // Feeding one byte per update call makes every byte a chunk boundary. finish must still agree
    // with the whole-data verification.
    for (const auto byte : data_) {
        verifier.update(&byte, 1);
    }
    EXPECT_TRUE(verifier.finish().ok());
}

TEST_F(UpdaterSignatures, RefusesTamperedPackagesAndSignatures) {
    auto flipped = data_;
    // The first case flips the lowest bit of the middle byte, the second keeps the first half, and
    // the third offers no data at all. All three must give the same data-mismatch message. The
    // altered comment is reported separately, with its text quoted.
    flipped[flipped.size() / 2] ^= 0x01;
    const std::vector<std::uint8_t> truncated(data_.begin(), data_.begin() + static_cast<long>(data_.size() / 2));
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
    // Only the prefix is compared, because the rest of the message carries a key id taken from the
    // fixture.
    const auto other = check("package.other-key.minisig", data_);
    ASSERT_FALSE(other.ok());
    EXPECT_TRUE(other.error().starts_with("package was signed with another key (key id ")) << other.error();
}

TEST_F(UpdaterSignatures, RefusesMalformedInput) {
    // The three inputs are text that is not Base64, text that is not a signature file, and a
    // Base64 string that parse_public_key refuses.
    EXPECT_EQ(parse_signature_field("%%%").error(), "package signature is not Base64");
    EXPECT_EQ(parse_signature("hello").error(), "package signature is not a minisign signature file");
    EXPECT_FALSE(parse_public_key("bm90IGEga2V5").ok());
    // The bare key line, as minisign prints it, is the same key.
    const auto lines = fixture("key.pub");
    // The text after key.pub's first line break must parse to the same key and key_id as the
    // Base64-encoded whole file used in SetUp.
    const auto bare = parse_public_key(lines.substr(lines.find('\n') + 1));
    ASSERT_TRUE(bare.ok()) << bare.error();
    EXPECT_EQ(bare->key, key_.key);
    EXPECT_EQ(bare->key_id, key_.key_id);
}

}  // namespace
}  // namespace norvale::updater
