#pragma once
// The update manifest (desktop-latest.json): what it offers this machine.

#include <string>
#include <string_view>

#include "support/result.hpp"

namespace norvale::updater {

// The manifest's key for this build's packages.
inline constexpr std::string_view target_name = "linux-x86_64";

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

}  // namespace norvale::updater
