#include "Platform/SignalWatcher.h"

#include <cerrno>
#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace Platform {

namespace {

sigset_t setOf(const std::vector<int>& signals)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : signals) {
        sigaddset(&set, number);
    }
    return set;
}

} // namespace

void SignalWatcher::blockInThisThread(const std::vector<int>& signals)
{
    const sigset_t set = setOf(signals);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

std::unique_ptr<SignalWatcher> SignalWatcher::create(const std::vector<int>& signals, std::function<void(int)> onSignal)
{
    const sigset_t set = setOf(signals);
    const int descriptor = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::unique_ptr<SignalWatcher>(new SignalWatcher(descriptor, std::move(onSignal)));
}

SignalWatcher::SignalWatcher(int descriptor, std::function<void(int)> onSignal)
    : descriptor_(descriptor)
    , onSignal_(std::move(onSignal))
    , notifier_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read))
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
}

SignalWatcher::~SignalWatcher()
{
    notifier_.reset();
    ::close(descriptor_);
}

void SignalWatcher::drain()
{
    signalfd_siginfo info {};
    for (;;) {
        const auto count = ::read(descriptor_, &info, sizeof(info));
        if (count != static_cast<ssize_t>(sizeof(info))) {
            if (count < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        if (onSignal_) {
            onSignal_(static_cast<int>(info.ssi_signo));
        }
    }
}

} // namespace Platform
