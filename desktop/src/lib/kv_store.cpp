/*
 * Keeps one JSON object per store file in memory and writes it back on demand. KvStoreSet::open
 * checks a file name against its allowed list, creates a KvStore under the data directory on first
 * use, loads it with reload, and hands out a pointer owned by the set's map. Every mutation ends
 * in after_change, which writes the whole object through save when auto-save is on. Otherwise
 * changes stay in memory until save is called. reload refuses oversized or unreadable files, and
 * save creates the parent folders before writing through write_file_atomically.
 */
#include "kv_store.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "atomic_file.hpp"

namespace norvale {

KvStore::KvStore(std::filesystem::path path, bool auto_save) : path_(std::move(path)), auto_save_(auto_save) {}

result<void> KvStore::reload() {
    std::error_code ec;
    // exists also returns false when it fails, so ec is checked first; only a file that is really
    // absent gives an empty store.
    if (!std::filesystem::exists(path_, ec)) {
        if (ec) {
            return fail("read store " + path_.string() + " failed: " + ec.message());
        }
        values_ = nlohmann::json::object();
        return success();
    }
    const auto size = std::filesystem::file_size(path_, ec);
    if (ec) {
        return fail("read store " + path_.string() + " failed: " + ec.message());
    }
    // Checked before any read, so the largest accepted file is 16 * 1024 * 1024 = 16777216 bytes.
    if (size > max_kv_store_file_size) {
        return fail("read store " + path_.string() + " failed: " + std::to_string(size) +
                    " bytes exceed the limit of " + std::to_string(max_kv_store_file_size));
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        return fail("read store " + path_.string() + " failed: " + errno_text(errno));
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return fail("read store " + path_.string() + " failed: read error");
    }
    // With exceptions off, bad JSON yields a discarded value instead of throwing. Valid JSON that
    // is not an object, such as an array, is treated the same way by is_object.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        auto aside = path_;
        aside += ".corrupt";
        std::filesystem::rename(path_, aside, ec);
        // If the rename fails, values_ keeps its previous contents and the error is returned.
        if (ec) {
            return fail("store " + path_.string() +
                        " is not a JSON object and could not be moved aside: " + ec.message());
        }
        values_ = nlohmann::json::object();
        return success();
    }
    values_ = std::move(parsed);
    return success();
}

result<void> KvStore::save() {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) {
        return fail("save store " + path_.string() + " failed: " + ec.message());
    }
    // The output is compact, with no spaces, as in {"k":1}. Non-ASCII is kept as is, and invalid
    // UTF-8 is replaced rather than raising an exception.
    const std::string text = values_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto written = write_file_atomically(path_, text); !written) {
        return fail("save store failed: " + written.error());
    }
    return success();
}

std::optional<nlohmann::json> KvStore::get(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return *it;
}

bool KvStore::has(const std::string& key) const {
    return values_.contains(key);
}

result<void> KvStore::after_change() {
    return auto_save_ ? save() : success();
}

result<void> KvStore::set(const std::string& key, nlohmann::json value) {
    // values_ is always an object, so operator[] either inserts or overwrites. If the save then
    // fails, the new value stays in memory and only the error is returned.
    values_[key] = std::move(value);
    return after_change();
}

result<bool> KvStore::erase(const std::string& key) {
    // Erasing an absent key neither saves nor fails: it returns false.
    const bool existed = values_.erase(key) > 0;
    if (existed) {
        if (auto saved = after_change(); !saved) {
            return fail(saved.error());
        }
    }
    return existed;
}

result<void> KvStore::clear() {
    values_ = nlohmann::json::object();
    return after_change();
}

KvStoreSet::KvStoreSet(result<std::filesystem::path> data_dir, std::vector<std::string> allowed_names)
    : data_dir_(std::move(data_dir)), allowed_names_(std::move(allowed_names)) {}

result<KvStore*> KvStoreSet::open(std::string_view name, std::optional<bool> auto_save) {
    // Names must match a list entry exactly, so "../x", absolute paths and "" are refused unless
    // they are listed themselves.
    if (std::find(allowed_names_.begin(), allowed_names_.end(), name) == allowed_names_.end()) {
        return fail("unknown store file \"" + std::string(name) + "\"");
    }
    if (const auto it = stores_.find(name); it != stores_.end()) {
        // An already open store changes its auto-save only when a value is given; nullopt keeps
        // the current setting.
        if (auto_save) {
            it->second->set_auto_save(*auto_save);
        }
        return it->second.get();
    }
    // The data directory error is reported only when a store must be created.
    if (!data_dir_) {
        return fail("resolve app_data_dir failed: " + data_dir_.error());
    }
    // Auto-save defaults to on when the first open gives no value.
    auto store = std::make_unique<KvStore>(*data_dir_ / name, auto_save.value_or(true));
    // A failed load caches nothing, so the next open tries again.
    if (auto loaded = store->reload(); !loaded) {
        return fail(loaded.error());
    }
    // The pointer is taken before the move; it stays valid because the map keeps the unique_ptr
    // for the set's lifetime.
    auto* raw = store.get();
    stores_.emplace(std::string(name), std::move(store));
    return raw;
}

}  // namespace norvale
