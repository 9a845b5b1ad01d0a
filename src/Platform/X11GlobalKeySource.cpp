#include "Platform/X11GlobalKeySource.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include "Platform/X11ErrorTrap.h"

namespace Platform {

namespace {

using Bits = DictationCore::GlobalKeySource::ModifierBits;
using Codes = DictationCore::GlobalKeySource::KeyCodes;

struct ModifierKey {
    std::uint64_t bits;
    std::uint16_t code;
};

// The modifier keys the hold-key and chord rules know, by their first-level keysym.
std::optional<ModifierKey> modifierKey(KeySym sym)
{
    switch (sym) {
    case XK_Super_R:
        return ModifierKey { Bits::rightCommandDevice | Bits::command, Codes::rightCommand };
    case XK_Super_L:
        return ModifierKey { Bits::leftCommandDevice | Bits::command, Codes::leftCommand };
    case XK_Alt_R:
    case XK_ISO_Level3_Shift:
        return ModifierKey { Bits::rightOptionDevice | Bits::option, Codes::rightOption };
    case XK_Alt_L:
        return ModifierKey { Bits::leftOptionDevice | Bits::option, Codes::leftOption };
    case XK_Shift_L:
        return ModifierKey { Bits::shift, Codes::leftShift };
    case XK_Shift_R:
        return ModifierKey { Bits::shift, Codes::rightShift };
    case XK_Control_L:
        return ModifierKey { Bits::control, Codes::leftControl };
    case XK_Control_R:
        return ModifierKey { Bits::control, Codes::rightControl };
    default:
        return std::nullopt;
    }
}

std::uint16_t keyCodeFor(KeySym sym)
{
    if (const auto modifier = modifierKey(sym)) {
        return modifier->code;
    }
    switch (sym) {
    case XK_Return:
        return Codes::returnKey;
    case XK_KP_Enter:
        return Codes::keypadEnter;
    case XK_space:
        return Codes::space;
    default:
        return Codes::other;
    }
}

std::optional<KeySym> keysymForCode(std::uint32_t code)
{
    switch (code) {
    case Codes::space:
        return XK_space;
    case Codes::returnKey:
        return XK_Return;
    case Codes::keypadEnter:
        return XK_KP_Enter;
    default:
        return std::nullopt;
    }
}

} // namespace

struct X11GlobalKeySource::Shared {
    Support::CallbackList<ModifierEvent> modifierListeners;
    Support::CallbackList<std::uint16_t> keyDownListeners;
    std::mutex mutex;
    Token nextToken = 1;
    std::vector<std::pair<Token, ChordHandler>> handlers;

    void deliver(const ChordEvent& event)
    {
        std::vector<ChordHandler> order;
        {
            std::lock_guard lock(mutex);
            for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
                order.push_back(it->second);
            }
        }
        for (const auto& handler : order) {
            if (handler(event) == HandlerResult::handled) {
                return;
            }
        }
    }
};

struct X11GlobalKeySource::Connection {
    Display* display = nullptr;
    int xinputOpcode = -1;
    std::map<KeyCode, std::uint64_t> downModifiers;

    struct Grab {
        KeyCode keyCode;
        unsigned int modifiers;
        ChordIdentifier identifier;
        bool down = false;
    };
    std::map<Token, Grab> grabs;
    Token nextGrab = 1;

    ~Connection()
    {
        if (display != nullptr) {
            X11ErrorTrap::unwatch(display);
            XCloseDisplay(display);
        }
    }

    unsigned int maskOfKeysym(KeySym sym, unsigned int fallback) const
    {
        const KeyCode code = XKeysymToKeycode(display, sym);
        XModifierKeymap* map = XGetModifierMapping(display);
        if (code == 0 || map == nullptr) {
            if (map != nullptr) {
                XFreeModifiermap(map);
            }
            return fallback;
        }
        unsigned int mask = fallback;
        for (int index = 0; index < 8 * map->max_keypermod; ++index) {
            if (map->modifiermap[index] == code) {
                mask = 1U << (index / map->max_keypermod);
                break;
            }
        }
        XFreeModifiermap(map);
        return mask;
    }
    unsigned int numLockMask() const { return maskOfKeysym(XK_Num_Lock, Mod2Mask); }

    std::uint64_t flags() const
    {
        std::uint64_t all = 0;
        for (const auto& [code, bits] : downModifiers) {
            all |= bits;
        }
        return all;
    }

