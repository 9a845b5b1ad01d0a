// The view tests: Qt Quick Test over the CorvelleUI module, on the X11 desktop the runner starts,
// with the OpenGL scene graph. It refuses to run anywhere else, so that a view test never passes
// on a backend that draws neither shaders nor what users see.
#include <cstdlib>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

QString rendererName()
{
    QOpenGLContext context;
    if (!context.create()) {
        return {};
    }
    QOffscreenSurface surface;
    surface.create();
    if (!context.makeCurrent(&surface)) {
        return {};
    }
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString result = name != nullptr ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return result;
}

} // namespace

class ViewTestSetup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            qFatal("the view tests need the X11 desktop of scripts/test-services (platform %s)",
                qPrintable(QGuiApplication::platformName()));
        }
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        const QString renderer = rendererName();
        if (!renderer.contains(QStringLiteral("llvmpipe"))) {
            qFatal("the view tests draw with Mesa's llvmpipe, not '%s'", qPrintable(renderer));
        }
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // The static module's qmldir is at qrc:/CorvelleUI/.
        engine->addImportPath(QStringLiteral("qrc:/"));
        const char* folder = std::getenv("CORVELLE_SCREENSHOTS");
        engine->rootContext()->setContextProperty(
            QStringLiteral("screenshotFolder"), QString::fromLocal8Bit(folder != nullptr ? folder : "/tmp"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(CorvelleUIViewTests, ViewTestSetup)

#include "QuickTestMain.moc"
