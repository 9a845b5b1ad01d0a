#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DictationCore {

// The desktop's clipboard (the X11 CLIPBOARD selection through Qt's QClipboard in the
// application, an in-memory one in tests and the smoke harness), and through it the primary
// selection. Held by std::shared_ptr.
// Callable from any thread. The desktop's clipboard is touched on the UI thread only: a call made
// there runs at once, and a call from another thread (an insert on an executor thread) is handed
// to the UI thread and waits until it has run there, so the UI thread must never wait on a thread
// that may be calling. Once the application is quitting (its main loop has ended) such a call is
// not run and answers as a clipboard that cannot be read or written. The in-memory pasteboards
// guard themselves and run every call on the caller's thread.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // One representation of an item: its type (a MIME type: "text/plain;charset=utf-8",
    // "text/html", "image/png", ...) and its bytes.
    struct Representation {
        std::string type;
        std::string data;
        bool operator==(const Representation&) const = default;
    };
    // One item with its representations in the order the owner offers them. X11 has one item
    // per selection: the implementation reads and writes a single item (its QMimeData formats).
    using Item = std::vector<Representation>;

    // The items now on the clipboard; empty when it holds nothing or cannot be read.
    virtual std::vector<Item> items() = 0;
    // The plain text now on the clipboard, when it offers any.
    virtual std::optional<std::string> string() = 0;

    // Empties the clipboard.
    virtual void clear() = 0;
    // Makes the clipboard hold `text` as plain text (UTF-8). False when it refused.
    virtual bool setString(std::string_view text) = 0;
    // Makes the clipboard hold these items (only the first on X11).
    virtual void writeItems(const std::vector<Item>& items) = 0;

    // Grows by at least one with every change of the clipboard's owner or contents, ours and
    // others' alike (QClipboard::dataChanged). A clipboard manager that takes the selection over
    // after we set it (to keep it alive) counts as a change even though the text is the same.
    virtual std::int64_t changeCount() = 0;

    // Waits, at most `limit`, until another program has asked what the text last set by
    // setString is offered as (X11: a TARGETS request). Terminals such as GNOME Terminal enable
    // their paste command only once they have seen the clipboard offer text, which they ask for
    // when its owner changes: a paste chord posted before that does nothing. False when nobody
    // asked in time (or the desktop cannot tell); the caller pastes all the same. Waits on the
    // calling thread, which is not the UI thread (there it answers false at once: the UI thread
    // answers the question, so it cannot wait for it).
    virtual bool waitUntilAskedForTargets(std::chrono::milliseconds) { return false; }

    // The desktop's other selection, the one a terminal such as xterm pastes with Shift+Insert
    // (X11: PRIMARY, what was last selected), as a pasteboard of its own with the same members;
    // null where the desktop has none. The primary selection has no primary selection of its own.
    virtual std::shared_ptr<Pasteboard> primarySelection() { return nullptr; }
};

} // namespace DictationCore
