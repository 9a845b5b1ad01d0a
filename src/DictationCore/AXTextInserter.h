#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "DictationCore/AccessibilityTree.h"
#include "DictationCore/DiagnosticLog.h"
#include "DictationCore/FrontmostApplicationSource.h"
#include "DictationCore/GlobalKeySource.h"
#include "DictationCore/KeyEventSynthesizer.h"
#include "DictationCore/Pasteboard.h"
#include "DictationCore/TextInserting.h"
#include "DictationCore/TypingTarget.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/SerialQueue.h"
#include "Support/Sleeper.h"

namespace DictationCore {

// Inserts text on Linux through AT-SPI 2 (the element's EditableText), the X11 clipboard and
// XTest keys.
// Puts text into the focused field of the frontmost application: through accessibility when the
// element takes text and the write is confirmed by reading its value back, else by a paste
// (the text on the clipboard, the paste chord posted, the user's clipboard put back a moment
// later, and a late check that reports a paste that did not land), else nowhere (the caller
// routes the text to the notepad or offers it for recovery).
//
// Control characters other than line feed and tab are removed before any delivery. A field of one
// line gets a space for each line break. A terminal gets typed keys only, a space for each line
// break (never a typed Return, and never a paste: nothing on X11 tells whether the program
// reading the terminal takes a pasted line break as text); it is never written through
// accessibility. The outcome then says the line breaks became spaces
// (`InsertionOutcome::lineBreaksAsSpaces`), so the caller keeps the take's own text. A password
// field gets keys only, never the clipboard. Keys are typed only for text of at most a screenful
// (`DeliveryText::isLongerThanAScreenful`); longer text where only keys would do is not typed at
// all and the paste fails, so the caller keeps it. Every outcome says whether the field was a
// password field (`InsertionOutcome::privateField`), which the caller may not have known.
//
// Keys (typed text and paste chords) are posted only where the take is going (TypingTarget): to
// the focused element of the active window's process, or, when the active window shows no text
// field of its own (no focused element, or only a container of the window: xterm, editors that
// draw their own text, applications whose accessibility does not reach the bus), to that window
// when it is the one the take started in (`primeFrontmostApp` notes it). Text typed into such a
// window cannot be confirmed: the outcome says so (`InsertionOutcome::typedUnconfirmed`). When the
// focus has left the take's window nothing is typed and the paste fails, so the caller keeps the
// text; the window and the focused element are checked again before every chunk of keys, and
// typing stops at once when either changed (the paste fails the same way).
//
// Also offers an append session (lock onto the focused element, then append chunks while it
// keeps the focus) for the accessibility-then-keystrokes typer, and priming of the frontmost
// application when the talk key goes down.
//
// Threads: `primeFrontmostApp` is called on the UI thread; `insert` and the append session off
// it, on the thread that delivers the take (the coordinator's executor
// for `insert`, the thread feeding the progressive engine for the others), and they block that
// thread for the accessibility calls, the key events and the clipboard. The take's window is
// guarded by `takeLock_`, the append session by `appendLock_`; neither lock is held across a call
// to the desktop.
class AXTextInserter final : public TextInserting, public std::enable_shared_from_this<AXTextInserter> {
public:
    struct Services {
        std::shared_ptr<DictationCore::AccessibilityTree> accessibility;
        std::shared_ptr<DictationCore::KeyEventSynthesizer> keys;
        // Called on the thread that inserts or pastes, which the application's pasteboard hands
        // over to the UI thread and waits for, and on the UI thread by the restore posted to
        // `mainQueue`.
        std::shared_ptr<DictationCore::Pasteboard> pasteboard;
        std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost;
        // For the commit watch after a paste (Return or keypad Enter).
        std::shared_ptr<DictationCore::GlobalKeySource> globalKeys;
        // Receives the "insert" and "verify" records; may be null.
        std::shared_ptr<DiagnosticLog> diagnostics;
        std::shared_ptr<Support::Clock> clock;
        std::shared_ptr<Support::Sleeper> sleeper;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // A background queue on `clock`: the late check runs there, and it times the work that
        // is handed to `mainQueue` later (clipboard restore, end of the commit watch).
        std::shared_ptr<Support::SerialQueue> background;
        // Runs priming.
        std::shared_ptr<Support::Executor> executor;
    };

    static constexpr double messagingTimeout = 0.25;
    static constexpr std::size_t probeTextLength = 32;

    explicit AXTextInserter(Services services);

    using TextInserting::insert;
    // Called off the UI thread (the dictation coordinator calls it on its executor) and blocks
    // its caller for the accessibility calls, the key events and the clipboard writes (handed to
    // the UI thread by the pasteboard); it must not be called where the UI thread waits for it.
    // Later, on their own: the clipboard restore and the end of the commit watch, timed on
    // `background` and run on the UI thread through `mainQueue`, and the late check, run on
    // `background`, which calls `onLateFailure` there.
    InsertionOutcome insert(std::string_view text, std::function<void()> onLateFailure) override;

