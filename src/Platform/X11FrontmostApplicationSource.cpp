#include "Platform/X11FrontmostApplicationSource.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

#include <xcb/xcb.h>

#include "Platform/DesktopEntries.h"

namespace Platform {

// A connection of its own to the X server.
struct X11FrontmostApplicationSource::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t activeWindow = XCB_NONE;
    xcb_atom_t windowPid = XCB_NONE;
    xcb_atom_t gtkApplicationId = XCB_NONE;
    xcb_atom_t utf8String = XCB_NONE;
    xcb_window_t lastActive = XCB_NONE;

    static std::unique_ptr<Connection> open()
    {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            return nullptr;
        }
        auto opened = std::make_unique<Connection>();
        opened->connection = connection;
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
            xcb_screen_next(&screens);
        }
        if (screens.rem == 0) {
            return nullptr;
        }
        opened->root = screens.data->root;
        const char* names[] = { "_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_GTK_APPLICATION_ID", "UTF8_STRING" };
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t index = 0; index < std::size(names); ++index) {
            cookies[index]
                = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[index])), names[index]);
        }
        xcb_atom_t* atoms[]
            = { &opened->activeWindow, &opened->windowPid, &opened->gtkApplicationId, &opened->utf8String };
        for (std::size_t index = 0; index < std::size(names); ++index) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[index], nullptr);
            if (reply == nullptr) {
                return nullptr;
            }
            *atoms[index] = reply->atom;
            std::free(reply);
        }
        return opened;
    }

    ~Connection() { xcb_disconnect(connection); }

    struct Free {
        void operator()(void* reply) const { std::free(reply); }
    };
    using Property = std::unique_ptr<xcb_get_property_reply_t, Free>;

    xcb_get_property_cookie_t ask(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint32_t words)
    {
        return xcb_get_property(connection, 0, window, property, type, 0, words);
    }

    // The property's answer; `failed` is set when the server refused the request (the window has
    // gone).
    Property answer(xcb_get_property_cookie_t cookie, bool& failed)
    {
        xcb_generic_error_t* error = nullptr;
        Property property(xcb_get_property_reply(connection, cookie, &error));
        if (error != nullptr || property == nullptr) {
            failed = true;
            std::free(error);
            return nullptr;
        }
        return property;
    }

    // The first item of a 32-bit property (a window or a cardinal).
    static std::optional<std::uint32_t> cardinal(const Property& property, xcb_atom_t type)
    {
        if (property == nullptr || property->type != type || property->format != 32
            || xcb_get_property_value_length(property.get()) != 4) {
            return std::nullopt;
        }
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    }

    static std::optional<std::string> text(const Property& property, xcb_atom_t type)
    {
        if (property == nullptr || property->type != type || property->format != 8) {
            return std::nullopt;
        }
        const int length = xcb_get_property_value_length(property.get());
        if (length <= 0) {
            return std::nullopt;
        }
        return std::string(
            static_cast<const char*>(xcb_get_property_value(property.get())), static_cast<std::size_t>(length));
    }

    // The properties that describe a window, asked for together.
    struct Description {
        xcb_get_property_cookie_t classes;
        xcb_get_property_cookie_t applicationId;
        xcb_get_property_cookie_t pid;
    };
    Description askDescription(xcb_window_t window)
    {
        return { ask(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 1024), ask(window, gtkApplicationId, utf8String, 256),
            ask(window, windowPid, XCB_ATOM_CARDINAL, 1) };
    }
    void discard(const Description& description)
    {
        xcb_discard_reply(connection, description.classes.sequence);
        xcb_discard_reply(connection, description.applicationId.sequence);
        xcb_discard_reply(connection, description.pid.sequence);
    }

    // The window found active last time is described in the same round trip as the question
    // which window is active: while the user stays in one window, a read is one round trip.
    std::optional<DictationCore::FrontmostApplication> read()
    {
        const auto activeCookie = ask(root, activeWindow, XCB_ATOM_WINDOW, 1);
        const auto guessed = lastActive;
        const auto guess = guessed != XCB_NONE ? std::optional(askDescription(guessed)) : std::nullopt;
        bool failed = false;
        const auto active = cardinal(answer(activeCookie, failed), XCB_ATOM_WINDOW);
        if (failed || !active || *active == XCB_NONE) {
            if (guess) {
                discard(*guess);
            }
            lastActive = XCB_NONE;
            return std::nullopt;
        }
        lastActive = *active;
        std::optional<DictationCore::FrontmostApplication> application;
        if (guess && *active == guessed) {
            application = describe(*guess);
        } else {
            if (guess) {
                discard(*guess);
            }
            application = describe(askDescription(*active));
        }
        if (application) {
            application->windowId = *active;
        }
        return application;
    }

    std::optional<DictationCore::FrontmostApplication> describe(const Description& description)
    {
        bool failed = false;
        const auto classes = text(answer(description.classes, failed), XCB_ATOM_STRING);
        const auto applicationId = text(answer(description.applicationId, failed), utf8String);
        const auto pid = cardinal(answer(description.pid, failed), XCB_ATOM_CARDINAL);
        if (failed) {
            return std::nullopt; // the window vanished while we read it
        }
        // WM_CLASS holds the instance name and the class, each ended by a NUL.
        std::string instance;
        std::string windowClass;
        if (classes) {
            const auto split = classes->find('\0');
            instance = classes->substr(0, split);
            if (split != std::string::npos) {
                windowClass = classes->substr(split + 1);
                windowClass = windowClass.substr(0, windowClass.find('\0'));
            }
        }

        DictationCore::FrontmostApplication application;
        if (pid && *pid > 0) {
            application.processId = static_cast<pid_t>(*pid);
        }
        // A GTK application id is the desktop-entry id by convention, but not every application
        // ships an entry of that name (LibreOffice says "org.libreoffice", its entries are
        // "libreoffice-writer" and the like): then the window's class finds the entry.
        const auto& entries = DesktopEntries::shared();
        const DesktopEntries::Entry* entry = applicationId ? entries.forId(*applicationId) : nullptr;
        if (entry == nullptr) {
            entry = entries.forWindow(windowClass, instance, application.processId);
        }
        if (entry != nullptr) {
            application.identifier = entry->id;
        } else if (applicationId) {
            application.identifier = applicationId;
        } else if (!windowClass.empty()) {
            application.identifier = windowClass;
        }
        application.name = (entry != nullptr && !entry->name.empty()) ? entry->name : instance;
        if (!application.identifier && !application.processId && application.name.empty()) {
            return std::nullopt;
        }
        return application;
    }
};

