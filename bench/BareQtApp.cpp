// The floors of the launch benchmark: a Qt Widgets application that shows nothing, says it is
// ready once its event loop runs, and waits to be ended. Built a second time with
// CORVELLE_BARE_READS_SECRET, it first reads the speech API key from the secret store with one
// bare libsecret lookup (the same item the application reads), and says "bare qt ready" only
// when the key was there.
#include <cstdio>

#ifdef CORVELLE_BARE_READS_SECRET
// Before Qt's headers: GLib's use "signals" as a name, which Qt defines as a keyword.
#include <libsecret/secret.h>
#endif

#include <QApplication>
#include <QTimer>

#ifdef CORVELLE_BARE_READS_SECRET

namespace {

bool speechKeyIsStored()
{
    static const SecretSchema schema = { "com.corvelle.Secret", SECRET_SCHEMA_NONE,
        { { "service", SECRET_SCHEMA_ATTRIBUTE_STRING }, { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } } };
    GError* error = nullptr;
    gchar* key = secret_password_lookup_sync(
        &schema, nullptr, &error, "service", "com.corvelle.openai", "account", g_get_user_name(), nullptr);
    const bool found = error == nullptr && key != nullptr && key[0] != '\0';
    if (error != nullptr) {
        g_error_free(error);
    }
    secret_password_free(key);
    return found;
}

} // namespace
#endif

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
#ifdef CORVELLE_BARE_READS_SECRET
    if (!speechKeyIsStored()) {
        std::fprintf(stderr, "bare qt: no speech API key in the secret store\n");
        return 1;
    }
#endif
    QTimer::singleShot(0, [] {
        std::fprintf(stderr, "bare qt ready\n");
        std::fflush(stderr);
    });
    return QApplication::exec();
}
