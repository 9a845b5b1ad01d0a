#pragma once

#include <functional>
#include <memory>

#include "DictationCore/Pasteboard.h"

namespace Platform {

// The X11 CLIPBOARD selection (or the PRIMARY selection) through Qt's QClipboard. Needs a
// QGuiApplication and is created on the UI thread. QClipboard is used on the UI thread only (a
// debug build asserts it): a call made there runs at once; a call from another thread is handed
// to the UI thread's event loop and its caller waits until it has run there, so the UI thread must
// not wait on that caller while its loop runs. Once the application's main loop has ended (the
// program is quitting) a call from another thread is not run and does not wait: it answers as a
// clipboard that cannot be read or written (no items, no text, not set, nothing cleared or
// written, no primary selection) until the UI thread runs an event loop again.
// `changeCount` and `waitUntilAskedForTargets` touch no QClipboard and run on the calling thread.
// The change count grows with every QClipboard::dataChanged (our own writes and other clients'
// alike). With no clipboard manager running, what we write stays available only while this
// process lives.
class QtPasteboard final : public DictationCore::Pasteboard {
public:
    // Which X11 selection this pasteboard is.
    enum class Selection { clipboard, primary };
    explicit QtPasteboard(Selection selection = Selection::clipboard);
    ~QtPasteboard() override;
    QtPasteboard(const QtPasteboard&) = delete;
    QtPasteboard& operator=(const QtPasteboard&) = delete;

    std::vector<Item> items() override;
    std::optional<std::string> string() override;
    void clear() override;
    bool setString(std::string_view text) override;
    void writeItems(const std::vector<Item>& items) override;
    std::int64_t changeCount() override;
    bool waitUntilAskedForTargets(std::chrono::milliseconds limit) override;
    // The PRIMARY selection (its change count follows QClipboard::selectionChanged); null for the
    // primary selection itself and where Qt's platform has no such selection.
    std::shared_ptr<DictationCore::Pasteboard> primarySelection() override;

    // Whether another program asked for the formats of the text last set (see the .cpp).
    struct Asked;
    // The calls handed to the UI thread by other threads (see the .cpp).
    struct UiThreadCalls;

private:
    // Runs `work` on the UI thread: at once there, else handed over and waited for.
    void onUiThread(const std::function<void()>& work);
    // The members' work, on the UI thread.
    std::vector<Item> itemsHere();
    std::optional<std::string> stringHere();
    bool setStringHere(std::string_view text);
    std::shared_ptr<DictationCore::Pasteboard> primarySelectionHere();

    struct Watch;
    Selection selection_;
    std::shared_ptr<Watch> watch_;
    std::shared_ptr<Asked> asked_;
    std::shared_ptr<UiThreadCalls> uiThreadCalls_;
    std::shared_ptr<QtPasteboard> primary_;
};

} // namespace Platform
