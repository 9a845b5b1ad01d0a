// The view tests' wait for a frame: Qt Quick Test's waitForRendering waits for the window's next
// frame, and a window with nothing new to draw swaps none, so that wait runs out its whole
// timeout. This one asks the window for a frame first, so it ends at the next frame either way.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class ViewFrames : public QObject {
    Q_OBJECT

public:
    void setEngine(QQmlEngine* engine)
    {
        engine_ = engine;
    }

    // Whether a frame with the item as it is now reached the screen within `timeout` ms. An item
    // outside any window fails the calling test.
    Q_INVOKABLE bool rendered(QQuickItem* item, int timeout = 5000)
    {
        if (item == nullptr || item->window() == nullptr) {
            engine_->throwError(QStringLiteral("rendered: the item is not in a window"));
            return false;
        }
        // The frame is swapped on the render thread; the spy counts it there.
        QSignalSpy swapped(item->window(), &QQuickWindow::frameSwapped);
        item->window()->update();
        QElapsedTimer timer;
        timer.start();
        while (swapped.count() == 0) {
            const int remaining = timeout - static_cast<int>(timer.elapsed());
            if (remaining <= 0) {
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, remaining);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (swapped.count() == 0) {
                QTest::qWait(1);
            }
        }
        return swapped.count() > 0;
    }

private:
    QQmlEngine* engine_ = nullptr;
};
