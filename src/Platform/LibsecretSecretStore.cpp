#include "Platform/LibsecretSecretStore.h"

#include <dlfcn.h>
#include <libsecret/secret.h>

#include "Support/LibrarySymbols.h"
#include "Support/UiThread.h"

namespace Platform {

namespace {

// libsecret (with GIO and the libraries GIO brings) is loaded when the secret service is first
// asked, not at every start of the program. Loaded with its symbols kept local.
struct SecretLibrary {
    decltype(&::secret_password_lookup_binary_sync) password_lookup_binary_sync = nullptr;
    decltype(&::secret_password_store_binary_sync) password_store_binary_sync = nullptr;
    decltype(&::secret_password_clear_sync) password_clear_sync = nullptr;
    decltype(&::secret_value_new) value_new = nullptr;
    decltype(&::secret_value_get) value_get = nullptr;
    decltype(&::secret_value_unref) value_unref = nullptr;
    decltype(&::secret_service_search_sync) service_search_sync = nullptr;
    decltype(&::secret_item_get_locked) item_get_locked = nullptr;
    decltype(&::g_object_unref) object_unref = nullptr;

    static SecretLibrary load()
    {
        // Never closed: GLib's types registered by the library must stay.
        void* handle = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw Support::SecretStoreError("secret service: the secret library could not be loaded");
        SecretLibrary library;
        Support::LibrarySymbols bind(handle);
        bind(library.password_lookup_binary_sync, "secret_password_lookup_binary_sync");
        bind(library.password_store_binary_sync, "secret_password_store_binary_sync");
        bind(library.password_clear_sync, "secret_password_clear_sync");
        bind(library.value_new, "secret_value_new");
        bind(library.value_get, "secret_value_get");
        bind(library.value_unref, "secret_value_unref");
        bind(library.service_search_sync, "secret_service_search_sync");
        bind(library.item_get_locked, "secret_item_get_locked");
        bind(library.object_unref, "g_object_unref");
        if (!bind.complete())
            throw Support::SecretStoreError("secret service: the secret library could not be loaded");
        return library;
    }
};

const SecretLibrary& secretLibrary()
{
    static const SecretLibrary library = SecretLibrary::load();
    return library;
}

const SecretSchema* schema()
{
    // SECRET_SCHEMA_NONE: lookups match the schema name too, so items other programs keep
    // under the same attribute names are never read or cleared.
    static const SecretSchema corvelleSchema = {
        LibsecretSecretStore::schemaName.data(),
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
    };
    return &corvelleSchema;
}

// Takes ownership of a GError and throws it as SecretStoreError. The message comes from the
// service and D-Bus; it never holds a secret.
[[noreturn]] void fail(const char* action, GError* error)
{
    std::string message = std::string("secret service: ") + action + " failed: " + (error ? error->message : "unknown");
    g_clear_error(&error);
    throw Support::SecretStoreError(message);
}

// Whether an item with this service and account is there but locked. The lookup and the clear
// answer "nothing" for such an item (they would need a prompt to unlock it), which must not be
// taken for "none stored": this search neither unlocks nor loads secrets, and sees locked items.
bool lockedItemExists(const std::string& service, const std::string& account)
{
    GHashTable* attributes = ::g_hash_table_new(::g_str_hash, ::g_str_equal);
    ::g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    ::g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    GError* error = nullptr;
    GList* items
        = secretLibrary().service_search_sync(nullptr, schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error);
    ::g_hash_table_unref(attributes);
    if (error != nullptr)
        fail("search", error);
    bool locked = false;
    for (GList* item = items; item != nullptr; item = item->next) {
        locked = locked || secretLibrary().item_get_locked(static_cast<SecretItem*>(item->data));
        secretLibrary().object_unref(item->data);
    }
    ::g_list_free(items);
    return locked;
}

[[noreturn]] void failLocked(const char* action)
{
    throw Support::SecretStoreError(std::string("secret service: ") + action + " failed: the keyring is locked");
}

} // namespace

std::optional<std::string> LibsecretSecretStore::read(std::string_view service, std::string_view account)
{
    Support::UiThread::expectOff("D-Bus call of the secret service (lookup)");
    const std::string serviceText(service);
    const std::string accountText(account);
    GError* error = nullptr;
    SecretValue* value = secretLibrary().password_lookup_binary_sync(
        schema(), nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (error != nullptr)
        fail("lookup", error);
    if (value == nullptr) {
        if (lockedItemExists(serviceText, accountText))
            failLocked("lookup");
        return std::nullopt;
    }
    gsize length = 0;
    const gchar* bytes = secretLibrary().value_get(value, &length);
    std::string secret(bytes, length);
    secretLibrary().value_unref(value);
    return secret;
}

void LibsecretSecretStore::write(std::string_view service, std::string_view account, std::string_view secret)
{
    Support::UiThread::expectOff("D-Bus call of the secret service (store)");
    const std::string serviceText(service);
    const std::string accountText(account);
    const std::string label = "Corvelle: " + serviceText + " (" + accountText + ")";
    SecretValue* value = secretLibrary().value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    GError* error = nullptr;
    const gboolean stored = secretLibrary().password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT,
        label.c_str(), value, nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    secretLibrary().value_unref(value);
    if (error != nullptr || !stored)
        fail("store", error);
}

void LibsecretSecretStore::remove(std::string_view service, std::string_view account)
{
    Support::UiThread::expectOff("D-Bus call of the secret service (clear)");
    const std::string serviceText(service);
    const std::string accountText(account);
    GError* error = nullptr;
    // False without an error means nothing was deleted: none there, or the item is locked.
    const gboolean cleared = secretLibrary().password_clear_sync(
        schema(), nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (error != nullptr)
        fail("clear", error);
    if (!cleared && lockedItemExists(serviceText, accountText))
        failLocked("clear");
}

} // namespace Platform
