// The floors of the hub's memory and the Room page's processor benchmarks: a Qt application with
// no window until asked, then a bare Qt Quick window of the hub's size (1200 x 820) over static QML
// (a wash, a sidebar of eight rows and a page of text), made the way the best code would make
// it for a short visit and let go of:
//  - "--cycles N": it prints "bare quick ready" once its event loop runs; at SIGUSR1 it shows
//    the window, waits for its first frame, closes and destroys it with its engine and hands
//    freed memory back to the system, N times, then prints "bare quick cycles done" and waits
//    to be ended;
//  - "--animate FPS": it shows the same window with one small square that a timer moves FPS
//    times a second, prints "bare quick animating" after its first frame and waits to be ended;
//  - "--software": every window drawn by Qt Quick's software backend instead of OpenGL.
// Every line goes to standard error.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <malloc.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

namespace {

const char* const bareHubView = R"(
import QtQuick
Rectangle {
    width: 1200; height: 820
    color: "#f1f4fb"
    property int step: 0
    Rectangle {
        x: 18; y: 20; width: 200; height: parent.height - 40; radius: 22; color: "white"
        Column {
            x: 16; y: 24; spacing: 10
            Repeater {
                model: ["Zibbo", "Home", "Library", "Notepad", "Calls", "Modes", "Dictionary", "Settings"]
                Text { required property string modelData; text: modelData; font.pixelSize: 14 }
            }
        }
    }
    Column {
        x: 260; y: 24; spacing: 8
        Text { text: "A page"; font.pixelSize: 40; font.bold: true }
        Text { text: "A line of the page's text, as a page shows one under its title."; font.pixelSize: 13 }
    }
    Rectangle {
        objectName: "square"
        x: 600 + (parent.step % 60) * 2; y: 400; width: 24; height: 24; color: "#3d5afe"
    }
}
)";

void say(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

std::atomic<bool> started { false };

// One visit: the window and its engine made, shown until its first frame, then gone.
class Visits : public QObject {
public:
    Visits(int count)
        : left_(count)
    {
    }
    void next()
    {
        if (left_-- == 0) {
            malloc_trim(0);
            say("bare quick cycles done");
            return;
        }
        engine_ = std::make_unique<QQmlEngine>();
        view_ = std::make_unique<QQuickView>(engine_.get(), nullptr);
        view_->setResizeMode(QQuickView::SizeRootObjectToView);
        view_->resize(1200, 820);
        QQmlComponent component(engine_.get());
        component.setData(bareHubView, QUrl());
        view_->setContent(QUrl(), &component, component.create());
        QObject::connect(view_.get(), &QQuickWindow::frameSwapped, this, [this] {
            QTimer::singleShot(100, this, [this] { close(); });
        }, Qt::SingleShotConnection);
        view_->show();
    }

private:
    void close()
    {
        view_->close();
        view_.reset();
        engine_.reset();
        malloc_trim(0);
        QTimer::singleShot(200, this, [this] { next(); });
    }
    int left_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickView> view_;
};

} // namespace

int main(int argc, char** argv)
{
    int cycles = -1;
    int framesPerSecond = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software") == 0)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--cycles") == 0)
            cycles = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--animate") == 0)
            framesPerSecond = std::atoi(argv[i + 1]);
    }
    std::signal(SIGUSR1, [](int) { started = true; });
    QGuiApplication application(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    Visits visits(cycles < 0 ? 0 : cycles);
    QQmlEngine engine;
    std::unique_ptr<QQuickView> animated;
    QTimer mover;
    if (framesPerSecond > 0) {
        animated = std::make_unique<QQuickView>(&engine, nullptr);
        animated->setResizeMode(QQuickView::SizeRootObjectToView);
        animated->resize(1200, 820);
        QQmlComponent component(&engine);
        component.setData(bareHubView, QUrl());
        animated->setContent(QUrl(), &component, component.create());
        QObject::connect(animated.get(), &QQuickWindow::frameSwapped, &application,
            [] { say("bare quick animating"); }, Qt::SingleShotConnection);
        QQuickItem* root = animated->rootObject();
        mover.setTimerType(Qt::PreciseTimer);
        mover.setInterval(1000 / framesPerSecond);
        QObject::connect(&mover, &QTimer::timeout, &application,
            [root] { root->setProperty("step", root->property("step").toInt() + 1); });
        animated->show();
        mover.start();
    }
    QTimer waiting;
    if (framesPerSecond == 0) {
        waiting.setInterval(50);
        QObject::connect(&waiting, &QTimer::timeout, &application, [&] {
            if (started) {
                waiting.stop();
                visits.next();
            }
        });
        waiting.start();
        QTimer::singleShot(0, &application, [] { say("bare quick ready"); });
    }
    return application.exec();
}
