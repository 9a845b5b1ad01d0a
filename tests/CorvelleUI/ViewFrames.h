// The view tests' wait for a frame: Qt Quick Test's waitForRendering waits for the window's next
// frame, and a window with nothing new to draw swaps none, so that wait runs out its whole
// timeout. This one asks the window for a frame first, so it ends at the next frame either way.
#pragma once

#include <atomic>
#include <memory>

#include <QDeadlineTimer>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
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
        // The frame is swapped on the render thread, which counts it there. The count is shared
        // with the connection, so that a swap that races the disconnect below still has it.
        QQuickWindow* window = item->window();
        const auto swapped = std::make_shared<std::atomic<int>>(0);
        const auto connection = QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [swapped] { ++*swapped; }, Qt::DirectConnection);
        window->update();
        const QDeadlineTimer deadline(timeout);
        while (swapped->load() == 0 && !deadline.hasExpired()) {
            QTest::qWait(1);
        }
        QObject::disconnect(connection);
        return swapped->load() > 0;
    }

private:
    QQmlEngine* engine_ = nullptr;
};
