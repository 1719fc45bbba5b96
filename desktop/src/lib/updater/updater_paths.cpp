/*
 * Decides where each entry of an update archive may be written. checked_entry_path judges one
 * entry alone: it refuses absolute names, ".." steps and special files, normalises the name, and
 * counts how far a link's target climbs. EntryChecker::check runs that same test first. For links,
 * it then walks the target as the kernel would, through the symbolic links it accepted earlier and
 * recorded in links_. Entries therefore have to pass through one checker, in archive order.
 */
#include "updater/updater_paths.hpp"

#include <utility>

#include "updater/updater_text.hpp"

namespace norvale::updater {

using detail::split;

result<std::string> checked_entry_path(std::string_view name, EntryKind kind, std::string_view link_target) {
    // The name goes into messages as given, inside quotes.
    const std::string shown = "\"" + std::string(name) + "\"";
    if (kind == EntryKind::other) {
        return fail("archive entry " + shown + " is not a file, folder or link");
    }
    // A bare "./" is not empty: it passes here and normalises to "", the archive's root.
    if (name.empty() || name.front() == '/') {
        return fail("archive entry " + shown + " has an absolute or empty path");
    }
    std::vector<std::string_view> kept;
    for (const auto part : split(name, '/')) {
        // Empty parts from doubled or trailing slashes are dropped, and so are "." parts. For
        // example, "./share/icons/" becomes "share/icons".
        if (part.empty() || part == ".") {
            continue;
        }
        // Any ".." in a name is refused, even one that stays inside, such as "bin/../x".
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
        // Depth counts folders below the root. For "lib/up" -> "../bin/norvale_desktop", depth
        // starts at 1 and goes 0, 1, 2, so the link is accepted. For "lib/escape" -> "../../etc",
        // it reaches -1 and is refused.
        for (const auto part : split(link_target, '/')) {
            if (part.empty() || part == ".") {
                continue;
            }
            depth += part == ".." ? -1 : 1;
            // The check runs after every step, so a target that leaves the folder and comes back
            // is still refused.
            if (depth < 0) {
                return fail("archive link " + shown + " points outside the folder");
            }
        }
    }
    return path;
}

result<std::vector<std::string>> EntryChecker::resolve(std::vector<std::string> base, std::string_view path,
                                                       const std::string& shown) const {
    // Walks the path as the kernel will, substituting each link met on the
    // way by its target, relative to the link's own folder.
    constexpr int max_links = 40;
    int links_followed = 0;
    std::vector<std::string> pending;  // components still to walk, the next one last
    // The parts are pushed in reverse, so the target's first part ends up last and is walked next,
    // ahead of whatever followed the link.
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
        if (part == "..") {
            // Stepping above the root fails at once; otherwise ".." drops the last component
            // reached.
            if (base.empty()) {
                return fail("archive link " + shown + " points outside the folder");
            }
            base.pop_back();
            continue;
        }
        base.push_back(part);
        joined.clear();
        // After each component, the whole path reached so far is looked up among the recorded
        // links.
        for (const auto& component : base) {
            joined += joined.empty() ? "" : "/";
            joined += component;
        }
        const auto link = links_.find(joined);
        if (link == links_.end()) {
            continue;
        }
        // With x -> y and y -> x, walking x switches between them until the 41st link is refused.
        if (++links_followed > max_links) {
            return fail("archive link " + shown + " is a chain of more than 40 links");
        }
        // The link's own name is removed, so its target resolves from the link's folder, as the
        // earlier comment says.
        base.pop_back();
        push_front(link->second);
    }
    return base;
}

result<std::string> EntryChecker::check(std::string_view name, EntryKind kind, std::string_view link_target) {
    auto path = checked_entry_path(name, kind, link_target);
    // Files and folders are settled by the single-entry check; only links are walked through
    // earlier links.
    if (!path || (kind != EntryKind::symlink && kind != EntryKind::hardlink)) {
        return path;
    }
    const std::string shown = "\"" + std::string(name) + "\"";
    std::vector<std::string> folder;
    // The parent folder is itself resolved through earlier links. With "lib -> ." recorded,
    // "lib/up -> .." has a parent that reaches the root, so ".." leaves. A hard link starts from
    // the root, with an empty folder.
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
        // Only accepted symbolic links are recorded. Hard links are not, so later paths are never
        // redirected through them.
        links_.emplace(*path, std::string(link_target));
    }
    return path;
}

}  // namespace norvale::updater
