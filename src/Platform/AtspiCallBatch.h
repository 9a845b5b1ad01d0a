#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <dbus/dbus.h>

#include "Platform/AtspiReference.h"

namespace Platform {

// Method calls to one accessible object, sent together and answered in order: one round trip to
// the application for the whole batch instead of one per call. The application handles them in
// the order sent, so a read queued after a write sees the write's effect.
//
// Only for the AT-SPI thread (it uses the thread's connection to the accessibility bus). Every
// answer that is missing, an error, or of another type than asked reads as absent; every object
// an answer names is checked (AtspiReference::read) before it is handed out.
class AtspiCallBatch {
public:
    using Call = std::size_t;
    // A call never queued: every answer to it is absent.
    static constexpr Call none = static_cast<Call>(-1);

    AtspiCallBatch(const AtspiReference& object, int timeoutMilliseconds);
    ~AtspiCallBatch();
    AtspiCallBatch(const AtspiCallBatch&) = delete;
    AtspiCallBatch& operator=(const AtspiCallBatch&) = delete;

    // Accessible: the state set, the role, the names of the interfaces it implements, the number
    // of children, one child, every child, the parent.
    Call getState();
    Call getRole();
    Call getInterfaces();
    Call getChildCount();
    Call getChildAtIndex(int index);
    Call getChildren();
    Call getParent();
    // Accessible: the object's attributes (name and value pairs the toolkit adds).
    Call getAttributes();
    // Application (asked of the application's root object): the toolkit's name, the
    // application's own name.
    Call getToolkitName();
    Call getApplicationName();
    // The bus (not the application): the process that owns the application's bus name.
    Call getProcessId();
    // Collection: up to `limit` objects of the subtree that hold every state of `states`, in the
    // tree's order.
    Call getMatchesWithStates(std::uint64_t states, int limit);
    // Text: the text between two offsets (an end of -1 is the end of the text), the number of
    // selections, one selection's range, the caret offset, the number of characters.
    Call getText(long start, long end);
    Call getSelectionCount();
    Call getSelection(int index);
    Call getCaretOffset();
    Call getCharacterCount();
    // EditableText: insert `length` units of `text` at `position`; delete a range; replace the
    // whole text.
    Call insertText(long position, const std::string& text, long length);
    Call deleteText(long start, long end);
    Call setTextContents(const std::string& text);

    // Sends every call queued since the last run, then waits for their answers (each bounded by
    // the timeout).
    void run();

    std::optional<std::string> string(Call call) const;
    std::optional<long> integer(Call call) const;
    std::optional<bool> boolean(Call call) const;
    // Whether the call was sent and no answer came before the timeout (the peer may still act on
    // it); an error answer, or a call never sent, is not.
    bool timedOut(Call call) const;
    std::optional<std::pair<long, long>> range(Call call) const;
    std::optional<std::uint32_t> unsignedInteger(Call call) const;
    std::optional<std::vector<std::string>> strings(Call call) const;
    // A state set as one bit per state (bit n is state n).
    std::optional<std::uint64_t> states(Call call) const;
    // An object the answer names; absent also for the null object or a name that is not one.
    std::optional<AtspiReference> reference(Call call) const;
    // The objects the answer names, those that are not valid left out.
    std::optional<std::vector<AtspiReference>> references(Call call) const;

private:
    // The first argument of the call's answer, when it is of `type`.
    bool answer(Call call, int type, DBusMessageIter& argument) const;
    template <class Value> std::optional<Value> basic(Call call, int type) const;
    Call queueMessage(DBusMessage* message, int timeout);
    template <class... Arguments>
    Call queue(const char* path, const char* interface, const char* method, Arguments... arguments);
    Call queueProperty(const char* path, const char* interface, const char* property);

    DBusConnection* connection_ = nullptr;
    AtspiReference object_;
    int timeout_;
    std::vector<DBusMessage*> requests_;
    std::vector<int> timeouts_;
    std::vector<DBusMessage*> replies_;
    std::size_t sent_ = 0; // calls before this index have gone out
};

// The children of `object` in order (the first 4096 at most): their number, then the children in
// round trips of a bounded number each, every call bounded by the timeout. Those unanswered are
// left out; empty when the number is unanswered. On the AT-SPI thread.
std::vector<AtspiReference> atspiChildrenOf(const AtspiReference& object, int timeoutMilliseconds);

} // namespace Platform
