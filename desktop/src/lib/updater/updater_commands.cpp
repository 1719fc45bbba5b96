#include "commands/command_handlers.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "norvale_config.hpp"
#include "updater/updater_download.hpp"
#include "updater/updater_manifest.hpp"
#include "updater/updater_signature.hpp"
#include "updater/updater_swap.hpp"
#include "updater/updater_unpack.hpp"
#include "updater/updater_version.hpp"

// The updater's commands (`plugin:updater|check`, `download`, `install`,
// `close`). A check that finds a newer, installable package answers a
// resource id; the other commands act on that id. Network and disk work runs
// off the main thread; replies and download events are posted back to it.
namespace norvale::command_handlers {

namespace {

namespace fs = std::filesystem;

constexpr const char* executable_name = "norvale_desktop";

// One offered package and what has been done with it so far.
struct Pending {
    updater::ManifestEntry entry;
    fs::path folder;   // the installed folder it replaces
    fs::path package;  // the verified download, once there
    std::atomic<bool> cancelled{false};
    std::atomic<bool> busy{false};
};

std::mutex pending_mutex;
std::map<std::int64_t, std::shared_ptr<Pending>> pending;
std::int64_t next_rid = 1;

// Taken before any update can move the installed tree: afterwards
// /proc/self/exe names the old, removed file.
const fs::path& own_executable() {
    static const fs::path path = [] {
        std::error_code ec;
        auto resolved = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : resolved;
    }();
    return path;
}

bool allow_loopback_http() {
    return config::dev_build || config::test_build;
}

// A development or test build may be pointed at a local update host.
std::string update_endpoint() {
    if (allow_loopback_http()) {
        if (const char* override_url = std::getenv("NORVALE_UPDATE_ENDPOINT"); override_url && *override_url) {
            return override_url;
        }
    }
    return config::update_endpoint;
}

std::shared_ptr<Pending> find_pending(const json& args) {
    const auto it = args.find("rid");
    if (it == args.end() || !it->is_number_integer()) {
        return nullptr;
    }
    std::lock_guard lock(pending_mutex);
    const auto found = pending.find(it->get<std::int64_t>());
    return found == pending.end() ? nullptr : found->second;
}

void drop_pending(const json& args) {
    std::shared_ptr<Pending> dropped;
    {
        std::lock_guard lock(pending_mutex);
        const auto found = pending.find(args.value("rid", std::int64_t{0}));
        if (found == pending.end()) {
            return;
        }
        dropped = found->second;
        pending.erase(found);
    }
    dropped->cancelled = true;
    if (!dropped->busy && !dropped->package.empty()) {
        std::error_code ec;
        fs::remove(dropped->package, ec);
    }
}

void in_background(CommandContext& ctx, std::function<result<std::string>()> work, Reply reply) {
    Platform* platform = &ctx.platform;
    std::thread([platform, work = std::move(work), reply = std::move(reply)]() mutable {
        result<std::string> answer = fail("updater failed");
        try {
            answer = work();
        } catch (const std::exception& e) {
            answer = fail(std::string("updater failed: ") + e.what());
        }
        platform->run_on_main_thread(
            [reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
    }).detach();
}

result<std::string> check(long timeout_ms) {
    const std::string endpoint = update_endpoint();
    if (endpoint.empty()) {
        return fail("update check failed: this build has no update endpoint");
    }
    auto key = updater::parse_public_key(config::update_public_key);
    if (!key) {
        return fail("update check failed: " + key.error());
    }
    const updater::HttpOptions options{timeout_ms, allow_loopback_http()};
    auto text = updater::fetch_text(endpoint, options);
    if (!text) {
        return fail(text.error());
    }
    auto entry = updater::parse_manifest(*text);
    if (!entry) {
        return fail("update check failed: " + entry.error());
    }
    auto order = updater::compare_versions(entry->version, config::version);
    if (!order) {
        return fail("update check failed: " + order.error());
    }
    if (*order != std::strong_ordering::greater) {
        return std::string("null");
    }
    // Refuse here rather than after the download: the page then offers the download page.
    auto folder = updater::installable_folder(own_executable());
    if (!folder) {
        return fail(folder.error());
    }
    auto item = std::make_shared<Pending>();
    item->entry = *entry;
    item->folder = *folder;
    std::int64_t rid = 0;
    {
        std::lock_guard lock(pending_mutex);
        rid = next_rid++;
        pending.emplace(rid, item);
    }
    json meta = {{"rid", rid}, {"version", entry->version}, {"currentVersion", config::version}};
    if (!entry->notes.empty()) {
        meta["notes"] = entry->notes;
    }
    if (!entry->pub_date.empty()) {
        meta["date"] = entry->pub_date;
    }
    return meta.dump();
}

}  // namespace

void cmd_updater_check(CommandContext& ctx, const json& args, const Reply& reply) {
    (void)own_executable();
    // The contract keeps it within 1 s to 5 min.
    const long timeout_ms = i32_arg(args, "timeout");
    in_background(
        ctx, [timeout_ms] { return check(timeout_ms); }, reply);
}

void cmd_updater_download(CommandContext& ctx, const json& args, const Reply& reply) {
    auto item = find_pending(args);
    if (!item) {
        reply(fail("update download failed: no update with id " + args.value("rid", json()).dump()));
        return;
    }
    if (item->busy.exchange(true)) {
        reply(fail("update download failed: already running"));
        return;
    }
    Platform* platform = &ctx.platform;
    const std::string event = "plugin:updater://download/" + std::to_string(args["rid"].get<std::int64_t>());
    auto emit = [platform, event](const json& payload) {
        platform->run_on_main_thread([platform, event, text = payload.dump()] { platform->emit_event(event, text); });
    };
    in_background(
        ctx,
        [item, emit]() -> result<std::string> {
            struct Release {
                Pending& p;
                ~Release() { p.busy = false; }
            } release{*item};
            auto signature = updater::parse_signature_field(item->entry.signature);
            if (!signature) {
                return fail("update download failed: " + signature.error());
            }
            auto key = updater::parse_public_key(config::update_public_key);
            if (!key) {
                return fail("update download failed: " + key.error());
            }
            // What the signature says it is, checked before anything is fetched: the
            // manifest that names the version is not signed, the comment is.
            if (auto comment = updater::verify_comment(*key, *signature); !comment) {
                return fail("update download failed: " + comment.error());
            }
            if (auto offered =
                    updater::check_release_comment(signature->trusted_comment, item->entry.version, config::version);
                !offered) {
                return fail("update download failed: " + offered.error());
            }
            updater::Verifier verifier(*key, *signature);
            // Only one update runs at a time (the page starts one; a second shell is handed to the first).
            updater::remove_leftovers(item->folder);
            // In the install folder's parent, so the unpacked tree lands on the same file system.
            const fs::path file = updater::sibling_path(item->folder, "download");
            updater::DownloadObserver observer;
            observer.cancelled = &item->cancelled;
            observer.started = [emit](std::optional<std::uint64_t> length) {
                json data = json::object();
                if (length) {
                    data["contentLength"] = *length;
                }
                emit({{"event", "Started"}, {"data", data}});
            };
            observer.progress = [emit](std::uint64_t chunk) {
                emit({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
            };
            updater::HttpOptions options{600000L, allow_loopback_http()};
            // Room for the new tree beside the download; it is about as large as the one installed.
            options.reserve_bytes = updater::tree_size(item->folder);
            auto done = updater::download_verified(item->entry.url, file, verifier, observer, options);
            if (!done) {
                return fail(done.error());
            }
            if (item->cancelled) {
                std::error_code ec;
                fs::remove(file, ec);
                return fail("download cancelled");
            }
            item->package = file;
            emit({{"event", "Finished"}});
            return std::string("null");
        },
        reply);
}

void cmd_updater_install(CommandContext& ctx, const json& args, const Reply& reply) {
    auto item = find_pending(args);
    if (!item || item->package.empty()) {
        reply(fail("update install failed: nothing downloaded for id " + args.value("rid", json()).dump()));
        return;
    }
    if (item->busy.exchange(true)) {
        reply(fail("update install failed: already running"));
        return;
    }
    in_background(
        ctx,
        [item]() -> result<std::string> {
            struct Release {
                Pending& p;
                ~Release() {
                    std::error_code ec;
                    fs::remove(p.package, ec);
                    p.package.clear();
                    p.busy = false;
                }
            } release{*item};
            const fs::path staging = updater::sibling_path(item->folder, "new");
            if (auto unpacked = updater::unpack_package(item->package, staging); !unpacked) {
                return fail(unpacked.error());
            }
            if (auto swapped = updater::swap_in(staging, item->folder, executable_name); !swapped) {
                std::error_code ec;
                fs::remove_all(staging, ec);
                return fail(swapped.error());
            }
            return std::string("null");
        },
        reply);
}

void cmd_updater_close(CommandContext& /*ctx*/, const json& args, const Reply& reply) {
    drop_pending(args);
    reply(std::string("null"));
}

}  // namespace norvale::command_handlers
