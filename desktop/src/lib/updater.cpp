/*
 * Checks and verifies self-updates. It parses and orders semantic versions and reads the JSON
 * update manifest entry for one target. It parses minisign public keys and signature files, then
 * verifies a package by hashing it with BLAKE2b and checking Ed25519 signatures over the digest
 * and the trusted comment. check_release_comment ties the signed comment to the offered version
 * and target and refuses anything not newer than the running version. EntryChecker vets archive
 * entry paths and links in archive order, remembering earlier symbolic links so later entries are
 * resolved through them.
 */
#include "updater.hpp"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

namespace norvale::updater {

namespace {

using json = nlohmann::json;

// Empty text is not digits, so an empty identifier never counts as numeric.
bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> number_part(std::string_view text) {
    // semver forbids leading zeros in numeric parts ("01" is not a version).
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports an error above 2^64 - 1, so an oversized part is refused rather than
    // wrapped.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Always yields at least one part and keeps empty ones: "" gives {""} and "a..b" gives {"a", "",
// "b"}. Callers decide whether an empty part is an error.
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

// Semver identifier characters only: ASCII letters, digits and hyphen, at least one of them.
bool identifier_ok(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Semver precedence of pre-release lists, compared field by field. Numeric identifiers rank below
// alphanumeric ones, numbers compare by value and text by byte order. A list that is a prefix of a
// longer one ranks below it, so alpha < alpha.1 < alpha.beta.
std::strong_ordering compare_pre_release(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // A version without a pre-release ranks above any with one.
    if (a.empty() || b.empty()) {
        // b.size() <=> a.size() ranks the empty side higher; two empty lists compare equal.
        return b.size() <=> a.size();
    }
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const bool a_num = all_digits(a[i]);
        const bool b_num = all_digits(b[i]);
        if (a_num && b_num) {
            // parse_version rules out leading zeros, so the longer digit string is the larger
            // number: 2 < 10 with no conversion and no overflow. Equal lengths fall through to the
            // text comparison.
            const auto by_length = a[i].size() <=> b[i].size();
            if (std::is_neq(by_length)) {
                return by_length;
            }
        } else if (a_num != b_num) {
            return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        const int c = a[i].compare(b[i]);
        if (c != 0) {
            return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        }
    }
    return a.size() <=> b.size();
}

// Bytes are printed from last to first, so the eight stored bytes read as the number minisign
// shows.
std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
    // minisign prints the id as a little-endian 64-bit number.
    std::string hex;
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>(*it));
        hex += byte;
    }
    return hex;
}

// Strips line ends, spaces and tabs at the end, and spaces and tabs at the start.
std::string_view trim_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    return line;
}

// Trimmed, non-blank lines, for inputs where surrounding spaces carry no meaning.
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
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // A line counts as blank when it is empty after trimming, yet a kept line is stored
        // untrimmed.
        if (!trim_line(line).empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// An untrusted text as a message may show it: quoted, control characters
// escaped, cut at `limit` bytes.
std::string shown_text(std::string_view text, std::size_t limit = 80) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Quote, backslash, C0 controls and DEL become \xNN, so the shown text stays on one line
        // and its quotes stay balanced.
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    // An ellipsis after the closing quote marks a text that was cut.
    out += text.size() > limit ? "\"…" : "\"";
    return out;
}

// How deeply arrays and objects nest in a JSON text, counted without reading
// it (brackets inside strings do not count), stopping once past `limit`.
int json_depth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            // Inside a string a backslash escapes the next character, so \" does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Stops at the first level past the limit; the caller only needs to know the limit was
            // passed.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) {
                return deepest;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

const char* json_kind(const nlohmann::json& value) {
    return value.type_name();
}

// sodium_init runs once, on the first call, and every later call returns whether it succeeded.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

