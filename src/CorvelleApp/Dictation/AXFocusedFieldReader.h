#pragma once

#include <memory>
#include <mutex>
#include <sys/types.h>

#include "CorvelleApp/Dictation/FocusedFieldReading.h"
#include "Support/Subscription.h"

namespace DictationCore {
class AccessibilityTree;
class AccessibleElement;
class FrontmostApplicationSource;
} // namespace DictationCore
namespace Support {
class SerialQueue;
}

namespace CorvelleApp {

// The focused field as the desktop's accessibility tree shows it (the dictation road's tree, so
// the process keeps one user of the accessibility bus). Positions are the tree's code points.
//
// Capture takes the focused element and its process; when the tree names none, the active
// window's application is given the tree's manual-accessibility hint and the tree is asked once
// more. Releasing only forgets the element: the hint switches on the bus for every assistive
// tool, so there is nothing to switch back per application.
//
// Edits are the tree's value changes of the captured element; a focus move counts only when
// another element of the captured element's process takes the focus. Both are handed to
// `events` (the watcher's queue), where the focus move's process is read, so that no round trip
// runs on the UI thread, where the tree reports them. Thread-safe; every operation but the
// constructor may block (see FocusedFieldReading).
class AXFocusedFieldReader final : public FocusedFieldReading {
public:
    AXFocusedFieldReader(std::shared_ptr<DictationCore::AccessibilityTree> tree,
        std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost,
        std::shared_ptr<Support::SerialQueue> events);
    ~AXFocusedFieldReader() override;

    bool captureFocusedField() override;
    void releaseField() override;
    std::optional<std::int64_t> selectionLocation() override;
    std::optional<std::int64_t> characterCount() override;
    std::optional<std::string> fullValue() override;
    std::optional<std::string> stringInRange(std::int64_t location, std::int64_t length) override;
    bool startObserving(std::function<void()> onValueChanged, std::function<void()> onFocusChanged) override;
    void stopObserving() override;

    // The process of the captured field; 0 when nothing is captured.
    pid_t processId() const;

private:
    struct Observation;
    std::shared_ptr<DictationCore::AccessibleElement> captured() const;

    const std::shared_ptr<DictationCore::AccessibilityTree> tree_;
    const std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost_;
    const std::shared_ptr<Support::SerialQueue> events_;

    mutable std::mutex mutex_;
    std::shared_ptr<DictationCore::AccessibleElement> element_;
    pid_t pid_ = 0;
    // Present only while observing; its handlers are dropped when it ends.
    std::shared_ptr<Observation> observation_;
    Support::Subscription valueSubscription_;
    Support::Subscription focusSubscription_;
};

} // namespace CorvelleApp
