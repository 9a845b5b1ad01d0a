#pragma once

#include <memory>

#include "DictationCore/AccessibilityTree.h"
#include "DictationCore/FrontmostApplicationSource.h"
#include "Support/MainQueue.h"

namespace Platform {

// The desktop's accessibility tree through AT-SPI 2.
//
// Every AT-SPI call of the process runs on one thread (AtspiThread, never the UI thread) as a plain
// method call on the thread's own connection to the accessibility bus: callers on other threads
// hand the call over and wait for it, each D-Bus round trip bounded by the element's messaging
// timeout (0.25 s unless set otherwise). No read asks an application for its own bus or its cache
// of objects, nor registers a listener, so that GTK applications keep taking keys without
// reporting each to the registry. The thread also receives the focus and text-change events, but
// only while a focus or value observer is registered (on a connection of its own, closed with the
// last observer); listeners run on `mainQueue`.
//
// The focused element is the one the last lookup found or the last focus event named, while it
// still reports the focused state and belongs to the process of the active window (`frontmost`,
// when given); a read it leaves unanswered keeps it only while that process is alive and owns the
// active window. Otherwise the focused element is searched for among the active application's
// elements (a bounded search).
//
// Roles follow the table in AccessibilityTree.h, except that the generic text role (which GTK 3
// entries and Qt line edits report) is "AXTextField" when single-line and "AXTextArea" otherwise.
//
// Offsets and lengths go to each toolkit in the unit it really uses, told apart by the
// application's toolkit name: GTK takes code-point offsets and UTF-8 byte lengths, Qt UTF-16
// units for both. Positions are clamped to the text; a length is never -1.
//
// "Trusted" means the accessibility bus answers on the session bus and its IsEnabled status is
// true.
class AtspiAccessibilityTree final : public DictationCore::AccessibilityTree {
public:
    AtspiAccessibilityTree(std::shared_ptr<Support::MainQueue> mainQueue,
        std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost);
    ~AtspiAccessibilityTree() override;
    AtspiAccessibilityTree(const AtspiAccessibilityTree&) = delete;
    // Starts the one AT-SPI thread (its connection to the accessibility bus) and its event
    // hooks, which the first tree otherwise starts; any thread, at most one start happens.
    static void startThread();
    AtspiAccessibilityTree& operator=(const AtspiAccessibilityTree&) = delete;

    bool isTrusted() override;
    std::shared_ptr<DictationCore::AccessibleElement> focusedElement() override;
    // Reads the remembered element's value and selection in the round trip of its focus check.
    std::shared_ptr<DictationCore::AccessibleElement> focusedElementForWriting() override;
    // Whether one of the desktop's applications runs in this process.
    bool exposesApplication(pid_t processId) override;
    void setApplicationHint(pid_t processId, ApplicationHint hint) override;
    Support::Subscription observeFocus(
        std::function<void(const std::shared_ptr<DictationCore::AccessibleElement>&)> listener) override;
    Support::Subscription observeValue(
        const std::shared_ptr<DictationCore::AccessibleElement>& element, std::function<void()> listener) override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace Platform