X11FrontmostApplicationSource::X11FrontmostApplicationSource(std::shared_ptr<Support::MainQueue> mainQueue)
    : mainQueue_(std::move(mainQueue))
    , reader_(Connection::open())
    , listeners_(std::make_shared<Support::CallbackList<DictationCore::FrontmostApplication>>())
{
    int pipeEnds[2];
    if (reader_ == nullptr || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    watcher_ = std::jthread([this](std::stop_token stop) { watch(stop); });
}

X11FrontmostApplicationSource::~X11FrontmostApplicationSource()
{
    if (watcher_.joinable()) {
        watcher_.request_stop();
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write(wakeWrite_, &wake, 1);
        watcher_.join();
    }
    if (wakeRead_ >= 0) {
        ::close(wakeRead_);
        ::close(wakeWrite_);
    }
}

std::optional<DictationCore::FrontmostApplication> X11FrontmostApplicationSource::frontmost()
{
    std::lock_guard lock(mutex_);
    return reader_ != nullptr ? reader_->read() : std::nullopt;
}

Support::Subscription X11FrontmostApplicationSource::observeActivation(
    std::function<void(const DictationCore::FrontmostApplication&)> listener)
{
    return listeners_->add(std::move(listener)).subscription;
}

std::optional<DictationCore::FrontmostApplication> X11FrontmostApplicationSource::lastOtherApplication() const
{
    const std::lock_guard lock(lastOtherMutex_);
    return lastOther_;
}

void X11FrontmostApplicationSource::watch(std::stop_token stop)
{
    auto opened = Connection::open();
    if (opened == nullptr) {
        return;
    }
    xcb_connection_t* connection = opened->connection;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, opened->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    auto last = opened->read();
    const pid_t ownProcess = ::getpid();
    const auto rememberOther = [this, ownProcess](const std::optional<DictationCore::FrontmostApplication>& active) {
        if (active && active->windowId && active->processId != ownProcess) {
            const std::lock_guard lock(lastOtherMutex_);
            lastOther_ = active;
        }
    };
    rememberOther(last);
    const auto sameApplication = [](const std::optional<DictationCore::FrontmostApplication>& a,
                                     const std::optional<DictationCore::FrontmostApplication>& b) {
        return a.has_value() == b.has_value()
            && (!a || (a->identifier == b->identifier && a->processId == b->processId));
    };

    while (!stop.stop_requested()) {
        bool activeChanged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == opened->activeWindow) {
                activeChanged = true;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection) != 0) {
            return;
        }
        if (activeChanged) {
            // Events that arrive while the read waits for its answers are queued: look at them
            // before waiting on the socket again.
            auto now = opened->read();
            rememberOther(now);
            if (!sameApplication(now, last)) {
                last = now;
                if (now && mainQueue_ != nullptr) {
                    mainQueue_->post(
                        [listeners = listeners_, application = *now] { listeners->invokeAll(application); });
                }
            }
            continue;
        }
        pollfd fds[2] = { { xcb_get_file_descriptor(connection), POLLIN, 0 }, { wakeRead_, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
    }
}

} // namespace Platform
