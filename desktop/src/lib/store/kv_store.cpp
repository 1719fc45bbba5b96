/*
 * Keeps JSON-object key-value stores in memory, one file each, and writes them either directly
 * with write_file_atomically or through a shared StoreWriter that writes behind. KvStoreSet maps
 * allowed file names to lazily loaded KvStore objects that it owns and hands out as raw pointers,
 * all sharing its one writer. Every mutation builds a changed copy and passes it to commit, which
 * checks the serialised size before replacing the in-memory values, so a refused change leaves the
 * store untouched. reload first flushes pending writes for its path, then reads, and moves an
 * oversized or unparsable file aside.
 */
#include "store/kv_store.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <system_error>

#include "support/atomic_file.hpp"

namespace norvale {

namespace {

// Compact dump; invalid UTF-8 in strings is replaced instead of throwing, so serialising does not
// fail.
std::string store_text(const nlohmann::json& values) {
    return values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

KvStore::KvStore(std::filesystem::path path, bool auto_save, StoreWriter* writer)
    : path_(std::move(path)), auto_save_(auto_save), writer_(writer) {}

result<void> KvStore::reload() {
    if (writer_ != nullptr) {
        // What is still pending must be on the disk before it is read back
        // (nothing new is written: the store may not be loaded yet).
        std::promise<void> written;
        // The promise lives in this frame, and waiting on its future keeps the captured reference
        // valid until the callback runs; the outcome is ignored, so a failed pending write does
        // not stop the read.
        writer_->flush(path_, [&written](const result<void>& /*outcome*/) { written.set_value(); });
        written.get_future().wait();
    }
    std::error_code ec;
    // Moves the file out of the way so that the store stays usable, keeping
    // its bytes for the user, and says so.
    auto set_aside = [&](const char* suffix, const std::string& why) -> result<void> {
        auto aside = path_;
        aside += suffix;
        // Renaming keeps the user's bytes; only if it fails is reload an error, and the in-memory
        // values are then left as they were.
        std::filesystem::rename(path_, aside, ec);
        if (ec) {
            return fail("store " + path_.string() + " " + why + " and could not be moved aside: " + ec.message());
        }
        load_warning_ = "store " + path_.string() + " " + why + "; moved aside to " + aside.string();
        // The warning is printed as well as kept, so it shows even if nothing asks for
        // load_warning.
        std::fprintf(stderr, "Norvale desktop: %s\n", load_warning_->c_str());
        values_ = nlohmann::json::object();
        return success();
    };
    // Cleared first so that a warning describes only this load.
    load_warning_.reset();
    // exists reports errors through ec; only a definite absence is treated as an empty store.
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
    // The size is checked before reading so an oversized file is never loaded: a 17 MiB file, for
    // example, is over the 16 MiB limit and is moved to .too-large.
    if (size > max_kv_store_file_size) {
        return set_aside(".too-large", "has " + std::to_string(size) + " bytes, over the limit of " +
                                           std::to_string(max_kv_store_file_size));
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        return fail("read store " + path_.string() + " failed: " + errno_text(errno));
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return fail("read store " + path_.string() + " failed: read error");
    }
    // A non-throwing parse: invalid JSON gives a discarded value, and valid JSON that is not an
    // object is set aside as well.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return set_aside(".corrupt", "is not a JSON object");
    }
    values_ = std::move(parsed);
    return success();
}

result<void> KvStore::save() {
    std::error_code ec;
    // The parent directory is created on every save, so a removed data directory comes back.
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) {
        return fail("save store " + path_.string() + " failed: " + ec.message());
    }
    if (writer_ != nullptr) {
        auto outcome = std::make_shared<std::promise<result<void>>>();
        auto answered = outcome->get_future();
        // The promise is held by shared_ptr because std::function needs a copyable callable and a
        // promise can only be moved; save then blocks on the future.
        save_async([outcome](result<void> done) { outcome->set_value(std::move(done)); });
        return answered.get();
    }
    if (auto written = write_file_atomically(path_, store_text(values_)); !written) {
        return fail("save store failed: " + written.error());
    }
    return success();
}

void KvStore::save_async(std::function<void(result<void>)> done) {
    if (writer_ == nullptr) {
        // Without a writer the synchronous save runs, and done is called on the caller's thread.
        done(save());
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) {
        done(fail("save store " + path_.string() + " failed: " + ec.message()));
        return;
    }
    writer_->schedule(path_, store_text(values_));
    // done goes to the writer's flush for this path instead of being called here, so its outcome
    // comes from the writer.
    writer_->flush(path_, std::move(done));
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

result<void> KvStore::commit(nlohmann::json values, const std::string& what) {
    std::string text = store_text(values);
    // The text serialised once here serves both the size check and the scheduled write.
    if (text.size() > max_kv_store_file_size) {
        return fail(what + " refused: the store " + path_.filename().string() + " would hold " +
                    std::to_string(text.size()) + " bytes, over the limit of " +
                    std::to_string(max_kv_store_file_size));
    }
    values_ = std::move(values);
    // Without auto-save the change stays in memory until save or save_async.
    if (!auto_save_) {
        return success();
    }
    if (writer_ != nullptr) {
        std::error_code ec;
        std::filesystem::create_directories(path_.parent_path(), ec);
        if (ec) {
            return fail("save store " + path_.string() + " failed: " + ec.message());
        }
        // With a writer the change is only scheduled, so success here does not mean the file has
        // been written.
        writer_->schedule(path_, std::move(text));
        return success();
    }
    return save();
}

result<void> KvStore::set(const std::string& key, nlohmann::json value) {
    // Changes are made to a copy, so a refused change never touches values_.
    nlohmann::json changed = values_;
    changed[key] = std::move(value);
    return commit(std::move(changed), "set " + key);
}

result<bool> KvStore::erase(const std::string& key) {
    // Erasing a missing key is no change: it returns false and saves nothing.
    if (!values_.contains(key)) {
        return false;
    }
    nlohmann::json changed = values_;
    changed.erase(key);
    // A failed save is reported as failure, yet values_ already holds the change, since commit
    // replaces it before saving.
    if (auto saved = commit(std::move(changed), "delete " + key); !saved) {
        return fail(saved.error());
    }
    return true;
}

result<void> KvStore::clear() {
    return commit(nlohmann::json::object(), "clear");
}

std::size_t remove_stale_temporaries(const std::filesystem::path& target) {
    // For example, target norvale-auth.dat gives the prefix .norvale-auth.dat.tmp-, and only names
    // exactly six characters longer match.
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    constexpr std::size_t random_part = 6;  // mkstemp's XXXXXX
    std::size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(target.parent_path(), ec);
    // A missing or unreadable directory means nothing is removed.
    if (ec) {
        return 0;
    }
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        // Passing ec keeps a bad entry from throwing; non-regular entries and failed removals are
        // not counted.
        if (name.size() == prefix.size() + random_part && name.starts_with(prefix) && entry.is_regular_file(ec) &&
            std::filesystem::remove(entry.path(), ec)) {
            ++removed;
        }
    }
    return removed;
}

KvStoreSet::KvStoreSet(result<std::filesystem::path> data_dir, std::vector<std::string> allowed_names,
                       std::optional<std::chrono::milliseconds> write_behind)
    : data_dir_(std::move(data_dir)),
      writer_(write_behind ? std::make_unique<StoreWriter>(*write_behind) : nullptr),
      allowed_names_(std::move(allowed_names)) {}

void KvStoreSet::flush_all() {
    if (writer_) {
        writer_->flush_all_and_wait();
    }
}

result<KvStore*> KvStoreSet::open(std::string_view name, std::optional<bool> auto_save) {
    // The name must match a listed name exactly, so no path is built from an unlisted name.
    if (std::find(allowed_names_.begin(), allowed_names_.end(), name) == allowed_names_.end()) {
        return fail("unknown store file \"" + std::string(name) + "\"");
    }
    if (const auto it = stores_.find(name); it != stores_.end()) {
        // An already open store keeps its loaded values; only auto_save is updated, and only when
        // given.
        if (auto_save) {
            it->second->set_auto_save(*auto_save);
        }
        return it->second.get();
    }
    // The data directory's error is reported only when a store must actually be loaded.
    if (!data_dir_) {
        return fail("resolve app_data_dir failed: " + data_dir_.error());
    }
    const auto path = *data_dir_ / name;
    // Nothing of this process writes the store before it is opened, and a
    // second process never runs: every temporary left is a crashed write's.
    remove_stale_temporaries(path);
    // A new store has auto-save on unless the caller says otherwise.
    auto store = std::make_unique<KvStore>(path, auto_save.value_or(true), writer_.get());
    // A failed load registers nothing, so a later open tries again.
    if (auto loaded = store->reload(); !loaded) {
        return fail(loaded.error());
    }
    auto* raw = store.get();
    // The pointer stays valid while the set lives, because the map owns the store through a
    // unique_ptr.
    stores_.emplace(std::string(name), std::move(store));
    return raw;
}

}  // namespace norvale
