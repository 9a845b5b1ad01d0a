#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DictationCore/AccessibilityTree.h"
#include "Support/CallbackList.h"

namespace DictationCore {

// An element of FakeAccessibilityTree: a field (or any other widget) whose behaviour a test or
// the smoke harness sets. Thread-safe: every member takes the element's own lock.
class FakeAccessibleElement final : public AccessibleElement,
                                    public std::enable_shared_from_this<FakeAccessibleElement> {
public:
    struct Setup {
        std::optional<std::string> role;
        std::optional<std::string> subrole;
        std::optional<std::string> value; // absent: the value cannot be read
        bool settable = false;
        // A write (setValue / setSelectedText) is accepted by the call.
        bool acceptsWrites = true;
        // An accepted write changes the value; false models a toolkit that answers success and
        // drops the text.
        bool writesLand = true;
        // After an accepted write, this many reads of the value still give the old value (a
        // toolkit that updates its accessible text asynchronously).
        std::size_t staleReadsAfterWrite = 0;
        // The value becomes readable only after the first write (a field that reports no text
        // while empty).
        bool readableOnlyAfterWrite = false;
        // The value can no longer be read once a write went in (a toolkit whose text interface
        // fails while it updates).
        bool unreadableAfterWrite = false;
        // A write goes in, but its answer is lost (a toolkit that answers after the caller
        // stopped waiting).
        bool writeAnswerLost = false;
        // The value is never readable, whatever is written (a password field).
        bool valueHidden = false;
        // A terminal's screen (whatever the application).
        bool terminal = false;
        // A field of one line (an entry, a browser's <input>).
        bool singleLine = false;
        // The process of the element's application; absent: it cannot be read.
        std::optional<pid_t> processId = defaultProcessId;
    };
    // The process fake elements belong to unless told otherwise.
    static constexpr pid_t defaultProcessId = 4242;

    static std::shared_ptr<FakeAccessibleElement> make(Setup setup);
    // Shorthands for the common kinds of widget.
    static std::shared_ptr<FakeAccessibleElement> textField(std::string value = "");
    static std::shared_ptr<FakeAccessibleElement> textArea(std::string value = "");
    // A terminal's screen: a text area that feeds a shell.
    static std::shared_ptr<FakeAccessibleElement> terminalScreen(std::string value = "");
    static std::shared_ptr<FakeAccessibleElement> secureField();
    static std::shared_ptr<FakeAccessibleElement> webArea(bool settable);
    static std::shared_ptr<FakeAccessibleElement> widget(std::string role, bool settable = false);

    explicit FakeAccessibleElement(Setup setup);

    void setMessagingTimeout(double seconds) override;
    std::optional<std::string> role() override;
    std::optional<std::string> subrole() override;
    std::optional<std::string> value() override;
    bool isValueSettable() override;
    Attributes attributes() override;
    std::optional<Range> selectedRange() override;
    std::optional<std::size_t> characterCount() override;
    bool setValue(std::string_view text) override;
    bool setSelectedText(std::string_view text) override;
    SelectedTextWrite writeSelectedText(std::string_view text) override;
    SelectedTextWrite writeText(std::string_view text, const InsertionPoint& point) override;
    std::shared_ptr<AccessibleElement> parent() override;
    std::vector<std::shared_ptr<AccessibleElement>> children() override;
    bool isSameElement(const AccessibleElement& other) const override;
    std::optional<pid_t> processId() override;

    // --- Test controls ------------------------------------------------------------------------
    void addChild(const std::shared_ptr<FakeAccessibleElement>& child);
    // Text arriving as if typed or pasted by the user's keyboard, at the caret.
    void receiveText(std::string_view text);
    // Puts the caret at a code-point offset (absent: at the end, where it stays as text is
    // added). Writes at the selection go to the caret; a caret in the text moves past them.
    void placeCaret(std::optional<std::size_t> offset);
    void setTrueValue(std::optional<std::string> value);
    // The value as it really is, regardless of stale or unreadable reads.
    std::optional<std::string> trueValue() const;
    // Every text given to setSelectedText, accepted or not.
    std::vector<std::string> selectedTextWrites() const;
    std::size_t valueReads() const;
    // Every call made through the accessible interface (reads, writes, timeouts).
    std::size_t callCount() const;
    double lastMessagingTimeout() const;
    // Calls `listener` after each change of the true value, on the thread that made it.
    Support::Subscription observeValueChanges(std::function<void()> listener);

private:
    mutable std::mutex mutex_;
    Setup setup_;
    std::optional<std::string> staleValue_;
    std::size_t staleLeft_ = 0;
    bool written_ = false;
    std::optional<std::size_t> caret_;
    std::weak_ptr<FakeAccessibleElement> parent_;
    std::vector<std::shared_ptr<FakeAccessibleElement>> children_;
    std::vector<std::string> writes_;
    std::size_t valueReads_ = 0;
    std::size_t calls_ = 0;
    double timeout_ = 0;
    Support::CallbackList<> valueListeners_;
    SelectedTextWrite writeAt(std::string_view text, const std::optional<InsertionPoint>& point);
    bool insertAt(std::string_view text, std::optional<std::size_t> offset);
    // Called locked.
    void insertLocked(std::string_view text, std::size_t offset);
    std::size_t caretLocked() const;
};

// An in-memory accessibility tree for tests and the smoke harness. Thread-safe.
class FakeAccessibilityTree final : public AccessibilityTree {
public:
    bool isTrusted() override;
    std::shared_ptr<AccessibleElement> focusedElement() override;
    bool exposesApplication(pid_t processId) override;
    void setApplicationHint(pid_t processId, ApplicationHint hint) override;
    Support::Subscription observeFocus(
        std::function<void(const std::shared_ptr<AccessibleElement>&)> listener) override;
    Support::Subscription observeValue(
        const std::shared_ptr<AccessibleElement>& element, std::function<void()> listener) override;

    // --- Test controls ------------------------------------------------------------------------
    void setTrusted(bool trusted);
    // Puts an application of this process on the bus (none is, at first).
    void exposeApplication(pid_t processId);
    // Moves the focus (null: nothing focused) and tells the focus listeners.
    void focus(std::shared_ptr<FakeAccessibleElement> element);
    std::shared_ptr<FakeAccessibleElement> focused() const;
    // The focus moves to `element` once `reads` more focus reads have been answered with the
    // current one (a page that surfaces its editable element a moment after the first read).
    void moveFocusAfterReads(std::size_t reads, std::shared_ptr<FakeAccessibleElement> element);
    std::size_t focusReads() const;
    struct Hint {
        pid_t processId;
        ApplicationHint hint;
        bool operator==(const Hint&) const = default;
    };
    std::vector<Hint> hints() const;

private:
    mutable std::mutex mutex_;
    bool trusted_ = true;
    std::shared_ptr<FakeAccessibleElement> focused_;
    std::optional<std::pair<std::size_t, std::shared_ptr<FakeAccessibleElement>>> pendingMove_;
    std::size_t focusReads_ = 0;
    std::vector<Hint> hints_;
    std::vector<pid_t> applications_;
    Support::CallbackList<std::shared_ptr<AccessibleElement>> focusListeners_;
};

} // namespace DictationCore
