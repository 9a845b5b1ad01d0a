#include "CorvelleApp/DesktopConnections.h"

#include <exception>
#include <utility>

#include "Platform/X11ActiveWindowProbe.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Platform/X11GlobalKeySource.h"
#include "Platform/X11IdleTimeSource.h"
#include "Platform/XTestKeyEventSynthesizer.h"
#include "Support/Log.h"

namespace CorvelleApp {

namespace {

template <class Reading> std::shared_ptr<Reading> openOrNone(const char* what)
{
    try {
        return std::make_shared<Reading>();
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle watchers: no {} ({})", what, error.what());
        return nullptr;
    }
}

} // namespace

// Each part is written by its own opening and read by its take after that opening's wait.
struct DesktopConnections::Opened {
    Dictation dictation;
    Watching watching;
};

std::shared_ptr<DesktopConnections> DesktopConnections::openAhead(
    Support::Executor& executor, std::shared_ptr<Support::MainQueue> mainQueue)
{
    auto connections = std::shared_ptr<DesktopConnections>(new DesktopConnections());
    auto opened = std::make_shared<Opened>();
    connections->opened_ = opened;
    connections->dictationOpening_ = executor.spawn([opened, mainQueue = std::move(mainQueue)](std::stop_token) {
        opened->dictation.frontmost = std::make_shared<Platform::X11FrontmostApplicationSource>(mainQueue);
        opened->dictation.globalKeys = std::make_shared<Platform::X11GlobalKeySource>(mainQueue);
        opened->dictation.keySynthesizer = std::make_shared<Platform::XTestKeyEventSynthesizer>();
    });
    connections->watchingOpening_ = executor.spawn([opened](std::stop_token) {
        opened->watching.idle = openOrNone<Platform::X11IdleTimeSource>("idle time");
        opened->watching.activeWindow = openOrNone<Platform::X11ActiveWindowProbe>("active window");
    });
    return connections;
}

DesktopConnections::Dictation DesktopConnections::takeDictation()
{
    dictationOpening_.wait();
    return std::exchange(opened_->dictation, {});
}

DesktopConnections::Watching DesktopConnections::takeWatching()
{
    watchingOpening_.wait();
    return std::exchange(opened_->watching, {});
}

} // namespace CorvelleApp
