#pragma once

// What the end-to-end matrix needs to drive real applications on the private desktop and read
// back what they received: the desktop's windows, the accessible text of an editor, the bytes a
// terminal passed to the program in it, and a local page that reports its fields.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "TerminalInput.h"

namespace httplib {
class Server;
}

namespace CorvelleAppTests {

// A top-level window that the window manager lists (_NET_CLIENT_LIST).
struct ClientWindow {
    unsigned long id = 0;
    pid_t processId = 0;
    std::string instance; // WM_CLASS instance name
    std::string className; // WM_CLASS class name
    std::string title;
};

std::vector<ClientWindow> clientWindows();
std::optional<unsigned long> activeWindow();
// Asks the window manager to activate `window` and waits (bounded) until it is the active one.
bool activateWindow(unsigned long window, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Waits (bounded) for a listed window that `matches`.
std::optional<ClientWindow> waitForWindow(const std::function<bool(const ClientWindow&)>& matches,
    std::chrono::milliseconds timeout = std::chrono::seconds(30));

// A small window of the test's own that takes the focus from an application, so that giving it
// back is a switch of windows as a user makes it (the application then reports its focus anew).
class FocusSink {
public:
    FocusSink();
    ~FocusSink();
    FocusSink(const FocusSink&) = delete;
    FocusSink& operator=(const FocusSink&) = delete;

    // Waits (bounded) until the window manager lists the window.
    bool waitUntilListed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    unsigned long window() const { return window_; }

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

// Presses `keys` ("ctrl+a", "BackSpace") through XTest, modifiers first and released last.
void pressChord(const std::string& keys);

// The accessible text of an editor in another process, read over the accessibility bus: either
// its multi-line editable text (a text view) or its document's paragraphs joined by line breaks
// (a word processor). libatspi is single-threaded: use it from one thread.
class AccessibleTextReader {
public:
    enum class Shape { multiLineText, documentParagraphs };

    // True once process `pid` has registered its application with the accessibility registry.
    static bool registered(pid_t pid);
    // The reader of the editor of process `pid`, once its tree holds one; null after `timeout`.
    static std::unique_ptr<AccessibleTextReader> find(
        pid_t pid, Shape shape, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~AccessibleTextReader();
    AccessibleTextReader(const AccessibleTextReader&) = delete;
    AccessibleTextReader& operator=(const AccessibleTextReader&) = delete;

    // The whole text; empty when the read failed.
    std::optional<std::string> text() const;

private:
    struct Handle;
    AccessibleTextReader(std::unique_ptr<Handle> handle, Shape shape);
    std::unique_ptr<Handle> handle_;
    Shape shape_;
};

// A local page of three fields (an <input> in a form, a <textarea>, a contenteditable element)
// served on 127.0.0.1. The page polls for commands (focus and empty a field) and posts every
// field's value with each input, key and submit event, so a test sees exactly what the browser
// did with the keys and pastes it received.
class FieldsPage {
public:
    struct Event {
        long sequence = 0;
        std::string field;
        std::string kind; // "focused", "input", "keydown", "submit"
        std::string detail; // the key, or the input type
        std::string value;
    };

    explicit FieldsPage(std::filesystem::path page);
    ~FieldsPage();
    FieldsPage(const FieldsPage&) = delete;
    FieldsPage& operator=(const FieldsPage&) = delete;

    std::string url() const;
    // Has the page empty `field` and focus it, and waits (bounded) until it reports so.
    bool focus(const std::string& field, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // True once the page has loaded and polled.
    bool waitUntilLoaded(std::chrono::milliseconds timeout);
    // The field's value as the page last reported it.
    std::string value(const std::string& field) const;
    // Every event since the last `focus`.
    std::vector<Event> events() const;

private:
    std::filesystem::path page_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::string pendingCommand_;
    long commandNumber_ = 0;
    bool polled_ = false;
    std::vector<Event> events_;
};

} // namespace CorvelleAppTests
