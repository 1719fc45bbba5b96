#pragma once
// Which archive entries of an update package may be unpacked, and where:
// nothing may land or point outside the new folder.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace norvale::updater {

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
