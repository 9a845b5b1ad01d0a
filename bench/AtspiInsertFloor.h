#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace InsertionBench {

// The floor of the accessibility path: bare libatspi calls on the focused text field of one
// process, with nothing of ours in between (the program itself speaks to the bus without
// libatspi). libatspi is single-threaded: a floor is used from one thread. GTK only (code-point
// positions, UTF-8 byte lengths).
class AtspiInsertFloor {
public:
    // The focused editable field of process `pid`; null when there is none (yet).
    static std::unique_ptr<AtspiInsertFloor> open(pid_t pid);
    ~AtspiInsertFloor();
    AtspiInsertFloor(const AtspiInsertFloor&) = delete;
    AtspiInsertFloor& operator=(const AtspiInsertFloor&) = delete;

    // EditableText.SetTextContents("").
    bool clear();
    // The calls the accessibility path makes for one insert into a field it saw focused before,
    // one after the other: the field's states (still focused and editable?), its process, its
    // text, selection count, selection and caret; then InsertText of the whole text at the caret
    // (after deleting a selection) and the text read back, which must differ from the text
    // before for the insert to count.
    bool insertAtCaretAndConfirm(const std::string& text);

private:
    struct Handle;
    explicit AtspiInsertFloor(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

} // namespace InsertionBench
