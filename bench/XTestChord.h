#pragma once

#include <string>
#include <vector>

namespace InsertionBench {

// A key chord through XTest on one display connection of its own, held for the run: the bare
// key events a paste floor needs, with nothing of ours in between.
class XTestChord {
public:
    XTestChord();
    ~XTestChord();
    XTestChord(const XTestChord&) = delete;
    XTestChord& operator=(const XTestChord&) = delete;

    // Presses the keys (by keysym name) in order and releases them in reverse; false when the
    // display or a key is missing.
    bool press(const std::vector<std::string>& keysymNames);
    // The two halves of `press`, for a key held while something happens: the keys go down in
    // order, and up in reverse. Each returns once the server has taken the events.
    bool hold(const std::vector<std::string>& keysymNames);
    bool release(const std::vector<std::string>& keysymNames);

    // The window that owns the selection ("PRIMARY", "CLIPBOARD"), 0 for none.
    unsigned long selectionOwner(const std::string& selection);

private:
    // The key codes of the keys, empty when the display or a key is missing.
    std::vector<unsigned char> codesOf(const std::vector<std::string>& keysymNames);
    void* display_;
};

} // namespace InsertionBench
