#pragma once
// minisign signatures of update packages: the build's public key, the
// signature file, its trusted comment (which names the release) and the
// streamed check of a package against it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"
#include "updater/updater_manifest.hpp"

namespace norvale::updater {

// The minisign public key: its key id and the Ed25519 key.
struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// The key as the build settings hold it: Base64 of the two-line key file
// (comment line, key line). The bare key line alone is accepted too.
result<PublicKey> parse_public_key(std::string_view setting);

// A parsed .minisig file. Only the prehashed form ("ED", the signature covers
// BLAKE2b-512 of the data) is accepted: the legacy form ("Ed") signs the data
// itself and would make the updater hold a whole package in memory, and the
// unsigned manifest could choose it.
struct Signature {
    bool prehashed = false;
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

// Parses the .minisig text (not its Base64 form).
result<Signature> parse_signature(std::string_view minisig_text);
// Parses the manifest's `signature` field: Base64 of the .minisig text.
result<Signature> parse_signature_field(std::string_view base64_text);

// Checks the key id and the global signature over the trusted comment: what
// can be known of a signature before its package is fetched.
result<void> verify_comment(const PublicKey& key, const Signature& signature);

// What the packaging signs into the trusted comment: "norvale-desktop
// <version> <target>". A verified comment must name exactly the offered
// version and this target, and that version must be newer than the running
// one, so that a manifest cannot pass an older signed package off as new.
result<void> check_release_comment(std::string_view trusted_comment, std::string_view offered_version,
                                   std::string_view running_version, std::string_view target = target_name);

// Streams the data's digest; `finish` checks it against the signature.
class Verifier {
public:
    Verifier(const PublicKey& key, Signature signature);
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;
    Verifier(Verifier&&) noexcept;
    Verifier& operator=(Verifier&&) noexcept;
    ~Verifier();

    void update(const std::uint8_t* data, std::size_t length);
    // Checks the key id, the global signature over the trusted comment and
    // the signature over the data.
    result<void> finish();

private:
    struct State;
    PublicKey key_;
    Signature signature_;
    State* state_;
};

result<void> verify(const PublicKey& key, const Signature& signature, const std::vector<std::uint8_t>& data);

// Base64 (RFC 4648, standard alphabet, padding required); none on bad input.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace norvale::updater
