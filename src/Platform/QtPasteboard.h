#pragma once

#include <memory>

#include "Platform/Pasteboard.h"

namespace Platform {

// The X11 CLIPBOARD selection through Qt's QClipboard. Needs a QGuiApplication; created and
// called on the UI thread only. The change count grows with every QClipboard::dataChanged (our
// own writes and other clients' alike). With no clipboard manager running, what we write stays
// available only while this process lives.
class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();
    ~QtPasteboard() override;
    QtPasteboard(const QtPasteboard&) = delete;
    QtPasteboard& operator=(const QtPasteboard&) = delete;

    std::vector<Item> items() override;
    std::optional<std::string> string() override;
    void clear() override;
    bool setString(std::string_view text) override;
    void writeItems(const std::vector<Item>& items) override;
    std::int64_t changeCount() override;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

} // namespace Platform
