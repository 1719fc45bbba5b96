#pragma once
// The key-value store files of the page (`norvale-desktop.dat`,
// `norvale-auth.dat`): one JSON object per file in the application's data
// directory, kept in memory once loaded and saved atomically.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace norvale {

class KvStore {
public:
    explicit KvStore(std::filesystem::path path, bool auto_save);

    // Reads the file again, replacing what is in memory. A missing file is an
    // empty store. A file that is not a JSON object is moved aside to
    // `<name>.corrupt` (so the user's data is never silently discarded) and
    // the store starts empty. A file that cannot be read is an error and
    // leaves the store as it was.
    result<void> reload();
    // Writes the whole store atomically (temporary file, flush, rename).
    result<void> save();

    [[nodiscard]] std::optional<nlohmann::json> get(const std::string& key) const;
    [[nodiscard]] bool has(const std::string& key) const;
    // The mutations save at once when the store was opened with auto_save.
    result<void> set(const std::string& key, nlohmann::json value);
    result<bool> erase(const std::string& key);
    result<void> clear();

    [[nodiscard]] const nlohmann::json& entries() const { return values_; }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    void set_auto_save(bool on) { auto_save_ = on; }

private:
    result<void> after_change();

    std::filesystem::path path_;
    nlohmann::json values_ = nlohmann::json::object();
    bool auto_save_;
};

// The store files the page may open, by file name only: a name is looked up
// in a fixed list, so a page can never reach another path.
class KvStoreSet {
public:
    KvStoreSet(result<std::filesystem::path> data_dir, std::vector<std::string> allowed_names);

    // The store of that file name, loaded on first use.
    result<KvStore*> open(std::string_view name, std::optional<bool> auto_save);

private:
    result<std::filesystem::path> data_dir_;
    std::vector<std::string> allowed_names_;
    std::map<std::string, std::unique_ptr<KvStore>, std::less<>> stores_;
};

// The largest store file that is read; the page keeps a few small settings
// there, so a larger file is refused rather than read into memory.
inline constexpr std::size_t max_kv_store_file_size = std::size_t{16} * 1024 * 1024;

}  // namespace norvale
