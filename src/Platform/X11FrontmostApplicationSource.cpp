#include "Platform/X11FrontmostApplicationSource.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Platform/X11ErrorTrap.h"

namespace Platform {

namespace {

std::string lowered(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The desktop entries installed for the user and the system, indexed once by what a window can
// be matched with.
class DesktopEntries {
public:
    struct Entry {
        std::string id;
        std::string name;
    };

    static const DesktopEntries& shared()
    {
        static const DesktopEntries entries;
        return entries;
    }

    // By StartupWMClass first, then by file name (without ".desktop", case-insensitive).
    const Entry* forWindowClass(const std::string& windowClass) const
    {
        const auto key = lowered(windowClass);
        if (const auto found = byWindowClass_.find(key); found != byWindowClass_.end()) {
            return &found->second;
        }
        if (const auto found = byId_.find(key); found != byId_.end()) {
            return &found->second;
        }
        return nullptr;
    }
    const Entry* forId(const std::string& id) const
    {
        const auto found = byId_.find(lowered(id));
        return found != byId_.end() ? &found->second : nullptr;
    }

private:
    DesktopEntries()
    {
        std::vector<std::filesystem::path> folders;
        const char* home = std::getenv("HOME");
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        if (dataHome != nullptr && *dataHome != '\0') {
            folders.emplace_back(std::filesystem::path(dataHome) / "applications");
        } else if (home != nullptr) {
            folders.emplace_back(std::filesystem::path(home) / ".local/share/applications");
        }
        const char* dataDirs = std::getenv("XDG_DATA_DIRS");
        std::string dirs = (dataDirs != nullptr && *dataDirs != '\0') ? dataDirs : "/usr/local/share:/usr/share";
        for (std::size_t start = 0; start <= dirs.size();) {
            const auto end = std::min(dirs.find(':', start), dirs.size());
            if (end > start) {
                folders.emplace_back(std::filesystem::path(dirs.substr(start, end - start)) / "applications");
            }
            start = end + 1;
        }
        // Earlier folders win, as for the desktop itself.
        for (const auto& folder : folders) {
            std::error_code error;
            for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                if (it->path().extension() == ".desktop") {
                    read(it->path());
                }
            }
        }
    }

    void read(const std::filesystem::path& file)
    {
        std::ifstream stream(file);
        std::string line;
        bool inMain = false;
        Entry entry { file.stem().string(), {} };
        std::string windowClass;
        while (std::getline(stream, line)) {
            if (line.starts_with('[')) {
                inMain = line == "[Desktop Entry]";
                continue;
            }
            if (!inMain) {
                continue;
            }
            if (line.starts_with("Name=")) {
                entry.name = line.substr(5);
            } else if (line.starts_with("StartupWMClass=")) {
                windowClass = line.substr(15);
            }
        }
        byId_.try_emplace(lowered(entry.id), entry);
        if (!windowClass.empty()) {
            byWindowClass_.try_emplace(lowered(windowClass), entry);
        }
    }

    std::map<std::string, Entry> byId_;
    std::map<std::string, Entry> byWindowClass_;
};

} // namespace

struct X11FrontmostApplicationSource::Connection {
    Display* display = nullptr;
    Atom activeWindow = None;
    Atom windowPid = None;
    Atom gtkApplicationId = None;
    Atom utf8String = None;