    std::array<unsigned int, 4> lockVariants() const
    {
        const unsigned int numLock = numLockMask();
        return { 0U, LockMask, numLock, LockMask | numLock };
    }
};

X11GlobalKeySource::X11GlobalKeySource(std::shared_ptr<Support::MainQueue> mainQueue)
    : mainQueue_(std::move(mainQueue))
    , shared_(std::make_shared<Shared>())
{
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    int pipeEnds[2];
    if (connection->display == nullptr || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    Display* display = connection->display;
    X11ErrorTrap::watch(display);

    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (XQueryExtension(display, "XInputExtension", &connection->xinputOpcode, &event, &error)
        && XIQueryVersion(display, &major, &minor) == Success) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask { XIAllMasterDevices, static_cast<int>(sizeof bits), bits };
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    } else {
        connection->xinputOpcode = -1;
    }
    // A held chord then repeats as presses only, so a release is a real release.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    XSync(display, False);

    running_ = true;
    thread_ = std::jthread([this, owned = std::shared_ptr<Connection>(std::move(connection))](
                               std::stop_token stop) { run(stop, *owned); });
}

X11GlobalKeySource::~X11GlobalKeySource()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write(wakeWrite_, &wake, 1);
        thread_.join();
    }
    if (wakeRead_ >= 0) {
        ::close(wakeRead_);
        ::close(wakeWrite_);
    }
}

bool X11GlobalKeySource::reportsFunctionKey() const
{
    return false;
}

Support::Subscription X11GlobalKeySource::observeModifierChanges(std::function<void(const ModifierEvent&)> listener)
{
    return shared_->modifierListeners.add(std::move(listener)).subscription;
}

Support::Subscription X11GlobalKeySource::observeKeyDown(std::function<void(std::uint16_t keyCode)> listener)
{
    return shared_->keyDownListeners.add(std::move(listener)).subscription;
}

std::optional<DictationCore::GlobalKeySource::Token> X11GlobalKeySource::installChordHandler(ChordHandler handler)
{
    std::lock_guard lock(shared_->mutex);
    const Token token = shared_->nextToken++;
    shared_->handlers.emplace_back(token, std::move(handler));
    return token;
}

void X11GlobalKeySource::removeChordHandler(Token handler)
{
    std::lock_guard lock(shared_->mutex);
    std::erase_if(shared_->handlers, [handler](const auto& entry) { return entry.first == handler; });
}

std::optional<DictationCore::GlobalKeySource::Token> X11GlobalKeySource::registerChord(
    std::uint32_t keyCode, std::uint32_t modifiers, ChordIdentifier identifier)
{
    const auto sym = keysymForCode(keyCode);
    if (!sym) {
        return std::nullopt;
    }
    std::optional<Token> registered;
    onKeyThread([&](Connection& connection) {
        Display* display = connection.display;
        const KeyCode code = XKeysymToKeycode(display, *sym);
        if (code == 0) {
            return;
        }
        unsigned int mask = 0;
        if ((modifiers & ChordModifiers::shift) != 0) {
            mask |= ShiftMask;
        }
        if ((modifiers & ChordModifiers::control) != 0) {
            mask |= ControlMask;
        }
        if ((modifiers & ChordModifiers::option) != 0) {
            mask |= connection.maskOfKeysym(XK_Alt_L, Mod1Mask);
        }
        if ((modifiers & ChordModifiers::command) != 0) {
            mask |= connection.maskOfKeysym(XK_Super_L, Mod4Mask);
        }
        // One grab per chord and client: a second registration of ours would share it.
        for (const auto& [token, grab] : connection.grabs) {
            if (grab.keyCode == code && grab.modifiers == mask) {
                return;
            }
        }
        const Window root = DefaultRootWindow(display);
        X11ErrorTrap::syncAndTakeLastError(display);
        for (const unsigned int variant : connection.lockVariants()) {
            XGrabKey(display, code, mask | variant, root, False, GrabModeAsync, GrabModeAsync);
        }
        if (X11ErrorTrap::syncAndTakeLastError(display) != 0) {
            // Taken by another client (BadAccess): drop whichever variants we did get.
            for (const unsigned int variant : connection.lockVariants()) {
                XUngrabKey(display, code, mask | variant, root);
            }
            X11ErrorTrap::syncAndTakeLastError(display);
            return;
        }
        const Token token = connection.nextGrab++;
        connection.grabs.emplace(token, Connection::Grab { code, mask, identifier });
        registered = token;
    });
    return registered;
}