    // The append session: called by the keystroke typer on the thread that feeds the progressive
    // engine (an executor thread, or the transport's own thread for a streamed enhancement), one
    // call at a time since the engine types under its own lock.
    //
    // Opens the append session on the element focused now, when the frontmost application has the
    // expected identifier (when one is given), the element takes text, and the application has not
    // dropped a chunk of an earlier session.
    bool beginAppendSession(const std::optional<std::string>& expectedBundleID);
    // How a chunk fared: in the field; not taken at all; answered with success while the value
    // stayed what it was for the whole watch (nothing went in); or taken, or sent without an
    // answer, while the value never showed it (it may be in the field, or may come later).
    enum class Append { landed, refused, dropped, unconfirmed };
    // Inserts the chunk while the session element still has the focus: right after the previous
    // chunk while the field holds just what that one left, else at the selection. Landed when the
    // value read back changed (or could not be read before a write the toolkit accepted).
    Append appendChunk(std::string_view text);
    bool appendText(std::string_view text) { return appendChunk(text) == Append::landed; }
    void endAppendSession();

    // Asks the frontmost application to expose its accessibility tree; returns at once (the
    // request runs on `executor`). Called on the UI thread when the talk key goes down, it also
    // notes the active window as the one the take started in: text may be typed into that window
    // when it shows no text field of its own.
    void primeFrontmostApp();

    // Breadth-first search of the element's subtree for the needle: true found, false not found
    // among existing children, absent undecided (no children, 200 elements, or 0.5 s spent).
    static std::optional<bool> probeForText(const std::shared_ptr<DictationCore::AccessibleElement>& root,
        std::string_view needle, const Support::Clock& clock);

    // How long the user's clipboard stays replaced after a paste, by the focused role and the
    // application: slow for web areas and applications known to paste late, standard otherwise.
    static double clipboardRestoreDelay(
        const std::optional<std::string>& role, const std::optional<std::string>& bundleID);

private:
    struct Focus {
        std::shared_ptr<DictationCore::AccessibleElement> element;
        std::optional<std::string> role;
        std::optional<std::string> subrole;
        bool settable = false;
        bool terminal = false;
        bool singleLine = false;
        std::optional<pid_t> process;
    };
    using Chord = DictationCore::KeyEventSynthesizer::PasteChord;

    // `insert` itself; `passwordField` is set once the focused field is known to be one.
    InsertionOutcome insertInto(std::string_view text, std::function<void()> onLateFailure, bool& passwordField);

    // The focused element, asked again for a moment when the active window's application is on
    // the accessibility bus and names none yet; `unansweredOnBus` when it still names none.
    struct Lookup {
        std::shared_ptr<DictationCore::AccessibleElement> element;
        bool unansweredOnBus = false;
    };
    Lookup lookUpFocus(const std::optional<DictationCore::FrontmostApplication>& frontmost, bool forWriting);
    Focus readFocusAttributes(std::shared_ptr<DictationCore::AccessibleElement> element);
    void nudgeWebAreaFocus(Focus& focus, pid_t processId);
    bool hasWebAreaAncestor(const std::shared_ptr<DictationCore::AccessibleElement>& element);
    // The value that shows the write that gave `after` landed (it differs from `before`, perhaps
    // only after `rereads` reads `step` apart); absent when it did not.
    std::optional<std::string> confirmAccessibilityWrite(DictationCore::AccessibleElement& element,
        const std::optional<std::string>& before, std::optional<std::string> after, int rereads,
        std::chrono::milliseconds step);
    // A write the value did not show at once, watched longer: the value once it shows the write;
    // `dropped` when the toolkit `answered` yes and the value stayed what it was before the write
    // for the whole watch (nothing went in), the application then remembered as one that drops
    // writes.
    struct Confirmation {
        std::optional<std::string> value;
        bool dropped = false;
    };
    Confirmation confirmOrWatch(DictationCore::AccessibleElement& element, const std::optional<std::string>& before,
        std::optional<std::string> after, const std::optional<std::string>& app, bool answered);
    bool dropsWrites(const std::optional<std::string>& app);
    void rememberAppendPoint(const std::shared_ptr<DictationCore::AccessibleElement>& target,
        std::optional<DictationCore::AccessibleElement::InsertionPoint> point);
    // Where keys may go now: the active window read again, against the focus and the take's
    // window.
    TypingTarget::Verdict typingTarget(const Focus& focus);
    // Types the text as key events (line breaks as spaces) while the active window, and the
    // focused element when there is one, stay those of `focus`.
    // `refused`: the window cannot take a character, named in `refusedCharacter`.
    enum class KeysTyped { all, focusMoved, refused, failed };
    KeysTyped typeKeys(std::string_view text, const Focus& focus, std::optional<char32_t>& refusedCharacter);
    bool postPaste(const std::string& text, double restoreDelay);
    void runOnMainAfter(double seconds, std::function<void()> work);
    void record(const std::optional<std::string>& app, const Focus& focus, bool webAncestor, const char* path);

    Services services_;
    std::mutex appendLock_;
    std::shared_ptr<DictationCore::AccessibleElement> appendTarget_;
    // Where the session's next chunk goes, and the value the last chunk left.
    std::optional<DictationCore::AccessibleElement::InsertionPoint> appendPoint_;
    // The append target is a field of one line: line breaks go in as spaces.
    bool appendSingleLine_ = false;
    // The characters before the caret when the session began, and whether its first chunk has
    // been joined to them (CaretSpacing).
    std::optional<std::string> appendBeforeCaret_;
    bool appendJoined_ = false;
    std::optional<std::string> appendApp_;
    // The applications that answered a write and dropped it: they get keys or the paste instead.
    // Guarded by `appendLock_` too.
    std::set<std::string> writesDroppedBy_;
    // The active window when the talk key went down: written by `primeFrontmostApp` on the UI
    // thread, read by the inserting thread.
    std::mutex takeLock_;
    std::optional<std::uint32_t> takeWindow_;
};

} // namespace DictationCore
