#pragma once

#include <string>

namespace InsertionBench {

// A selection ("PRIMARY", "CLIPBOARD") owned from a window of a bare Xlib connection and
// served as UTF-8 text straight from this process: the least a paste can cost, with no helper
// process to start. Serves what it is asked only inside `serve`.
class BareSelectionOwner {
public:
    BareSelectionOwner();
    ~BareSelectionOwner();
    BareSelectionOwner(const BareSelectionOwner&) = delete;
    BareSelectionOwner& operator=(const BareSelectionOwner&) = delete;

    // Takes the selection with `text` as its content; false when the display is missing or the
    // server gave the selection to no one.
    bool own(const std::string& selection, const std::string& text);
    // Answers every request that has come: TARGETS, and the text as UTF8_STRING or TEXT; anything
    // else is refused.
    void serve();
    // Gives the selection up, as an owner that ended would.
    void disown();

private:
    void* display_;
    unsigned long window_ = 0;
    unsigned long selection_ = 0;
    std::string text_;
};

} // namespace InsertionBench
