/*
 * Turns the text of the unsigned update manifest into the single ManifestEntry for one build
 * target, or into a failure that says why. A cheap bracket count runs first, so a deeply nested
 * text is refused before nlohmann::json builds anything from it. Only then is the text parsed,
 * without exceptions. The version and the target's url and signature are required, while notes and
 * pub_date fall back to empty. Manifest values reach a message only through shown_text or as the
 * name of their JSON type.
 */
#include "updater/updater_manifest.hpp"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "updater/updater_text.hpp"
#include "updater/updater_version.hpp"

namespace norvale::updater {

using detail::shown_text;

namespace {

using json = nlohmann::json;

// How deeply arrays and objects nest in a JSON text, counted without reading
// it (brackets inside strings do not count), stopping once past `limit`.
int json_depth(std::string_view text, int limit) {
    // `depth` is the current nesting and `deepest` its maximum so far. A closer that has no opener
    // can drive `depth` below zero, which only lowers later counts.
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        // A quote outside a string opens one; inside a string, a backslash makes the next
        // character inert, so an escaped quote does not end the string early.
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Each opener raises `deepest` by at most one, so the early return yields exactly
            // limit + 1. With limit 8, a text of 100000 brackets returns 9 after the ninth one.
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

}  // namespace

result<ManifestEntry> parse_manifest(std::string_view text, std::string_view target) {
    if (json_depth(text, max_manifest_depth) > max_manifest_depth) {
        return fail("update manifest nests deeper than " + std::to_string(max_manifest_depth) + " levels");
    }
    // With no callback and exceptions off, input that is not JSON yields a discarded value instead
    // of throwing.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return fail("update manifest is not a JSON object");
    }
    const auto text_field = [](const json& object, const char* key) -> std::optional<std::string> {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string()) {
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    ManifestEntry entry;
    const auto version = text_field(doc, "version");
    if (!version || !parse_version(*version)) {
        // The message names what stood there: "missing", the text through shown_text, or the JSON
        // type. For example, an array gives "a JSON array instead of a text".
        const auto given = doc.find("version");
        return fail("update manifest has no valid version: " +
                    (given == doc.end()   ? std::string("missing")
                     : given->is_string() ? shown_text(given->get_ref<const std::string&>())
                                          : std::string("a JSON ") + json_kind(*given) + " instead of a text"));
    }
    entry.version = *version;
    entry.notes = text_field(doc, "notes").value_or("");
    entry.pub_date = text_field(doc, "pub_date").value_or("");
    const auto platforms = doc.find("platforms");
    // A target key that holds a string, null or array counts as having no package, just like an
    // absent key.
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

}  // namespace norvale::updater
