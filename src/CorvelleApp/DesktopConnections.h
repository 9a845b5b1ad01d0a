#pragma once

#include <memory>

#include "Support/Executor.h"

namespace AppCore {
class ActiveWindowProbe;
class IdleTimeSource;
} // namespace AppCore
namespace DictationCore {
class GlobalKeySource;
class KeyEventSynthesizer;
} // namespace DictationCore
namespace Platform {
class X11FrontmostApplicationSource;
}
namespace Support {
class MainQueue;
}

namespace CorvelleApp {

// The desktop's readers that the dictation road and the desktop watchers are built on, each on
// an X connection of its own: the frontmost application, the global keys, the key synthesizer,
// the idle time and the active window. Opening one takes several round trips to the X server,
// which at launch is answering the program's other new clients as well, so the launch opens them
// on the executor while it makes the companion and the library, and each area takes its part
// when it is built. Made and taken on the UI thread; a take waits only for an opening not yet
// finished.
class DesktopConnections {
public:
    struct Dictation {
        std::shared_ptr<Platform::X11FrontmostApplicationSource> frontmost;
        std::shared_ptr<DictationCore::GlobalKeySource> globalKeys;
        std::shared_ptr<DictationCore::KeyEventSynthesizer> keySynthesizer;
    };
    // A missing one (no display, no screen-saver extension) is none, said in the log.
    struct Watching {
        std::shared_ptr<AppCore::IdleTimeSource> idle;
        std::shared_ptr<AppCore::ActiveWindowProbe> activeWindow;
    };

    // Starts opening them on `executor`, the two parts side by side; returns at once. The key
    // source and the frontmost application's watcher post to `mainQueue`.
    static std::shared_ptr<DesktopConnections> openAhead(
        Support::Executor& executor, std::shared_ptr<Support::MainQueue> mainQueue);

    // Each hands its part over to the caller once it is open; a second take gets nothing.
    Dictation takeDictation();
    Watching takeWatching();

private:
    struct Opened;
    DesktopConnections() = default;

    std::shared_ptr<Opened> opened_;
    Support::TaskHandle dictationOpening_;
    Support::TaskHandle watchingOpening_;
};

} // namespace CorvelleApp
