#include "Platform/CompositorMonitor.h"

#include <QSocketNotifier>

#include "Platform/X11CompositorWatch.h"

namespace Platform {

CompositorMonitor::CompositorMonitor()
    : watch_(std::make_unique<X11CompositorWatch>())
{
    if (watch_->fileDescriptor() >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(watch_->fileDescriptor(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }
}

CompositorMonitor::~CompositorMonitor() = default;

bool CompositorMonitor::composited() const
{
    return watch_->composited();
}

Support::Subscription CompositorMonitor::observeChanges(std::function<void(bool)> changed)
{
    return listeners_.add(std::move(changed)).subscription;
}

void CompositorMonitor::readEvents()
{
    if (watch_->update()) {
        listeners_.invokeAll(watch_->composited());
    }
}

} // namespace Platform
