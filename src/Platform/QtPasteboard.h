#pragma once

#include <memory>

#include "DictationCore/Pasteboard.h"

namespace Platform {

// The X11 CLIPBOARD selection (or the PRIMARY selection) through Qt's QClipboard. Needs a
// QGuiApplication and is created on the UI thread; a call from another thread is handed to the UI
// thread and waits for it there (so the UI thread must never wait on that caller). The change count grows with every QClipboard::dataChanged (our
// own writes and other clients' alike). With no clipboard manager running, what we write stays
// available only while this process lives.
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

private:
    std::vector<Item> itemsHere();
    std::shared_ptr<DictationCore::Pasteboard> primarySelectionHere();
    struct Watch;
    Selection selection_;
    std::unique_ptr<Watch> watch_;
    std::shared_ptr<Asked> asked_;
    std::shared_ptr<QtPasteboard> primary_;
};

} // namespace Platform