    static std::unique_ptr<Connection> open()
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return nullptr;
        }
        auto connection = std::make_unique<Connection>();
        connection->display = display;
        X11ErrorTrap::watch(display);
        connection->activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        connection->windowPid = XInternAtom(display, "_NET_WM_PID", False);
        connection->gtkApplicationId = XInternAtom(display, "_GTK_APPLICATION_ID", False);
        connection->utf8String = XInternAtom(display, "UTF8_STRING", False);
        return connection;
    }

    ~Connection()
    {
        X11ErrorTrap::unwatch(display);
        XCloseDisplay(display);
    }

    // The first item of a 32-bit property (a window or a cardinal).
    std::optional<unsigned long> cardinal(Window window, Atom property, Atom type)
    {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(
            display, window, property, 0, 1, False, type, &actualType, &format, &count, &remaining, &data);
        std::optional<unsigned long> value;
        if (status == Success && data != nullptr && actualType == type && format == 32 && count == 1) {
            value = *reinterpret_cast<unsigned long*>(data);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return value;
    }

    std::optional<std::string> text(Window window, Atom property)
    {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(
            display, window, property, 0, 256, False, utf8String, &actualType, &format, &count, &remaining, &data);
        std::optional<std::string> value;
        if (status == Success && data != nullptr && actualType == utf8String && format == 8 && count > 0) {
            value = std::string(reinterpret_cast<const char*>(data), count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return value;
    }

    std::optional<FrontmostApplication> read()
    {
        const auto active = cardinal(DefaultRootWindow(display), activeWindow, XA_WINDOW);
        std::optional<FrontmostApplication> application;
        if (active && *active != None) {
            application = describe(static_cast<Window>(*active));
        }
        X11ErrorTrap::syncAndTakeLastError(display); // a window that vanished reads as nothing
        return application;
    }

    std::optional<FrontmostApplication> describe(Window window)
    {
        XClassHint hint {};
        std::string instance;
        std::string windowClass;
        if (XGetClassHint(display, window, &hint) != 0) {
            instance = hint.res_name != nullptr ? hint.res_name : "";
            windowClass = hint.res_class != nullptr ? hint.res_class : "";
            if (hint.res_name != nullptr) {
                XFree(hint.res_name);
            }
            if (hint.res_class != nullptr) {
                XFree(hint.res_class);
            }
        }
        const auto applicationId = text(window, gtkApplicationId);
        const auto pid = cardinal(window, windowPid, XA_CARDINAL);
        if (X11ErrorTrap::syncAndTakeLastError(display) != 0) {
            return std::nullopt;
        }

        FrontmostApplication application;
        const DesktopEntries::Entry* entry = nullptr;
        if (applicationId) {
            entry = DesktopEntries::shared().forId(*applicationId);
            application.identifier = applicationId;
        } else if (!windowClass.empty()) {
            entry = DesktopEntries::shared().forWindowClass(windowClass);
            if (entry == nullptr && !instance.empty()) {
                entry = DesktopEntries::shared().forWindowClass(instance);
            }
            application.identifier = entry != nullptr ? entry->id : windowClass;
        }
        if (pid && *pid > 0) {
            application.processId = static_cast<pid_t>(*pid);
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
    , listeners_(std::make_shared<Support::CallbackList<FrontmostApplication>>())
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

std::optional<FrontmostApplication> X11FrontmostApplicationSource::frontmost()
{
    std::lock_guard lock(mutex_);
    return reader_ != nullptr ? reader_->read() : std::nullopt;
}

Support::Subscription X11FrontmostApplicationSource::observeActivation(
    std::function<void(const FrontmostApplication&)> listener)
{
    return listeners_->add(std::move(listener)).subscription;
}

void X11FrontmostApplicationSource::watch(std::stop_token stop)
{
    auto connection = Connection::open();
    if (connection == nullptr) {
        return;
    }
    Display* display = connection->display;
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XFlush(display);
    auto last = connection->read();
    const auto sameApplication
        = [](const std::optional<FrontmostApplication>& a, const std::optional<FrontmostApplication>& b) {
              return a.has_value() == b.has_value()
                  && (!a || (a->identifier == b->identifier && a->processId == b->processId));
          };

    while (!stop.stop_requested()) {
        pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { wakeRead_, POLLIN, 0 } };
        if (XPending(display) == 0 && ::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        bool activeChanged = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == connection->activeWindow) {
                activeChanged = true;
            }
        }
        if (!activeChanged) {
            continue;
        }
        auto now = connection->read();
        if (sameApplication(now, last)) {
            continue;
        }
        last = now;
        if (now && mainQueue_ != nullptr) {
            mainQueue_->post([listeners = listeners_, application = *now] { listeners->invokeAll(application); });
        }
    }
}

} // namespace Platform
