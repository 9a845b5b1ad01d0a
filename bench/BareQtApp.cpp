// The floors of the launch and memory benchmarks: a Qt Widgets application that shows nothing
// (or, given "--raster-window WIDTH HEIGHT", one frameless raster window of that size, painted
// once), says it is ready once its event loop runs, and waits to be ended. Built a second time with
// CORVELLE_BARE_READS_SECRET, it first reads the speech API key from the secret store with one
// bare libsecret lookup (the same item the application reads), and says "bare qt ready" only
// when the key was there.
#include <cstdio>

#ifdef CORVELLE_BARE_READS_SECRET
// Before Qt's headers: GLib's use "signals" as a name, which Qt defines as a keyword.
#include <libsecret/secret.h>
#endif

#include <QApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>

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

namespace {

// A window of the ghost's kind: frameless, above the others, with per-pixel alpha, drawn once.
class RasterWindow final : public QRasterWindow {
public:
    RasterWindow(int width, int height)
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        resize(width, height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(240, 240, 255, 200));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::unique_ptr<RasterWindow> window;
    if (argc == 4 && std::strcmp(argv[1], "--raster-window") == 0) {
        window = std::make_unique<RasterWindow>(std::atoi(argv[2]), std::atoi(argv[3]));
        window->show();
    }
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
