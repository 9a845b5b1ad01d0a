#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "DictationCore/GlobalKeySource.h"
#include "Support/CallbackList.h"
#include "Support/MainQueue.h"

namespace Platform {

// Desktop-wide keys on X11, read by a thread of its own on a display connection of its own:
// XInput2 raw key events on the root window (every key of every keyboard, XTest's included,
// whichever window has the focus) for the modifier changes and key presses, and passive grabs
// (XGrabKey on the root window, once per combination with Caps Lock and Num Lock) for chords.
// A chord that another client has grabbed is refused: the server answers the grab with
// BadAccess. Events are posted to `mainQueue`, where listeners and handlers run; registration
// calls made on the UI thread are carried out by the key thread while the caller waits.
//
// Without a display or without XInput 2 no modifier change or key press is ever reported, and
// without a display every chord registration fails.
class X11GlobalKeySource final : public DictationCore::GlobalKeySource {
public:
    explicit X11GlobalKeySource(std::shared_ptr<Support::MainQueue> mainQueue);
    ~X11GlobalKeySource() override;
    X11GlobalKeySource(const X11GlobalKeySource&) = delete;
    X11GlobalKeySource& operator=(const X11GlobalKeySource&) = delete;

    bool reportsFunctionKey() const override;
    Support::Subscription observeModifierChanges(std::function<void(const ModifierEvent&)> listener) override;
    Support::Subscription observeKeyDown(std::function<void(std::uint16_t keyCode)> listener) override;
    std::optional<Token> installChordHandler(ChordHandler handler) override;
    void removeChordHandler(Token handler) override;
    std::optional<Token> registerChord(
        std::uint32_t keyCode, std::uint32_t modifiers, ChordIdentifier identifier) override;
    void unregisterChord(Token registration) override;

private:
    struct Connection;
    struct Shared;
    void run(std::stop_token stop, Connection& connection);
    // Runs `work` on the key thread and waits for it; false when the thread is not running.
    bool onKeyThread(std::function<void(Connection&)> work);

    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::shared_ptr<Shared> shared_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::mutex workMutex_;
    std::condition_variable workDone_;
    std::deque<std::function<void(Connection&)>> work_;
    bool running_ = false;
    std::jthread thread_;
};

} // namespace Platform
