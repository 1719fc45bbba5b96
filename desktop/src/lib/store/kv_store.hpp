#pragma once
// The key-value store files of the page (`norvale-desktop.dat`,
// `norvale-auth.dat`): one JSON object per file in the application's data
// directory, kept in memory once loaded and saved atomically.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/store_writer.hpp"
#include "support/result.hpp"

namespace norvale {

class KvStore {
public:
    // With a `writer`, changes are written behind (see StoreWriter);
    // without one, each save writes at once.
    explicit KvStore(std::filesystem::path path, bool auto_save, StoreWriter* writer = nullptr);

    // Reads the file again, replacing what is in memory. A missing file is an
    // empty store. A file that is not a JSON object is moved aside to
    // `<name>.corrupt`, and one over the size limit to `<name>.too-large`
    // (so the user's data is never silently discarded, and the store stays
    // usable); the store then starts empty and `load_warning` says what
    // happened. A file that cannot be read is an error and leaves the store
    // as it was.
    result<void> reload();
    // Writes the whole store atomically (temporary file, flush, rename) and
    // waits for it.
    result<void> save();
    // Writes the whole store without blocking the caller; `done` gets the
    // outcome on the writer's thread (at once, on the caller's, without a
    // writer).
    void save_async(std::function<void(result<void>)> done);
    // Why the last load started from an empty store, if it had to.
    [[nodiscard]] const std::optional<std::string>& load_warning() const { return load_warning_; }

    [[nodiscard]] std::optional<nlohmann::json> get(const std::string& key) const;
    [[nodiscard]] bool has(const std::string& key) const;
    // The mutations save when the store was opened with auto_save. A change
    // that would make the file larger than `max_kv_store_file_size` is
    // refused and leaves the store as it was: the file must always be one
    // that the next start can read back.
    result<void> set(const std::string& key, nlohmann::json value);
    result<bool> erase(const std::string& key);
    result<void> clear();

    [[nodiscard]] const nlohmann::json& entries() const { return values_; }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    void set_auto_save(bool on) { auto_save_ = on; }

private:
    result<void> commit(nlohmann::json values, const std::string& what);

    std::filesystem::path path_;
    nlohmann::json values_ = nlohmann::json::object();
    bool auto_save_;
    StoreWriter* writer_;
    std::optional<std::string> load_warning_;
};

// The store files the page may open, by file name only: a name is looked up
// in a fixed list, so a page can never reach another path.
class KvStoreSet {
public:
    // With `write_behind`, the stores' changes are written on a worker
    // thread that long after the first change of a burst.
    KvStoreSet(result<std::filesystem::path> data_dir, std::vector<std::string> allowed_names,
               std::optional<std::chrono::milliseconds> write_behind = std::nullopt);

    // The store of that file name, loaded on first use. Temporary files that
    // an interrupted write of it left behind are removed first.
    result<KvStore*> open(std::string_view name, std::optional<bool> auto_save);
    // Writes every pending change and waits for it (the end of the process).
    void flush_all();

private:
    result<std::filesystem::path> data_dir_;
    std::unique_ptr<StoreWriter> writer_;
    std::vector<std::string> allowed_names_;
    std::map<std::string, std::unique_ptr<KvStore>, std::less<>> stores_;
};

// The largest store file that is read or written; the page keeps a few small
// settings there, so a larger file is refused rather than read into memory.
inline constexpr std::size_t max_kv_store_file_size = std::size_t{16} * 1024 * 1024;

// Removes the temporary files that an interrupted atomic write of `target`
// left beside it (`.<name>.tmp-XXXXXX`, the pattern of write_file_atomically).
// Answers how many were removed.
std::size_t remove_stale_temporaries(const std::filesystem::path& target);

}  // namespace norvale
