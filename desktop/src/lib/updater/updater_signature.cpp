/*
 * Reads minisign public keys and .minisig files, and checks update packages against them with
 * libsodium. The check splits into parts that can run apart. verify_comment checks the key id and
 * the global signature over the trusted comment. check_release_comment ties that comment to the
 * offered version and target. Verifier hashes the package in pieces with BLAKE2b-512, and its
 * finish checks the Ed25519 signature over the digest. sodium_init runs once, on first need.
 */
#include "updater/updater_signature.hpp"

#include <sodium.h>

#include <algorithm>
#include <compare>
#include <cstdio>
#include <utility>

#include "updater/updater_text.hpp"
#include "updater/updater_version.hpp"

namespace norvale::updater {

using detail::shown_text;
using detail::split;

namespace {

std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
    // minisign prints the id as a little-endian 64-bit number.
    std::string hex;
    // The bytes are printed last first, so an id whose bytes are 01 through 08 prints as
    // "0807060504030201".
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>(*it));
        hex += byte;
    }
    return hex;
}

std::string_view trim_line(std::string_view line) {
    // Stripping a trailing '\r' as well makes lines from CRLF files read the same.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    return line;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (auto line : split(text, '\n')) {
        line = trim_line(line);
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The non-blank lines as written, less their line ends: the trusted comment
// is signed as it stands, spaces at its end included, as minisign reads it.
std::vector<std::string_view> raw_lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (auto line : split(text, '\n')) {
        // Only the '\r' is removed. Inner and trailing spaces stay, and trim_line serves only to
        // spot blank lines.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!trim_line(line).empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool sodium_ready() {
    // A function-local static is initialised once, even across threads. A failed sodium_init
    // therefore stays failed for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

}  // namespace

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (!sodium_ready()) {
        return std::nullopt;
    }
    // Every 4 characters decode to at most 3 bytes, and 3 more give a margin. A 56-character key
    // line gets 45 bytes of room for its 42.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters are ignored, so any whitespace inside fails. `end` must reach the text's end,
    // so nothing may follow the last valid character.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

result<PublicKey> parse_public_key(std::string_view setting) {
    std::string_view key_line = trim_line(setting);
    std::string decoded_text;
    // The setting is the Base64 of the key file; a bare key line starts "RW".
    if (key_line.size() != 56) {
        const auto decoded = base64_decode(key_line);
        if (!decoded) {
            return fail("updater public key is not Base64");
        }
        decoded_text.assign(decoded->begin(), decoded->end());
        const auto lines = lines_of(decoded_text);
        if (lines.empty()) {
            return fail("updater public key is empty");
        }
        // The key is taken from the last non-blank line, which follows the comment line.
        key_line = lines.back();
    }
    const auto bytes = base64_decode(key_line);
    // 42 bytes is "Ed" plus the 8-byte id plus the 32-byte key, matching the copies below.
    if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
        return fail("updater public key is not a minisign Ed25519 key");
    }
    PublicKey key;
    std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
    std::copy_n(bytes->begin() + 10, 32, key.key.begin());
    return key;
}

result<Signature> parse_signature(std::string_view minisig_text) {
    const auto lines = raw_lines_of(minisig_text);
    // The file must have exactly four non-blank lines: untrusted comment, signature, trusted
    // comment and global signature. The trusted prefix must open the raw line, its trailing space
    // included.
    if (lines.size() != 4 || !trim_line(lines[0]).starts_with(untrusted_prefix) ||
        !lines[2].starts_with(trusted_prefix)) {
        return fail("package signature is not a minisign signature file");
    }
    const auto blob = base64_decode(trim_line(lines[1]));
    // 74 bytes is the 2-byte algorithm, the 8-byte key id and the 64-byte signature.
    if (!blob || blob->size() != 74) {
        return fail("package signature line is malformed");
    }
    Signature signature;
    const std::string_view algorithm(reinterpret_cast<const char*>(blob->data()), 2);
    // Legacy signatures are refused here at parse time. finish refuses them again for a Signature
    // built some other way.
    if (algorithm == "Ed") {
        return fail("package signature is of the legacy form (Ed); only prehashed signatures (ED) are accepted");
    }
    if (algorithm != "ED") {
        return fail("package signature uses an unknown algorithm: " + shown_text(algorithm));
    }
    signature.prehashed = true;
    std::copy_n(blob->begin() + 2, 8, signature.key_id.begin());
    std::copy_n(blob->begin() + 10, 64, signature.signature.begin());
    // The comment is kept raw after the prefix, trailing spaces included, because the global
    // signature covers exactly these bytes.
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    const auto global = base64_decode(trim_line(lines[3]));
    if (!global || global->size() != 64) {
        return fail("package signature's global signature is malformed");
    }
    std::copy_n(global->begin(), 64, signature.global_signature.begin());
    return signature;
}

