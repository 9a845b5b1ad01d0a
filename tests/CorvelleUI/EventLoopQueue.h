#pragma once

#include <functional>

#include <QCoreApplication>
#include <QMetaObject>

#include "Support/MainQueue.h"

// The views' main queue in the view tests: posts onto Qt's event loop, as the application's does.
class EventLoopQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};
