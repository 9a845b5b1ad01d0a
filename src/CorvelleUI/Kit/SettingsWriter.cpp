#include "CorvelleUI/Kit/SettingsWriter.h"

#include <exception>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "Support/Log.h"
#include "Support/SerialQueue.h"

namespace CorvelleUI {

SettingsWriter::SettingsWriter(std::shared_ptr<Support::SerialQueue> queue)
    : queue_(std::move(queue))
{
}

bool SettingsWriter::attempt(const std::function<bool()>& write)
{
    try {
        return write();
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle settings: a change could not be saved: {}", error.what());
        return false;
    }
}

void SettingsWriter::write(QObject* context, std::function<bool()> write, std::function<void(bool)> done) const
{
    if (!queue_) {
        return;
    }
    queue_->async([context = QPointer<QObject>(context), write = std::move(write), done = std::move(done)]() mutable {
        const bool committed = attempt(write);
        if (!done) {
            return;
        }
        // Posted through the application, which outlives every model; the context is checked
        // on its own thread, where it is destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [context, committed, done = std::move(done)] {
                if (context) {
                    done(committed);
                }
            },
            Qt::QueuedConnection);
    });
}

void SettingsWriter::read(QObject* context, std::function<void()> read, std::function<void()> done) const
{
    write(
        context,
        [read = std::move(read)] {
            read();
            return true;
        },
        [done = std::move(done)](bool) { done(); });
}

} // namespace CorvelleUI