void X11GlobalKeySource::unregisterChord(Token registration)
{
    onKeyThread([registration](Connection& connection) {
        const auto found = connection.grabs.find(registration);
        if (found == connection.grabs.end()) {
            return;
        }
        Display* display = connection.display;
        for (const unsigned int variant : connection.lockVariants()) {
            XUngrabKey(display, found->second.keyCode, found->second.modifiers | variant, DefaultRootWindow(display));
        }
        X11ErrorTrap::syncAndTakeLastError(display);
        connection.grabs.erase(found);
    });
}

bool X11GlobalKeySource::onKeyThread(std::function<void(Connection&)> work)
{
    bool done = false;
    std::unique_lock lock(workMutex_);
    if (!running_) {
        return false;
    }
    work_.push_back([&work, &done, this](Connection& connection) {
        work(connection);
        std::lock_guard doneLock(workMutex_);
        done = true;
        workDone_.notify_all();
    });
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &wake, 1);
    workDone_.wait(lock, [&] { return done || !running_; });
    return done;
}

void X11GlobalKeySource::run(std::stop_token stop, Connection& connection)
{
    Display* display = connection.display;
    const auto post = [this](std::function<void(Shared&)> effect) {
        if (mainQueue_ != nullptr) {
            mainQueue_->post([shared = shared_, effect = std::move(effect)] { effect(*shared); });
        }
    };
    const auto modifierChanged = [&](KeyCode code, bool down) {
        const auto modifier = modifierKey(XkbKeycodeToKeysym(display, code, 0, 0));
        if (!modifier) {
            return;
        }
        if (down) {
            connection.downModifiers[code] = modifier->bits;
        } else if (connection.downModifiers.erase(code) == 0) {
            return;
        }
        const ModifierEvent event { connection.flags(), modifier->code };
        post([event](Shared& shared) { shared.modifierListeners.invokeAll(event); });
    };
    const auto chordEvent = [&](const XKeyEvent& key, bool down) {
        const unsigned int relevant = key.state & ~(LockMask | connection.numLockMask())
            & (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
        for (auto& [token, grab] : connection.grabs) {
            if (grab.keyCode != key.keycode || (down && grab.modifiers != relevant) || grab.down == down) {
                continue;
            }
            grab.down = down;
            const ChordEvent event { grab.identifier,
                static_cast<int>(down ? ChordEventKind::pressed : ChordEventKind::released) };
            post([event](Shared& shared) { shared.deliver(event); });
        }
    };

    while (!stop.stop_requested()) {
        std::deque<std::function<void(Connection&)>> work;
        {
            std::lock_guard lock(workMutex_);
            work.swap(work_);
        }
        for (auto& item : work) {
            item(connection);
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == GenericEvent && event.xcookie.extension == connection.xinputOpcode
                && XGetEventData(display, &event.xcookie)) {
                const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
                const auto code = static_cast<KeyCode>(raw->detail);
                const bool down = event.xcookie.evtype == XI_RawKeyPress;
                if (event.xcookie.evtype == XI_RawKeyPress || event.xcookie.evtype == XI_RawKeyRelease) {
                    modifierChanged(code, down);
                    if (down) {
                        const std::uint16_t keyCode = keyCodeFor(XkbKeycodeToKeysym(display, code, 0, 0));
                        post([keyCode](Shared& shared) { shared.keyDownListeners.invokeAll(keyCode); });
                    }
                }
                XFreeEventData(display, &event.xcookie);
            } else if (event.type == KeyPress || event.type == KeyRelease) {
                const bool down = event.type == KeyPress;
                // While our own grab is active the server reports the other keys' changes to us
                // as core events instead of raw ones.
                const auto code = static_cast<KeyCode>(event.xkey.keycode);
                if (down != connection.downModifiers.contains(code)) {
                    modifierChanged(code, down);
                }
                chordEvent(event.xkey, down);
            }
        }
        pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { wakeRead_, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            char drained[64];
            while (::read(wakeRead_, drained, sizeof drained) > 0) { }
        }
    }
    std::lock_guard lock(workMutex_);
    running_ = false;
    workDone_.notify_all();
}

} // namespace Platform
