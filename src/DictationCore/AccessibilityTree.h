#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "Support/Subscription.h"

namespace DictationCore {

// One element of another application's accessibility tree, as dictation sees it. Held by
// std::shared_ptr; an element handed out stays valid (as a handle) after its widget is gone,
// every read on a dead element then fails as described below.
//
// Roles and subroles are given in dictation's vocabulary, not the toolkit's, so the rules that
// decide where text may go read the same on every platform. On AT-SPI:
//   ATSPI_ROLE_ENTRY, ATSPI_ROLE_SPIN_BUTTON               → role "AXTextField"
//   ATSPI_ROLE_TEXT, ATSPI_ROLE_TERMINAL, ATSPI_ROLE_PARAGRAPH (editable) → role "AXTextArea"
//     (a terminal's screen is also marked as such in its attributes)
//   ATSPI_ROLE_PASSWORD_TEXT                                → role "AXTextField", subrole "AXSecureTextField"
//   ATSPI_ROLE_COMBO_BOX (with an editable entry)           → role "AXComboBox"
//   an entry whose state set holds a search hint / ATSPI_ROLE_SEARCH_ENTRY → role "AXSearchField"
//   ATSPI_ROLE_DOCUMENT_WEB                                 → role "AXWebArea"
//   ATSPI_ROLE_PUSH_BUTTON → "AXButton", ATSPI_ROLE_PANEL / ATSPI_ROLE_SECTION → "AXGroup";
//   anything else → "AX" followed by the AT-SPI role name in CamelCase.
// A role that cannot be read is absent.
//
// Every member may block for a D-Bus round trip (bounded by the messaging timeout) and may be
// called from any thread but must not be called on the UI thread of this process while that
// thread is needed to answer (AT-SPI calls to our own windows).
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

    // Bounds every later call on this element (AT-SPI: each D-Bus call made through this
    // handle).
    virtual void setMessagingTimeout(double seconds) = 0;

    virtual std::optional<std::string> role() = 0;
    virtual std::optional<std::string> subrole() = 0;
    // The whole text of the element (AT-SPI: Text.GetText(0, -1)); absent when the element has
    // no text interface or the read fails.
    virtual std::optional<std::string> value() = 0;
    // Whether the value may be written (AT-SPI: implements EditableText and has STATE_EDITABLE).
    virtual bool isValueSettable() = 0;
    // The selection as a code-point offset and length (AT-SPI: Text.GetSelection(0), or the caret
    // offset with length 0); absent when unreadable.
    struct Range {
        std::size_t location = 0;
        std::size_t length = 0;
        bool operator==(const Range&) const = default;
    };
    virtual std::optional<Range> selectedRange() = 0;
    // Number of characters (code points) of the value; absent when unreadable.
    virtual std::optional<std::size_t> characterCount() = 0;
    // `length` code points of the value from the code-point offset `location` (AT-SPI:
    // Text.GetText over that range, in the toolkit's units); absent when the range runs past the
    // end of the value or the read fails. The default cuts the range out of value().
    virtual std::optional<std::string> text(std::size_t location, std::size_t length);
    // Replaces the whole value (AT-SPI: EditableText.SetTextContents). True when the call was
    // accepted; the new value may be read back only later (some toolkits update asynchronously).
    virtual bool setValue(std::string_view text) = 0;
    // Replaces the selection with the text, or inserts it at the caret (AT-SPI: delete the
    // selected range, then EditableText.InsertText at its start). True when the call was
    // accepted; as with setValue, a read right after may still give the old value.
    virtual bool setSelectedText(std::string_view text) = 0;

    // Role, subrole and whether the value may be written, as one read. The default asks the
    // three members in turn; AT-SPI answers all three from one state read, since an element's
    // role does not change. `terminal`: the element is a terminal's screen, whose text feeds a
    // shell (AT-SPI: the terminal role), whichever application shows it; false by default.
    // `singleLine`: the field holds one line only, where a typed Return submits instead of
    // breaking the line (AT-SPI: the single-line state, or an entry without the multi-line
    // state); false by default.
    struct Attributes {
        std::optional<std::string> role;
        std::optional<std::string> subrole;
        bool settable = false;
        bool terminal = false;
        bool singleLine = false;
    };
    virtual Attributes attributes();

