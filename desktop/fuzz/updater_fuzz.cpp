// The updater's core, fed what a hostile update host could send: the
// manifest, the signature file, the archive's entry names and link targets,
// and versions. Never crashes; never copies an untrusted value whole into a
// message; whatever it accepts keeps its promises (a manifest's version is a
// version, a signature is prehashed with a one-line comment, an admitted
// entry stays inside the folder, versions are ordered one way).
//
// The first byte picks the rule; the rest is its input.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "updater/updater_manifest.hpp"
#include "updater/updater_paths.hpp"
#include "updater/updater_signature.hpp"
#include "updater/updater_version.hpp"

namespace {

using namespace norvale::updater;

// Longer than any message the updater writes about values it was given
// (each untrusted text it shows is cut at 80 bytes, at most 4 bytes each
// once escaped), far shorter than a value copied whole.
constexpr std::size_t max_message = 1024;

void expect(bool holds) {
    if (!holds) {
        std::abort();
    }
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return out;
}

void manifest(std::string_view text) {
    const auto entry = parse_manifest(text);
    if (!entry) {
        expect(entry.error().size() < max_message);
        return;
    }
    expect(parse_version(entry->version).has_value());
    expect(!entry->url.empty() && !entry->signature.empty());
}

void signature(std::string_view text) {
    for (const auto& parsed : {parse_signature(text), parse_signature_field(text)}) {
        if (!parsed) {
            expect(parsed.error().size() < max_message);
            continue;
        }
        expect(parsed->prehashed);
        expect(parsed->trusted_comment.find('\n') == std::string::npos);
        // No key signs fuzzed bytes: the checks refuse, with bounded messages.
        const PublicKey key{};
        const auto comment = verify_comment(key, *parsed);
        expect(!comment.ok() || parsed->key_id == key.key_id);
        const auto release = check_release_comment(parsed->trusted_comment, "1.0.0", "0.9.0");
        expect(release.ok() || release.error().size() < max_message);
        Verifier verifier(key, *parsed);
        verifier.update(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        expect(!verifier.finish().ok());
    }
}

// One entry a line: a kind letter (f, d, s, h, anything else), the name, a
// tab, the link target.
void entries(std::string_view text) {
    EntryChecker checker;
    for (const auto line : lines(text)) {
        if (line.empty()) {
            continue;
        }
        EntryKind kind = EntryKind::other;
        switch (line.front()) {
            case 'f':
                kind = EntryKind::file;
                break;
            case 'd':
                kind = EntryKind::directory;
                break;
            case 's':
                kind = EntryKind::symlink;
                break;
            case 'h':
                kind = EntryKind::hardlink;
                break;
            default:
                break;
        }
        const auto rest = line.substr(1);
        const auto tab = rest.find('\t');
        const auto name = rest.substr(0, tab);
        const auto target = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
        const auto path = checker.check(name, kind, target);
        if (!path) {
            expect(kind != EntryKind::other || path.error().ends_with("is not a file, folder or link"));
            continue;
        }
        expect(kind != EntryKind::other);
        expect(path->empty() || (path->front() != '/' && path->back() != '/'));
        std::size_t start = 0;
        while (start <= path->size() && !path->empty()) {
            const std::size_t end = path->find('/', start);
            const auto part =
                std::string_view(*path).substr(start, end == std::string::npos ? std::string::npos : end - start);
            expect(!part.empty() && part != "." && part != "..");
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        if (kind == EntryKind::symlink || kind == EntryKind::hardlink) {
            expect(!target.empty() && target.front() != '/');
        }
    }
}

void versions(std::string_view text) {
    const auto split = text.find('\n');
    if (split == std::string_view::npos) {
        (void)parse_version(text);
        return;
    }
    const auto a = text.substr(0, split);
    const auto b = text.substr(split + 1);
    const auto ab = compare_versions(a, b);
    const auto ba = compare_versions(b, a);
    expect(ab.ok() == ba.ok());
    if (ab.ok()) {
        expect(*ab == (0 <=> *ba));
        expect(std::is_eq(*compare_versions(a, a)));
    } else {
        expect(ab.error().size() < max_message + text.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
        case 0:
            manifest(input);
            break;
        case 1:
            signature(input);
            break;
        case 2:
            entries(input);
            break;
        default:
            versions(input);
            break;
    }
    return 0;
}
