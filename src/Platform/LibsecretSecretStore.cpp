#include "Platform/LibsecretSecretStore.h"

#include <libsecret/secret.h>

namespace Platform {

namespace {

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
    throw SecretStoreError(message);
}

} // namespace

std::optional<std::string> LibsecretSecretStore::read(std::string_view service, std::string_view account)
{
    const std::string serviceText(service);
    const std::string accountText(account);
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(
        schema(), nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (error != nullptr)
        fail("lookup", error);
    if (value == nullptr)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string secret(bytes, length);
    secret_value_unref(value);
    return secret;
}

void LibsecretSecretStore::write(std::string_view service, std::string_view account, std::string_view secret)
{
    const std::string serviceText(service);
    const std::string accountText(account);
    const std::string label = "Corvelle: " + serviceText + " (" + accountText + ")";
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    GError* error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
        nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    secret_value_unref(value);
    if (error != nullptr || !stored)
        fail("store", error);
}

void LibsecretSecretStore::remove(std::string_view service, std::string_view account)
{
    const std::string serviceText(service);
    const std::string accountText(account);
    GError* error = nullptr;
    // False without an error means there was nothing to delete.
    secret_password_clear_sync(
        schema(), nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (error != nullptr)
        fail("clear", error);
}

} // namespace Platform