result<Signature> parse_signature_field(std::string_view base64_text) {
    const auto decoded = base64_decode(trim_line(base64_text));
    if (!decoded) {
        return fail("package signature is not Base64");
    }
    // The decoded bytes are read as the .minisig text itself.
    return parse_signature(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
}

result<void> verify_comment(const PublicKey& key, const Signature& signature) {
    if (!sodium_ready()) {
        return fail("signature check unavailable: libsodium failed to start");
    }
    // Comparing key ids first gives a clear message for a package signed with another key, before
    // any signature is checked.
    if (signature.key_id != key.key_id) {
        return fail("package was signed with another key (key id " + key_id_hex(signature.key_id) + ", expected " +
                    key_id_hex(key.key_id) + ")");
    }
    // The global signature covers the 64 signature bytes followed by the comment text, so changing
    // either one fails the check.
    std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) !=
        0) {
        return fail("package signature's trusted comment was altered: " + shown_text(signature.trusted_comment));
    }
    return success();
}

result<void> check_release_comment(std::string_view trusted_comment, std::string_view offered_version,
                                   std::string_view running_version, std::string_view target) {
    // An offered "0.2.0" on linux-x86_64 must be signed exactly as "norvale-desktop 0.2.0
    // linux-x86_64", with no trimming or case folding.
    const std::string expected = "norvale-desktop " + std::string(offered_version) + " " + std::string(target);
    if (trusted_comment != expected) {
        return fail("package is signed as " + shown_text(trusted_comment) + ", not as the offered " +
                    shown_text(expected));
    }
    auto order = compare_versions(offered_version, running_version);
    // Versions that compare_versions cannot read are refused with its reason.
    if (!order) {
        return fail("package version refused: " + order.error());
    }
    // Only greater passes, so a package for the running version itself is refused too.
    if (*order != std::strong_ordering::greater) {
        return fail("package is signed for version " + std::string(offered_version) +
                    ", which is not newer than the running " + std::string(running_version));
    }
    return success();
}

struct Verifier::State {
    crypto_generichash_blake2b_state hash{};
};

Verifier::Verifier(const PublicKey& key, Signature signature)
    : key_(key), signature_(std::move(signature)), state_(new State) {
    (void)sodium_ready();
    // No key is used, and the output is BLAKE2b's largest size, 64 bytes, which is the prehash
    // minisign's "ED" form signs.
    crypto_generichash_blake2b_init(&state_->hash, nullptr, 0, crypto_generichash_blake2b_BYTES_MAX);
}

// The moved-from Verifier keeps a null state_, which its destructor deletes harmlessly.
Verifier::Verifier(Verifier&& other) noexcept
    : key_(other.key_), signature_(std::move(other.signature_)), state_(std::exchange(other.state_, nullptr)) {}

Verifier& Verifier::operator=(Verifier&& other) noexcept {
    if (this != &other) {
        // The old hash state is freed before this object takes the other's, so that state is not
        // leaked.
        delete state_;
        key_ = other.key_;
        signature_ = std::move(other.signature_);
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

Verifier::~Verifier() {
    delete state_;
}

void Verifier::update(const std::uint8_t* data, std::size_t length) {
    crypto_generichash_blake2b_update(&state_->hash, data, length);
}

// The order is: form, then key id and trusted comment, then data. The digest is computed only once
// the first two have passed.
result<void> Verifier::finish() {
    if (!signature_.prehashed) {
        return fail("package signature is of the legacy form (Ed); only prehashed signatures (ED) are accepted");
    }
    if (auto comment = verify_comment(key_, signature_); !comment) {
        return comment;
    }
    std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX> digest{};
    crypto_generichash_blake2b_final(&state_->hash, digest.data(), digest.size());
    if (crypto_sign_verify_detached(signature_.signature.data(), digest.data(), digest.size(), key_.key.data()) != 0) {
        return fail("package signature does not match its data");
    }
    return success();
}

// A one-shot check for a package already held in memory whole.
result<void> verify(const PublicKey& key, const Signature& signature, const std::vector<std::uint8_t>& data) {
    Verifier verifier(key, signature);
    verifier.update(data.data(), data.size());
    return verifier.finish();
}

}  // namespace norvale::updater
