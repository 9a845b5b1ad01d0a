#include "ApplicationMatrixTools.h"

#include <httplib.h>

#include <atspi/atspi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Platform/DesktopTestTools.h"
#include "Support/Json.h"

// Xlib last: its macros (Bool, Status, None) clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace CorvelleAppTests {

namespace {

using Support::Json::json;

// One display connection per call: the tests call these rarely, from one thread.
class DisplayConnection {
public:
    DisplayConnection()
        : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr) {
            throw std::runtime_error("no X display");
        }
    }
    ~DisplayConnection() { XCloseDisplay(display_); }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;
    Display* get() const { return display_; }

private:
    Display* display_;
};

// The values of a 32-bit property (windows, cardinals) of `window`.
std::vector<unsigned long> longProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
            &format, &count, &after, &data)
            == Success
        && data != nullptr) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

std::string stringProperty(Display* display, Window window, const char* name)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, AnyPropertyType,
            &actualType, &format, &count, &after, &data)
            == Success
        && data != nullptr) {
        if (format == 8) {
            value.assign(reinterpret_cast<const char*>(data), count);
        }
        XFree(data);
    }
    return value;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

std::vector<ClientWindow> clientWindows()
{
    DisplayConnection connection;
    Display* display = connection.get();
    // A window may go away between the list and its properties.
    const auto previous = XSetErrorHandler(ignoreErrors);
    std::vector<ClientWindow> windows;
    for (const auto id : longProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        ClientWindow window;
        window.id = id;
        const auto pids = longProperty(display, id, "_NET_WM_PID", XA_CARDINAL);
        window.processId = pids.empty() ? 0 : static_cast<pid_t>(pids.front());
        XClassHint hint {};
        if (XGetClassHint(display, id, &hint) != 0) {
            window.instance = hint.res_name != nullptr ? hint.res_name : "";
            window.className = hint.res_class != nullptr ? hint.res_class : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        window.title = stringProperty(display, id, "_NET_WM_NAME");
        windows.push_back(std::move(window));
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return windows;
}

std::optional<unsigned long> activeWindow()
{
    DisplayConnection connection;
    const auto active
        = longProperty(connection.get(), DefaultRootWindow(connection.get()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active.empty() || active.front() == 0) {
        return std::nullopt;
    }
    return active.front();
}

bool activateWindow(unsigned long window, std::chrono::milliseconds timeout)
{
    if (activeWindow() == window) {
        return true;
    }
    {
        DisplayConnection connection;
        Display* display = connection.get();
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // from a pager: the window manager obeys without focus-stealing rules
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(
            display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(display, False);
    }
    return PlatformTests::waitUntil([&] { return activeWindow() == window; }, timeout);
}

std::optional<ClientWindow> waitForWindow(
    const std::function<bool(const ClientWindow&)>& matches, std::chrono::milliseconds timeout)
{
    std::optional<ClientWindow> found;
    PlatformTests::waitUntil(
        [&] {
            for (const auto& window : clientWindows()) {
                if (matches(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

FocusSink::FocusSink()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        throw std::runtime_error("no X display");
    }
    display_ = display;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 120, 60, 0, 0, 0);
    XStoreName(display, window, "Focus sink");
    XClassHint hint {};
    char name[] = "focus-sink";
    char className[] = "FocusSink";
    hint.res_name = name;
    hint.res_class = className;
    XSetClassHint(display, window, &hint);
    XMapWindow(display, window);
    XSync(display, False);
    window_ = window;
}

FocusSink::~FocusSink()
{
    auto* display = static_cast<Display*>(display_);
    XDestroyWindow(display, window_);
    XCloseDisplay(display);
}

bool FocusSink::waitUntilListed(std::chrono::milliseconds timeout) const
{
    return waitForWindow([this](const ClientWindow& window) { return window.id == window_; }, timeout).has_value();
}

void pressChord(const std::string& keys)
{
    std::vector<std::string> names;
    std::stringstream parts(keys);
    for (std::string part; std::getline(parts, part, '+');) {
        if (part == "ctrl") {
            part = "Control_L";
        } else if (part == "shift") {
            part = "Shift_L";
        }
        names.push_back(part);
    }
    for (const auto& name : names) {
        PlatformTests::pressKey(name);
    }
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        PlatformTests::releaseKey(*name);
    }
}

// ---------------------------------------------------------------------------------------------
// The accessible text of an editor

namespace {

bool initialiseAtspi()
{
    static const bool available = [] {
        if (atspi_init() > 1) {
            return false;
        }
        // Applications busy starting up answer late; a read that waits longer is a dead peer.
        atspi_set_timeout(3000, 10000);
        return true;
    }();
    return available;
}

template <typename Call> auto withoutError(Call call, decltype(call(nullptr)) fallback)
{
    GError* error = nullptr;
    auto result = call(&error);
    if (error != nullptr) {
        g_error_free(error);
        return fallback;
    }
    return result;
}

gint childCount(AtspiAccessible* object)
{
    return withoutError([&](GError** error) { return atspi_accessible_get_child_count(object, error); }, 0);
}

AtspiAccessible* childAt(AtspiAccessible* object, gint index)
{
    return withoutError(
        [&](GError** error) { return atspi_accessible_get_child_at_index(object, index, error); }, nullptr);
}

AtspiRole roleOf(AtspiAccessible* object)
{
    return withoutError([&](GError** error) { return atspi_accessible_get_role(object, error); }, ATSPI_ROLE_INVALID);
}

bool hasState(AtspiAccessible* object, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (states == nullptr) {
        return false;
    }
    const bool contained = atspi_state_set_contains(states, state) != FALSE;
    g_object_unref(states);
    return contained;
}

// The applications registered by process `pid` (usually one).
std::vector<AtspiAccessible*> applicationsOf(pid_t pid)
{
    std::vector<AtspiAccessible*> applications;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr) {
        return applications;
    }
    for (gint index = 0; index < childCount(desktop); ++index) {
        AtspiAccessible* application = childAt(desktop, index);
        if (application == nullptr) {
            continue;
        }
        const guint owner = withoutError(
            [&](GError** error) { return atspi_accessible_get_process_id(application, error); }, guint { 0 });
        if (static_cast<pid_t>(owner) == pid) {
            applications.push_back(application);
        } else {
            g_object_unref(application);
        }
    }
    g_object_unref(desktop);
    return applications;
}

bool hasText(AtspiAccessible* object)
{
    AtspiText* text = atspi_accessible_get_text_iface(object);
    if (text == nullptr) {
        return false;
    }
    g_object_unref(text);
    return true;
}

bool matchesShape(AtspiAccessible* object, AccessibleTextReader::Shape shape)
{
    const auto role = roleOf(object);
    if (shape == AccessibleTextReader::Shape::documentParagraphs) {
        return role == ATSPI_ROLE_DOCUMENT_TEXT;
    }
    return role == ATSPI_ROLE_TEXT && hasState(object, ATSPI_STATE_EDITABLE) && hasState(object, ATSPI_STATE_MULTI_LINE)
        && hasText(object);
}

// Menus, tool bars and status bars hold hundreds of elements and never the document.
bool worthSearching(AtspiAccessible* object)
{
    switch (roleOf(object)) {
    case ATSPI_ROLE_MENU_BAR:
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_TOOL_BAR:
    case ATSPI_ROLE_STATUS_BAR:
    case ATSPI_ROLE_COMBO_BOX:
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
        return false;
    default:
        return true;
    }
}

// Breadth first, within a budget, the first element of that shape, preferring a focused one.
AtspiAccessible* findShape(pid_t pid, AccessibleTextReader::Shape shape)
{
    constexpr std::size_t searchBudget = 6000;
    std::deque<AtspiAccessible*> queue;
    for (auto* application : applicationsOf(pid)) {
        queue.push_back(application);
    }
    AtspiAccessible* found = nullptr;
    AtspiAccessible* focused = nullptr;
    std::size_t examined = 0;
    while (!queue.empty()) {
        AtspiAccessible* object = queue.front();
        queue.pop_front();
        if (focused == nullptr && examined++ < searchBudget) {
            if (matchesShape(object, shape)) {
                if (hasState(object, ATSPI_STATE_FOCUSED) || shape == AccessibleTextReader::Shape::documentParagraphs) {
                    focused = static_cast<AtspiAccessible*>(g_object_ref(object));
                } else if (found == nullptr) {
                    found = static_cast<AtspiAccessible*>(g_object_ref(object));
                }
            } else if (worthSearching(object)) {
                for (gint index = 0; index < childCount(object); ++index) {
                    if (AtspiAccessible* child = childAt(object, index)) {
                        queue.push_back(child);
                    }
                }
            }
        }
        g_object_unref(object);
    }
    if (focused != nullptr) {
        if (found != nullptr) {
            g_object_unref(found);
        }
        return focused;
    }
    return found;
}

std::optional<std::string> wholeText(AtspiAccessible* object)
{
    AtspiText* text = atspi_accessible_get_text_iface(object);
    if (text == nullptr) {
        return std::nullopt;
    }
    GError* error = nullptr;
    gchar* content = atspi_text_get_text(text, 0, -1, &error);
    g_object_unref(text);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    std::string result = content != nullptr ? content : "";
    g_free(content);
    return result;
}

} // namespace

struct AccessibleTextReader::Handle {
    AtspiAccessible* element = nullptr;
};

bool AccessibleTextReader::registered(pid_t pid)
{
    if (!initialiseAtspi()) {
        return false;
    }
    auto applications = applicationsOf(pid);
    for (auto* application : applications) {
        g_object_unref(application);
    }
    return !applications.empty();
}

std::unique_ptr<AccessibleTextReader> AccessibleTextReader::find(
    pid_t pid, Shape shape, std::chrono::milliseconds timeout)
{
    if (!initialiseAtspi()) {
        return nullptr;
    }
    AtspiAccessible* element = nullptr;
    PlatformTests::waitUntil(
        [&] {
            element = findShape(pid, shape);
            if (element == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            return element != nullptr;
        },
        timeout);
    if (element == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<AccessibleTextReader>(
        new AccessibleTextReader(std::make_unique<Handle>(Handle { element }), shape));
}

AccessibleTextReader::AccessibleTextReader(std::unique_ptr<Handle> handle, Shape shape)
    : handle_(std::move(handle))
    , shape_(shape)
{
}

AccessibleTextReader::~AccessibleTextReader()
{
    g_object_unref(handle_->element);
}

std::optional<std::string> AccessibleTextReader::text() const
{
    if (shape_ == Shape::multiLineText) {
        return wholeText(handle_->element);
    }
    std::string joined;
    const gint count = childCount(handle_->element);
    for (gint index = 0; index < count; ++index) {
        AtspiAccessible* paragraph = childAt(handle_->element, index);
        if (paragraph == nullptr) {
            return std::nullopt;
        }
        const auto text = wholeText(paragraph);
        g_object_unref(paragraph);
        if (!text) {
            return std::nullopt;
        }
        if (index > 0) {
            joined += '\n';
        }
        joined += *text;
    }
    return joined;
}

// ---------------------------------------------------------------------------------------------
// The fields page

FieldsPage::FieldsPage(std::filesystem::path page)
    : page_(std::move(page))
    , server_(std::make_unique<httplib::Server>())
{
    server_->Get("/", [this](const httplib::Request&, httplib::Response& response) {
        std::ifstream input(page_, std::ios::binary);
        std::stringstream content;
        content << input.rdbuf();
        response.set_content(content.str(), "text/html; charset=utf-8");
    });
    server_->Get("/command", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        polled_ = true;
        json command = json::object();
        if (!pendingCommand_.empty()) {
            command = { { "focus", pendingCommand_ }, { "number", commandNumber_ } };
            pendingCommand_.clear();
        }
        response.set_header("Cache-Control", "no-store");
        response.set_content(command.dump(), "application/json");
    });
    server_->Post("/report", [this](const httplib::Request& request, httplib::Response& response) {
        const auto parsed = json::parse(request.body, nullptr, false);
        if (parsed.is_object()) {
            Event event;
            event.sequence = parsed.value("sequence", 0L);
            event.field = parsed.value("field", "");
            event.kind = parsed.value("kind", "");
            event.detail = parsed.value("detail", "");
            event.value = parsed.value("value", "");
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        response.set_content("{}", "application/json");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("the fields page could not listen");
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    PlatformTests::waitUntil([this] { return server_->is_running(); }, std::chrono::seconds(5));
}

FieldsPage::~FieldsPage()
{
    server_->stop();
    thread_.join();
}

std::string FieldsPage::url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

bool FieldsPage::waitUntilLoaded(std::chrono::milliseconds timeout)
{
    return PlatformTests::waitUntil(
        [&] {
            std::lock_guard lock(mutex_);
            return polled_;
        },
        timeout);
}

bool FieldsPage::focus(const std::string& field, std::chrono::milliseconds timeout)
{
    long number = 0;
    {
        std::lock_guard lock(mutex_);
        events_.clear();
        pendingCommand_ = field;
        number = ++commandNumber_;
    }
    const std::string detail = std::to_string(number);
    return PlatformTests::waitUntil(
        [&] {
            std::lock_guard lock(mutex_);
            return std::any_of(events_.begin(), events_.end(), [&](const Event& event) {
                return event.kind == "focused" && event.field == field && event.detail == detail && event.value.empty();
            });
        },
        timeout);
}

std::string FieldsPage::value(const std::string& field) const
{
    std::lock_guard lock(mutex_);
    // Reports may arrive out of order: the one the page sent last wins.
    const Event* latest = nullptr;
    for (const auto& event : events_) {
        if (event.field == field && (latest == nullptr || event.sequence > latest->sequence)) {
            latest = &event;
        }
    }
    return latest != nullptr ? latest->value : "";
}

std::vector<FieldsPage::Event> FieldsPage::events() const
{
    std::lock_guard lock(mutex_);
    auto sorted = events_;
    std::sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) { return a.sequence < b.sequence; });
    return sorted;
}

} // namespace CorvelleAppTests
