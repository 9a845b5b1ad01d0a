#include "CorvelleApp/QtMainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace CorvelleApp {

void QtMainQueue::post(std::function<void()> work)
{
    auto* application = QCoreApplication::instance();
    if (application == nullptr || !work) {
        return;
    }
    QMetaObject::invokeMethod(
        application, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

} // namespace CorvelleApp
