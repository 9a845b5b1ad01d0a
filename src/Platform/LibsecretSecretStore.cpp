#include "Platform/LibsecretSecretStore.h"

#include <dlfcn.h>
#include <libsecret/secret.h>

#include <type_traits>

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

    static SecretLibrary load()
    {
        // Never closed: GLib's types registered by the library must stay.
        void* handle = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw Support::SecretStoreError("secret service: the secret library could not be loaded");
        SecretLibrary library;
        bool complete = true;
        const auto bind = [handle, &complete](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            complete = complete && function != nullptr;
        };
        bind(library.password_lookup_binary_sync, "secret_password_lookup_binary_sync");
        bind(library.password_store_binary_sync, "secret_password_store_binary_sync");
        bind(library.password_clear_sync, "secret_password_clear_sync");
        bind(library.value_new, "secret_value_new");
        bind(library.value_get, "secret_value_get");
        bind(library.value_unref, "secret_value_unref");
        if (!complete)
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

} // namespace

std::optional<std::string> LibsecretSecretStore::read(std::string_view service, std::string_view account)
{
    const std::string serviceText(service);
    const std::string accountText(account);
    GError* error = nullptr;
    SecretValue* value = secretLibrary().password_lookup_binary_sync(
        schema(), nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (error != nullptr)
        fail("lookup", error);
    if (value == nullptr)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secretLibrary().value_get(value, &length);
    std::string secret(bytes, length);
    secretLibrary().value_unref(value);
    return secret;
}

void LibsecretSecretStore::write(std::string_view service, std::string_view account, std::string_view secret)
{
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
    const std::string serviceText(service);
    const std::string accountText(account);
    GError* error = nullptr;
    // False without an error means there was nothing to delete.
    secretLibrary().password_clear_sync(
        schema(), nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (error != nullptr)
        fail("clear", error);
}

} // namespace Platform
