#pragma once
// The updater's portable rules: which version is newer, what the update
// manifest offers this machine, whether a package's minisign signature holds,
// and which archive entries may be unpacked. No network and no file system
// beyond what a caller hands in, so every rule is unit-tested on its own.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace norvale::updater {

// The manifest's key for this build's packages.
inline constexpr std::string_view target_name = "linux-x86_64";

// Semantic versions (major.minor.patch, an optional pre-release after "-",
// build metadata after "+" ignored), ordered as semver.org says. A leading
// "v" is accepted because release tags often carry one.
struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
};

std::optional<Version> parse_version(std::string_view text);
// Fails with the text that is not a version.
result<std::strong_ordering> compare_versions(std::string_view a, std::string_view b);

struct ManifestEntry {
    std::string version;
    std::string notes;
    std::string pub_date;
    std::string url;
    std::string signature;  // Base64 of the package's .minisig text
};

// The manifest is unsigned: anything may arrive in it. It is a flat document
// (object, platforms, target), so nesting deeper than this is refused before
// the JSON is read, and its values never go into a message whole.
inline constexpr int max_manifest_depth = 8;

// Reads the manifest for `target`. A manifest that is not JSON, lacks the
// target or a usable version, url or signature is refused with its reason.
result<ManifestEntry> parse_manifest(std::string_view text, std::string_view target = target_name);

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

enum class EntryKind { file, directory, symlink, hardlink, other };

// The relative path an archive entry may be written to, or why it may not:
// absolute paths, ".." components, links leaving the folder and entries that
// are neither files, folders nor links are refused. A leading "./" is
// dropped; an empty result (the archive's root folder) answers "".
result<std::string> checked_entry_path(std::string_view name, EntryKind kind, std::string_view link_target = {});

// The same check for one archive's entries in order, which also resolves
// every link through the links unpacked before it: `a -> .` and then
// `e -> a/..` each stay inside on their own, but together `e` leaves.
class EntryChecker {
public:
    result<std::string> check(std::string_view name, EntryKind kind, std::string_view link_target = {});

private:
    // The components a path reaches from `base`, following the links so far.
    result<std::vector<std::string>> resolve(std::vector<std::string> base, std::string_view path,
                                             const std::string& shown) const;
    std::map<std::string, std::string, std::less<>> links_;  // unpacked symbolic links: path -> target
};

}  // namespace norvale::updater