constexpr std::string_view untrusted_prefix = "untrusted comment:";
// The trailing space is part of the prefix, not of the comment taken after it.
constexpr std::string_view trusted_prefix = "trusted comment: ";

}  // namespace

// Accepts an optional leading v, then MAJOR.MINOR.PATCH, an optional -pre-release and an optional
// +build. "v1.2.3-rc.1+b.7" gives 1, 2, 3 with pre_release {"rc", "1"}. Build identifiers are
// checked but not kept, so they never affect ordering.
std::optional<Version> parse_version(std::string_view text) {
    if (!text.empty() && text.front() == 'v') {
        text.remove_prefix(1);
    }
    // Build metadata is cut first, so a hyphen inside it is not taken for the start of a
    // pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        const auto build = text.substr(plus + 1);
        for (const auto id : split(build, '.')) {
            if (!identifier_ok(id)) {
                return std::nullopt;
            }
        }
        text = text.substr(0, plus);
    }
    Version version;
    // The first hyphen starts the pre-release, and later hyphens belong to its identifiers:
    // 1.0.0-a-b has the single identifier a-b.
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        for (const auto id : split(text.substr(dash + 1), '.')) {
            // compare_pre_release orders numeric identifiers by length, which is only right
            // because leading zeros are refused here.
            if (!identifier_ok(id) || (all_digits(id) && id.size() > 1 && id.front() == '0')) {
                return std::nullopt;
            }
            version.pre_release.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    const auto parts = split(text, '.');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto major = number_part(parts[0]);
    const auto minor = number_part(parts[1]);
    const auto patch = number_part(parts[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

// Orders two version texts by semver precedence; a side that does not parse fails with its text
// quoted.
result<std::strong_ordering> compare_versions(std::string_view a, std::string_view b) {
    const auto left = parse_version(a);
    if (!left) {
        return fail("not a version: \"" + std::string(a) + "\"");
    }
    const auto right = parse_version(b);
    if (!right) {
        return fail("not a version: \"" + std::string(b) + "\"");
    }
    // Compares major, then minor, then patch; the first difference decides.
    for (const auto order :
         {left->major <=> right->major, left->minor <=> right->minor, left->patch <=> right->patch}) {
        if (std::is_neq(order)) {
            return order;
        }
    }
    return compare_pre_release(left->pre_release, right->pre_release);
}

result<ManifestEntry> parse_manifest(std::string_view text, std::string_view target) {
    // The nesting is measured on the raw text before any parsing, so an over-deep text is refused
    // without building a document.
    if (json_depth(text, max_manifest_depth) > max_manifest_depth) {
        return fail("update manifest nests deeper than " + std::to_string(max_manifest_depth) + " levels");
    }
    // With exceptions off, malformed JSON yields a discarded value instead of throwing.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return fail("update manifest is not a JSON object");
    }
    // A missing key and a non-string value both yield nullopt.
    const auto text_field = [](const json& object, const char* key) -> std::optional<std::string> {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string()) {
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    ManifestEntry entry;
    const auto version = text_field(doc, "version");
    // The version must be text that parses as semver. The failure says whether it was absent, an
    // unparsable text (quoted and escaped), or another JSON type.
    if (!version || !parse_version(*version)) {
        const auto given = doc.find("version");
        return fail("update manifest has no valid version: " +
                    (given == doc.end()   ? std::string("missing")
                     : given->is_string() ? shown_text(given->get_ref<const std::string&>())
                                          : std::string("a JSON ") + json_kind(*given) + " instead of a text"));
    }
    entry.version = *version;
    // Notes and pub_date that are absent or not text become empty strings, not failures.
    entry.notes = text_field(doc, "notes").value_or("");
    entry.pub_date = text_field(doc, "pub_date").value_or("");
    const auto platforms = doc.find("platforms");
    // Each level is checked before indexing, so the const lookup below finds an object that
    // exists.
    if (platforms == doc.end() || !platforms->is_object() || !platforms->contains(std::string(target)) ||
        !(*platforms)[std::string(target)].is_object()) {
        return fail("update manifest has no package for " + std::string(target));
    }
    const json& platform = (*platforms)[std::string(target)];
    const auto url = text_field(platform, "url");
    // An empty url or signature is refused just like a missing one.
    if (!url || url->empty()) {
        return fail("update manifest has no url for " + std::string(target));
    }
    const auto signature = text_field(platform, "signature");
    if (!signature || signature->empty()) {
        return fail("update manifest has no signature for " + std::string(target));
    }
    entry.url = *url;
    entry.signature = *signature;
    return entry;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (!sodium_ready()) {
        return std::nullopt;
    }
    // Upper bound on the decoded size: each 4 characters give at most 3 bytes, plus 3 to spare;
    // length receives the real count.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // With no characters ignored, decoding stops at the first non-Base64 character. Requiring end
    // to reach the end of the text refuses anything left after that point.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// Accepts a bare key line or the Base64 of a whole minisign key file, whose last non-blank line is
// the key. A bare line is recognised by its length: 56 Base64 characters carry exactly 42 bytes.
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
        key_line = lines.back();
    }
    const auto bytes = base64_decode(key_line);
    // 42 bytes: 2 of algorithm tag "Ed", 8 of key id, 32 of Ed25519 public key.
    if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
        return fail("updater public key is not a minisign Ed25519 key");
    }
    PublicKey key;
    std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
    std::copy_n(bytes->begin() + 10, 32, key.key.begin());
    return key;
}

// Expects exactly four non-blank lines: untrusted comment, signature, trusted comment, global
// signature. Lines stay untrimmed so the trusted comment keeps its trailing spaces; the other
// lines are trimmed where they are read.
result<Signature> parse_signature(std::string_view minisig_text) {
    const auto lines = raw_lines_of(minisig_text);
    if (lines.size() != 4 || !trim_line(lines[0]).starts_with(untrusted_prefix) ||
        !lines[2].starts_with(trusted_prefix)) {
        return fail("package signature is not a minisign signature file");
    }
    const auto blob = base64_decode(trim_line(lines[1]));
    // 74 bytes: 2 of algorithm tag, 8 of key id, 64 of signature.
    if (!blob || blob->size() != 74) {
        return fail("package signature line is malformed");
    }
    Signature signature;
    const std::string_view algorithm(reinterpret_cast<const char*>(blob->data()), 2);
    // Only "ED", the prehashed form, is accepted; "Ed" is caught first so its message says why it
    // is refused.
    if (algorithm == "Ed") {
        return fail("package signature is of the legacy form (Ed); only prehashed signatures (ED) are accepted");
    }
    if (algorithm != "ED") {
        return fail("package signature uses an unknown algorithm: " + shown_text(algorithm));
    }
    signature.prehashed = true;
    std::copy_n(blob->begin() + 2, 8, signature.key_id.begin());
    std::copy_n(blob->begin() + 10, 64, signature.signature.begin());
    // Everything after the prefix, trailing spaces included, exactly as it was signed.
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    const auto global = base64_decode(trim_line(lines[3]));
    if (!global || global->size() != 64) {
        return fail("package signature's global signature is malformed");
    }
    std::copy_n(global->begin(), 64, signature.global_signature.begin());
    return signature;
}

// The field holds a whole signature file in Base64; it is decoded to text and parsed as a file.
result<Signature> parse_signature_field(std::string_view base64_text) {
    const auto decoded = base64_decode(trim_line(base64_text));
    if (!decoded) {
        return fail("package signature is not Base64");
    }
    return parse_signature(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
}

result<void> verify_comment(const PublicKey& key, const Signature& signature) {
    if (!sodium_ready()) {
        return fail("signature check unavailable: libsodium failed to start");
    }
    // Key ids are compared before any signature work, so a package signed with another key gets a
    // message naming both ids.
    if (signature.key_id != key.key_id) {
        return fail("package was signed with another key (key id " + key_id_hex(signature.key_id) + ", expected " +
                    key_id_hex(key.key_id) + ")");
    }
    // The global signature covers the 64 signature bytes followed by the trusted comment's bytes.
    // A changed comment, or a comment paired with another package's signature, fails here.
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
    // The comment must be exactly "norvale-desktop <offered version> <target>", so a validly
    // signed package for another version or target is still refused.
    const std::string expected = "norvale-desktop " + std::string(offered_version) + " " + std::string(target);
    if (trusted_comment != expected) {
        return fail("package is signed as " + shown_text(trusted_comment) + ", not as the offered " +
                    shown_text(expected));
    }
    auto order = compare_versions(offered_version, running_version);
    if (!order) {
        return fail("package version refused: " + order.error());
    }
    // Only strictly newer versions pass; equal or older offers are refused. Build metadata is
    // ignored, so 1.2.3+a against a running 1.2.3 counts as equal.
    if (*order != std::strong_ordering::greater) {
        return fail("package is signed for version " + std::string(offered_version) +
                    ", which is not newer than the running " + std::string(running_version));
    }
    return success();
}

struct Verifier::State {
    crypto_generichash_blake2b_state hash{};
};

// sodium_ready makes sure libsodium is initialised before the hash state is set up; the State is
// heap-allocated and owned through state_.
Verifier::Verifier(const PublicKey& key, Signature signature)
    : key_(key), signature_(std::move(signature)), state_(new State) {
    (void)sodium_ready();
    // Unkeyed BLAKE2b with the maximum 64-byte digest; the package bytes arrive through update.
    crypto_generichash_blake2b_init(&state_->hash, nullptr, 0, crypto_generichash_blake2b_BYTES_MAX);
}

// The source gives up its state and is left holding nullptr, which its destructor deletes without
// effect.
Verifier::Verifier(Verifier&& other) noexcept
    : key_(other.key_), signature_(std::move(other.signature_)), state_(std::exchange(other.state_, nullptr)) {}

Verifier& Verifier::operator=(Verifier&& other) noexcept {
    if (this != &other) {
        // The current state is freed before the other's is taken over.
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

// Can be called any number of times with consecutive chunks; the digest equals that of all the
// bytes concatenated.
void Verifier::update(const std::uint8_t* data, std::size_t length) {
    crypto_generichash_blake2b_update(&state_->hash, data, length);
}

// Checks in order: the signature form, the trusted comment against the key, then the Ed25519
// signature over the finished digest. The first failure is returned.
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

// Whole-buffer form of Verifier: one update over all the data, then finish.
result<void> verify(const PublicKey& key, const Signature& signature, const std::vector<std::uint8_t>& data) {
    Verifier verifier(key, signature);
    verifier.update(data.data(), data.size());
    return verifier.finish();
}

// Normalises an archive entry name and refuses anything that could land outside the extraction
// folder: other kinds, empty or absolute names, and any .. component. "a//./b" becomes "a/b". For
// a link it also walks the target lexically, from the link's folder (symbolic) or the root (hard),
// refusing any rise above the root.
result<std::string> checked_entry_path(std::string_view name, EntryKind kind, std::string_view link_target) {
    const std::string shown = "\"" + std::string(name) + "\"";
    if (kind == EntryKind::other) {
        return fail("archive entry " + shown + " is not a file, folder or link");
    }
    if (name.empty() || name.front() == '/') {
        return fail("archive entry " + shown + " has an absolute or empty path");
    }
    std::vector<std::string_view> kept;
    for (const auto part : split(name, '/')) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            return fail("archive entry " + shown + " leaves the folder");
        }
        kept.push_back(part);
    }
    std::string path;
    for (const auto part : kept) {
        if (!path.empty()) {
            path += '/';
        }
        path += part;
    }
    if (kind == EntryKind::symlink || kind == EntryKind::hardlink) {
        if (link_target.empty() || link_target.front() == '/') {
            return fail("archive link " + shown + " points outside the folder");
        }
        // A symbolic link resolves from its own folder, a hard link from the root.
        long depth = kind == EntryKind::symlink ? static_cast<long>(kept.size()) - 1 : 0;
        for (const auto part : split(link_target, '/')) {
            if (part.empty() || part == ".") {
                continue;
            }
            // Each component adds a level and each .. removes one. For "a/b/l" pointing to
            // "../../x" the depth goes 1, 0, 1 and passes; "../../../x" reaches -1 and is refused.
            depth += part == ".." ? -1 : 1;
            if (depth < 0) {
                return fail("archive link " + shown + " points outside the folder");
            }
        }
    }
    return path;
}

// Unlike the lexical check, this consults links_, the symbolic links already accepted, so a target
// passing through an earlier link is followed to where it really leads.
result<std::vector<std::string>> EntryChecker::resolve(std::vector<std::string> base, std::string_view path,
                                                       const std::string& shown) const {
    // Walks the path as the kernel will, substituting each link met on the
    // way by its target, relative to the link's own folder.
    constexpr int max_links = 40;
    int links_followed = 0;
    std::vector<std::string> pending;  // components still to walk, the next one last
    const auto push_front = [&pending](std::string_view text) {
        const auto parts = split(text, '/');
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            pending.emplace_back(*it);
        }
    };
    push_front(path);
    std::string joined;
    while (!pending.empty()) {
        const std::string part = std::move(pending.back());
        pending.pop_back();
        if (part.empty() || part == ".") {
            continue;
        }
        // A .. when base is empty would rise above the archive root.
        if (part == "..") {
            if (base.empty()) {
                return fail("archive link " + shown + " points outside the folder");
            }
            base.pop_back();
            continue;
        }
        base.push_back(part);
        joined.clear();
        // Joins base into the path form used as links_ keys, to test whether this prefix is a
        // known link.
        for (const auto& component : base) {
            joined += joined.empty() ? "" : "/";
            joined += component;
        }
        const auto link = links_.find(joined);
        if (link == links_.end()) {
            continue;
        }
        // Caps expansions at 40, so a cycle of links ends in an error instead of looping.
        if (++links_followed > max_links) {
            return fail("archive link " + shown + " is a chain of more than 40 links");
        }
        // The link's name gives way to its target's components, which resolve from the link's own
        // folder, the folder base now holds.
        base.pop_back();
        push_front(link->second);
    }
    return base;
}

// Vets one entry with checked_entry_path, then resolves a link's target through the links recorded
// so far. A symbolic link's own folder is resolved first, since it may pass through an earlier
// link; a hard link's target starts at the root. Entries must be checked in archive order for
// earlier links to be known.
result<std::string> EntryChecker::check(std::string_view name, EntryKind kind, std::string_view link_target) {
    auto path = checked_entry_path(name, kind, link_target);
    if (!path || (kind != EntryKind::symlink && kind != EntryKind::hardlink)) {
        return path;
    }
    const std::string shown = "\"" + std::string(name) + "\"";
    std::vector<std::string> folder;
    if (kind == EntryKind::symlink) {
        const auto slash = path->rfind('/');
        auto parent = resolve(
            {}, slash == std::string::npos ? std::string_view() : std::string_view(*path).substr(0, slash), shown);
        if (!parent) {
            return fail(parent.error());
        }
        folder = std::move(*parent);
    }
    if (auto reached = resolve(std::move(folder), link_target, shown); !reached) {
        return fail(reached.error());
    }
    if (kind == EntryKind::symlink) {
        // Only accepted symbolic links are recorded, keyed by the normalised path, for later
        // entries to resolve through.
        links_.emplace(*path, std::string(link_target));
    }
    return path;
}

}  // namespace norvale::updater