    // The value, setSelectedText, then the value again, in that order, as one exchange: AT-SPI
    // sends the reads and the write of each step together instead of waiting for every answer.
    // The default makes the three calls in turn. `after` is read only after an accepted write;
    // `insertedAt` is the code-point offset where the text went, when the implementation knows.
    struct SelectedTextWrite {
        std::optional<std::string> before;
        bool accepted = false;
        // False when the insert was sent and its answer never came in time: the toolkit may
        // still put the text in (the write is neither accepted nor refused).
        bool answered = true;
        std::optional<std::string> after;
        std::optional<std::size_t> insertedAt;
    };
    virtual SelectedTextWrite writeSelectedText(std::string_view text);

    // Like writeSelectedText, but at a code-point offset the caller chose, as long as the value
    // still is `expectedValue` (what the caller's own last write left): text that continues a
    // write goes right after it even when the toolkit reports the caret or a selection somewhere
    // else. When the value has changed since, the text goes to the selection. The default
    // (an element that cannot insert at an offset) is writeSelectedText.
    struct InsertionPoint {
        std::size_t offset = 0;
        std::string expectedValue;
    };
    virtual SelectedTextWrite writeText(std::string_view text, const InsertionPoint& point);

    // The parent element; null at the root or when the read fails.
    virtual std::shared_ptr<AccessibleElement> parent() = 0;
    // The children in order; empty when there are none or the read fails.
    virtual std::vector<std::shared_ptr<AccessibleElement>> children() = 0;

    // Whether both handles name the same element (AT-SPI: same bus name and object path).
    virtual bool isSameElement(const AccessibleElement& other) const = 0;

    // The process of the element's application (AT-SPI: the process behind its bus name, asked
    // once per application); absent when it cannot be read. Text typed as keys goes to an element
    // only while this is the process of the active window.
    virtual std::optional<pid_t> processId() { return std::nullopt; }
};

// The desktop's accessibility tree (AT-SPI 2 in the application, an in-memory tree in tests and
// the smoke harness). Held by std::shared_ptr and shared by the dictation objects.
class AccessibilityTree {
public:
    virtual ~AccessibilityTree() = default;

    // Whether the tree can be read at all (AT-SPI: the accessibility bus is reachable and
    // enabled). Without it every focus read gives nothing.
    virtual bool isTrusted() = 0;

    // The element that has the keyboard focus on the desktop now, in whichever application;
    // null when none or when the read fails. May block (bounded by the messaging timeout).
    // An element that had the focus and no longer answers counts as focused only while its
    // process is alive and owns the active window: an unanswered read of an element whose
    // application has gone, or is no longer in front, means the focus moved.
    virtual std::shared_ptr<AccessibleElement> focusedElement() = 0;
    // The same, for a caller about to read the element's attributes and write text into it
    // (attributes(), then writeSelectedText()): what those read first may be read along with the
    // focus check and answer them when they follow at once. The default is focusedElement().
    virtual std::shared_ptr<AccessibleElement> focusedElementForWriting() { return focusedElement(); }

    // Whether an application of this process is on the accessibility bus (AT-SPI: among the
    // desktop's applications). One that is names its focused element when asked, perhaps only
    // after a moment (its tree still being built, or not asked since it took the focus): text is
    // typed as keys only into windows of applications the bus does not know at all. False by
    // default.
    virtual bool exposesApplication(pid_t processId)
    {
        (void)processId;
        return false;
    }

    // Asks the application with this process id to expose its full tree. The attribute names
    // are the ones dictation uses ("AXManualAccessibility", "AXEnhancedUserInterface"). On
    // AT-SPI there is no such switch: the implementation makes sure the bus's "IsEnabled"
    // status is set and asks the application's root for its attributes, as a screen reader
    // does (Chromium and Electron build their windows' contents only once one has). Results are
    // not reported; the contents come a moment later.
    enum class ApplicationHint { manualAccessibility, enhancedUserInterface };
    virtual void setApplicationHint(pid_t processId, ApplicationHint hint) = 0;

    // Calls `listener` on the UI thread whenever the focused element changes (AT-SPI:
    // "object:state-changed:focused" with detail 1), with the newly focused element.
    virtual Support::Subscription observeFocus(std::function<void(const std::shared_ptr<AccessibleElement>&)> listener)
        = 0;
    // Calls `listener` on the UI thread whenever the value of `element` changes (AT-SPI:
    // "object:text-changed:insert" and ":delete" on that element).
    virtual Support::Subscription observeValue(
        const std::shared_ptr<AccessibleElement>& element, std::function<void()> listener)
        = 0;
};

} // namespace DictationCore
