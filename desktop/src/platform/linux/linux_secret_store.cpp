// Secure storage in the Secret Service (GNOME Keyring, KWallet) through
// libsecret. Values never touch a plain file: when the service fails, the
// failure is the answer.

#include <libsecret/secret.h>

#include <memory>

#include "linux_commands.hpp"
#include "norvale_config.hpp"

namespace norvale {

namespace {

// Reads, stores and removes string values in the Secret Service through libsecret's asynchronous
// password calls, with items told apart by a single "key" attribute under a schema named
// config::identifier. Each call allocates a Pending holding the key and the caller's callback and
// passes it as user data. Each completion lambda takes it back into a unique_ptr, so it is freed
// on every path. Service errors become fail results that name the operation and the key.
const SecretSchema* secret_schema() {
    // The function-local static is built once and keeps one address for the whole process. With
    // SECRET_SCHEMA_NONE the schema name also takes part in matching, and the null-named entry
    // ends the attribute list.
    static const SecretSchema schema = {
        config::identifier,
        SECRET_SCHEMA_NONE,
        {
            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Lives from the start of the asynchronous call until its completion lambda, which is the only
// place it is deleted.
template <typename T>
struct Pending {
    std::string key;
    std::function<void(T)> done;
};

// Handles a missing error, so a call that fails without a GError still yields "unknown error".
std::string message_of(const GError* error) {
    return error != nullptr && error->message != nullptr ? error->message : "unknown error";
}

}  // namespace

// done gets the value when an item matches, an empty optional when none does, and a failure when
// the service reports an error.
void LinuxServices::secret_get(const std::string& key, std::function<void(result<std::optional<std::string>>)> done) {
    using P = Pending<result<std::optional<std::string>>>;
    auto* pending = new P{key, std::move(done)};
    secret_password_lookup(
        secret_schema(), nullptr,
        +[](GObject* /*source*/, GAsyncResult* res, gpointer data) {
            std::unique_ptr<P> p(static_cast<P*>(data));
            g_autoptr(GError) error = nullptr;
            // The error is checked first because the lookup returns null both when nothing matches
            // and when it fails.
            gchar* value = secret_password_lookup_finish(res, &error);
            if (error != nullptr) {
                p->done(fail("secure storage read of \"" + p->key + "\" failed: " + message_of(error)));
                return;
            }
            if (value == nullptr) {
                p->done(std::optional<std::string>());
                return;
            }
            std::optional<std::string> text(value);
            secret_password_free(value);  // wipes the copy libsecret made
            p->done(std::move(text));
        },
        pending, "key", key.c_str(), nullptr);
}

void LinuxServices::secret_set(const std::string& key, const std::string& value,
                               std::function<void(result<void>)> done) {
    using P = Pending<result<void>>;
    auto* pending = new P{key, std::move(done)};
    // The label shown in keyring tools is the product name, a space, then the key.
    const std::string label = std::string(config::product_name) + " " + key;
    // The item goes to the default collection; the trailing "key", key and nullptr arguments are
    // the attribute list, ended by nullptr.
    secret_password_store(
        secret_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
        +[](GObject* /*source*/, GAsyncResult* res, gpointer data) {
            std::unique_ptr<P> p(static_cast<P*>(data));
            g_autoptr(GError) error = nullptr;
            // Both a FALSE result and a set error count as failure; FALSE without an error reports
            // "unknown error".
            if (secret_password_store_finish(res, &error) == FALSE || error != nullptr) {
                p->done(fail("secure storage write of \"" + p->key + "\" failed: " + message_of(error)));
                return;
            }
            p->done(success());
        },
        pending, "key", key.c_str(), nullptr);
}

// Removing a key that has no item succeeds.
void LinuxServices::secret_remove(const std::string& key, std::function<void(result<void>)> done) {
    using P = Pending<result<void>>;
    auto* pending = new P{key, std::move(done)};
    secret_password_clear(
        secret_schema(), nullptr,
        +[](GObject* /*source*/, GAsyncResult* res, gpointer data) {
            std::unique_ptr<P> p(static_cast<P*>(data));
            g_autoptr(GError) error = nullptr;
            // FALSE without an error only means there was nothing to remove.
            secret_password_clear_finish(res, &error);
            if (error != nullptr) {
                p->done(fail("secure storage removal of \"" + p->key + "\" failed: " + message_of(error)));
                return;
            }
            p->done(success());
        },
        pending, "key", key.c_str(), nullptr);
}

}  // namespace norvale
